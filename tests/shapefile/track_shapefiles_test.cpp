// Track shapefiles end to end: .tap sections through the Transfer checks into zipped Point and
// PolyLine shapefiles, read back by ogrinfo (straight from the archive), by shapelib's
// shpdump/dbfdump, and byte by byte from the parts that unzip extracts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShapefileFixture.h"
#include "common/Settings.h"
#include "shapefile/ShapefileLayout.h"
#include "shapefile/TapTrackReader.h"
#include "shapefile/TrackShapefiles.h"

namespace {
using namespace shptest;
using krvtest::Rec;
namespace fs = std::filesystem;

// Flag bits a TesRecord carries. Transfer counts the records that hold each bit to fill the push
// and shake counts, so a test sets the flags per point through ThreePoints.
constexpr uint16_t kPush = TES_FLAG_PUSH;
constexpr uint16_t kShake = TES_FLAG_SHAKE_ON;

// Each test writes its .tap sections into tmp and expects the archive under outDir(), so both name
// the same folder here. statuses gathers what each Transfer reports.
class TrackShapefileTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // With the zone fixed at +8, a record at UTC 02:00:00 is written as 10:00:00 local. That is
    // why the archive names below end in 20240301100000 and the Zone fields read +08:00.
    UseZonePlus8();
  }
  // Writes the section as "<name>" in the output folder and runs the Transfer on it.
  ShapefileTransferOutcome Transfer(const std::vector<TesRecord>& recs, int type, int kind, int push = -1,
                                    int shake = -1, const std::string& name = "20240301_100000.tap") {
    // The section must be on disk before TransferShapefile runs, because the request carries only
    // its name and the transfer reads the file itself.
    krvtest::WriteFile(tmp / name, TapBytes(recs));
    int p = 0, s = 0;
    // Each flagged record adds one, since the comparison yields 0 or 1. For example,
    // ThreePoints(0, kPush, kShake) gives p = 1 and s = 1.
    for (const TesRecord& r : recs) {
      p += (r.flags & kPush) != 0;
      s += (r.flags & kShake) != 0;
    }
    ShapefileTransferRequest req;
    req.sectionName = name;
    // The counts travel as text. A push or shake argument of zero or more replaces the counted
    // value, so a case can claim zero push points. The default of -1 keeps the count taken from
    // the records.
    req.pointCountText = std::to_string(recs.size());
    req.pushCountText = std::to_string(push >= 0 ? push : p);
    req.shakeCountText = std::to_string(shake >= 0 ? shake : s);
    req.shapeType = type;
    req.pointKind = kind;
    // Cleared before each call so a test sees only this Transfer's status texts. The lambda
    // appends each text in the order it is reported.
    statuses.clear();
    return TransferShapefile(req, [this](const std::string& t) { statuses.push_back(t); });
  }
  // Runs ogrinfo read-only over all layers, adding -so when only the summary is wanted. The
  // /vsizip/ prefix lets it read the parts inside the zip without extracting them. A nonzero exit
  // is reported, but the output is still returned.
  std::string Ogr(const std::string& archive, bool summary) {
    std::vector<std::string> args = {"ogrinfo", "-ro", "-al"};
    if (summary) args.push_back("-so");
    args.push_back("/vsizip/" + archive);
    const krvtest::ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  // Files other than the .tap sections left in the output folder.
  std::vector<std::string> Leftovers() {
    // Any name not ending in ".tap" counts, including names shorter than four characters. So an
    // archive or a stray part shows up here.
    std::vector<std::string> out;
    for (const std::string& f : krvtest::ListFiles(tmp.path()))
      if (f.size() < 4 || f.substr(f.size() - 4) != ".tap") out.push_back(f);
    return out;
  }
  std::vector<std::string> statuses;
};

// Three points in Taipei, 10 s apart (UTC 02:00, local 10:00 at +8).
std::vector<TesRecord> ThreePoints(uint16_t f1 = 0, uint16_t f2 = 0, uint16_t f3 = 0) {
  // Rec takes year, month, day, hour, minute, second, latitude, longitude, altitude and flags, as
  // the stored values in the tests below confirm.
  return {Rec(2024, 3, 1, 2, 0, 0, 25.0330000, 121.5650000, 10, f1),
          Rec(2024, 3, 1, 2, 0, 10, 25.0340000, 121.5660000, 12, f2),
          Rec(2024, 3, 1, 2, 0, 20, 25.0360000, 121.5640000, -3, f3)};
}

// Worked extent: the smallest longitude, 121.564, less the 0.0002778 margin gives 121.5637222,
// printed as 121.563722. The largest latitude, 25.036, plus the margin gives 25.036278. listKind
// 21 goes with the all-points export.
TEST_F(TrackShapefileTest, AllPointsArchiveIsReadByOgrWithTheFieldsAndExtent) {
  const ShapefileTransferOutcome o = Transfer(ThreePoints(0, kPush, kShake), 1, SHP_POINTS_ALL);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK) << o.message;
  EXPECT_EQ(o.listKind, 21);
  EXPECT_EQ(o.archivePath, outDir() + "SH_POINT_ALL_20240301100000.zip");
  EXPECT_EQ(statuses, (std::vector<std::string>{"Transfer LOG data to Shap File (Point type)...", ""}));
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"SH_POINT_ALL_20240301100000.zip"}));

  const std::string so = Ogr(o.archivePath, true);
  EXPECT_NE(so.find("Geometry: Point"), std::string::npos) << so;
  EXPECT_NE(so.find("Feature Count: 3"), std::string::npos) << so;
  for (const char* field :
       {"Desc.: String (31.0)", "Longitude: Real (13.7)", "Latitude: Real (13.7)", "Alti.(m): Integer (6.0)",
        "Spd.(KMH): Real (8.2)", "Heading: Integer (4.0)", "Time: String (20.0)", "Zone: String (7.0)"})
    EXPECT_NE(so.find(field), std::string::npos) << field << "\n" << so;
  EXPECT_NE(so.find("Extent: (121.563722, 25.032722) - (121.566278, 25.036278)"), std::string::npos) << so;

  const std::string all = Ogr(o.archivePath, false);
  EXPECT_NE(all.find("POINT (121.565 25.033)"), std::string::npos) << all;
  EXPECT_NE(all.find("Desc. (String) = Push Point"), std::string::npos) << all;
  EXPECT_NE(all.find("Desc. (String) = Shake on Point"), std::string::npos) << all;
  EXPECT_NE(all.find("Time (String) = 2024_03_01 10:00:10"), std::string::npos) << all;
  EXPECT_NE(all.find("Zone (String) = +08:00"), std::string::npos) << all;

  // The values as stored: the first point and the shake-on point have no motion.
  const Parts p = ReadParts(o.archivePath, "Point");
  // The second point moved about 111 m north and 101 m east in 10 s, which gives 53.98 km/h on a
  // heading of 042, zero-padded to three digits. The shake-on point also moved, yet it is stored
  // with 0.00 and 000.
  const std::vector<std::vector<std::string>> want = {
      {"", "121.5650000", "25.0330000", "10", "0.00", "000", "2024_03_01 10:00:00", "+08:00"},
      {"Push Point", "121.5660000", "25.0340000", "12", "53.98", "042", "2024_03_01 10:00:10", "+08:00"},
      {"Shake on Point", "121.5640000", "25.0360000", "-3", "0.00", "000", "2024_03_01 10:00:20", "+08:00"}};
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 8; ++f) EXPECT_EQ(DbfValue(p.dbf, r, f), want[r][f]) << "record " << r << " field " << f;
}

// Each point record is an 8-byte record header plus 20 bytes of content (a 4-byte type, then x and
// y at 8 bytes each). Three points make 100 + 84 = 184 bytes, and the .shx holds 100 + 3 * 8 = 124
// bytes.
TEST_F(TrackShapefileTest, PointFilesHaveTheDocumentedLengthsOffsetsAndBox) {
  const ShapefileTransferOutcome o = Transfer(ThreePoints(), 1, SHP_POINTS_ALL);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK);
  const Parts p = ReadParts(o.archivePath, "Point");
  ASSERT_EQ(p.shp.size(), 184u);
  ASSERT_EQ(p.shx.size(), 124u);
  // Lengths count 16-bit words, so 184 bytes are 92 and 124 are 62. File code and lengths are
  // big-endian, while version and shape type (1, Point) are little-endian.
  EXPECT_EQ(Be32(p.shp, 0), 9994);
  EXPECT_EQ(Be32(p.shp, 24), 92);
  EXPECT_EQ(Be32(p.shx, 24), 62);
  EXPECT_EQ(Le32(p.shp, 28), 1000u);
  EXPECT_EQ(Le32(p.shp, 32), 1u);
  // The .shx header is the .shp header except the length.
  EXPECT_EQ(p.shp.substr(0, 24), p.shx.substr(0, 24));
  EXPECT_EQ(p.shp.substr(28, 72), p.shx.substr(28, 72));
  // The box is stored as minimum x (longitude), minimum y (latitude), maximum x and maximum y.
  // Each value is widened by 0.0002778 degree beyond the outermost point.
  EXPECT_DOUBLE_EQ(F64(p.shp, 36), 121.5640000 - 0.0002778);
  EXPECT_DOUBLE_EQ(F64(p.shp, 44), 25.0330000 - 0.0002778);
  EXPECT_DOUBLE_EQ(F64(p.shp, 52), 121.5660000 + 0.0002778);
  EXPECT_DOUBLE_EQ(F64(p.shp, 60), 25.0360000 + 0.0002778);
  // The first .shx entry points past the 100-byte header, at word 50. Each next entry is 14 words
  // (28 bytes) further on, and every content length is 10 words. Record numbers start at 1.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Be32(p.shx, 100 + 8 * k), 50 + 14 * k);
    EXPECT_EQ(Be32(p.shx, 104 + 8 * k), 10);
    const size_t at = static_cast<size_t>(100 + 28 * k);
    EXPECT_EQ(Be32(p.shp, at), k + 1);
    EXPECT_EQ(Be32(p.shp, at + 4), 10);
    EXPECT_EQ(Le32(p.shp, at + 8), 1u);
  }
  // The first record starts at byte 100. Its x follows the 8-byte header and the 4-byte type at
  // byte 112, and its y is at byte 120.
  EXPECT_DOUBLE_EQ(F64(p.shp, 112), 121.565);
  EXPECT_DOUBLE_EQ(F64(p.shp, 120), 25.033);

  // dBASE: 8 fields, header 289, record 103, no end-of-file byte.
  EXPECT_EQ(p.dbf[0], 3);
  EXPECT_EQ(Le32(p.dbf, 4), 3u);
  EXPECT_EQ(Le16(p.dbf, 8), 289);
  EXPECT_EQ(Le16(p.dbf, 10), 103);
  EXPECT_EQ(p.dbf[288], '\x0D');
  EXPECT_EQ(p.dbf.size(), 289u + 3 * 103);
  EXPECT_EQ(p.dbf[289], ' ');
  EXPECT_EQ(std::string(p.dbf.data() + 32, 11), std::string("Desc.\0\0\0\0\0\0", 11));
  EXPECT_EQ(p.dbf[32 + 11], 'C');
  EXPECT_EQ(p.dbf[64 + 11], 'N');
  EXPECT_EQ(p.dbf[64 + 16], 13);
  EXPECT_EQ(p.dbf[64 + 17], 7);
}

// A single point gives 100 + 28 = 128 bytes (64 words), and the .shx gives 100 + 8 = 108 bytes (54
// words). The box still has width: the maximum y is -33.86 + 0.0002778, because south latitudes
// grow northward too.
TEST_F(TrackShapefileTest, OnePointGivesTheSmallestFilesAndABoxOfOneArcSecondEachSide) {
  const std::vector<TesRecord> one = {Rec(2024, 3, 1, 2, 0, 0, -33.8600000, 151.2100000, 0)};
  const ShapefileTransferOutcome o = Transfer(one, 1, SHP_POINTS_ALL);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK) << o.message;
  const Parts p = ReadParts(o.archivePath, "Point");
  ASSERT_EQ(p.shp.size(), 128u);
  ASSERT_EQ(p.shx.size(), 108u);
  EXPECT_EQ(Be32(p.shp, 24), 64);
  EXPECT_EQ(Be32(p.shx, 24), 54);
  EXPECT_DOUBLE_EQ(F64(p.shp, 36), 151.21 - 0.0002778);
  EXPECT_DOUBLE_EQ(F64(p.shp, 60), -33.86 + 0.0002778);
  EXPECT_EQ(DbfValue(p.dbf, 0, 3), "");  // altitude 0 leaves the field empty
  EXPECT_EQ(DbfValue(p.dbf, 0, 4), "0.00");
  EXPECT_EQ(DbfValue(p.dbf, 0, 5), "000");
  // ogrinfo reads the empty integer field as null.
  const std::string all = Ogr(o.archivePath, false);
  EXPECT_NE(all.find("Alti.(m) (Integer) = (null)"), std::string::npos) << all;

  // The line needs two points.
  const ShapefileTransferOutcome line = Transfer(one, 0, SHP_POINTS_ALL);
  // The count is refused before any status text is reported, so the callback list stays empty.
  EXPECT_EQ(line.result, SHP_TRANSFER_TOO_FEW_POINTS);
  EXPECT_EQ(line.message, "Record points too less!\n At least 2 points.");
  EXPECT_TRUE(statuses.empty());
}

// Only the third point carries kPush, so the file holds one record of 28 bytes, numbered 1, at
// that point's coordinates. listKind 22 marks a push export and 23 a shake-on export.
TEST_F(TrackShapefileTest, PushExportWritesOnlyPushPointsWithMotionFromThePreviousPoint) {
  const ShapefileTransferOutcome o = Transfer(ThreePoints(0, 0, kPush), 1, SHP_POINTS_PUSH);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK) << o.message;
  EXPECT_EQ(o.listKind, 22);
  EXPECT_EQ(o.archivePath, outDir() + "SH_POINT_PUSH_20240301100000.zip");
  const Parts p = ReadParts(o.archivePath, "Point");
  ASSERT_EQ(p.shp.size(), 128u);
  EXPECT_EQ(Be32(p.shp, 100), 1);
  EXPECT_DOUBLE_EQ(F64(p.shp, 112), 121.564);
  EXPECT_DOUBLE_EQ(F64(p.shp, 120), 25.036);
  // The box still spans the whole section.
  EXPECT_DOUBLE_EQ(F64(p.shp, 36), 121.564 - 0.0002778);
  EXPECT_DOUBLE_EQ(F64(p.shp, 52), 121.566 + 0.0002778);
  EXPECT_DOUBLE_EQ(F64(p.shp, 44), 25.033 - 0.0002778);
  EXPECT_EQ(Le32(p.dbf, 4), 1u);
  EXPECT_EQ(DbfValue(p.dbf, 0, 0), "Push Point");
  EXPECT_EQ(DbfValue(p.dbf, 0, 4), "107.96");  // from the second point, 10 s before
  // Worked: from (25.034, 121.566) to (25.036, 121.564) the point moved about 222 m north and 202
  // m west, about 300 m in 10 s. A bearing of about -42 degrees wraps to 318.
  EXPECT_EQ(DbfValue(p.dbf, 0, 5), "318");

  // The shake export takes only the shake-on second point. As in the all-points file, it stores no
  // motion for it.
  const ShapefileTransferOutcome s = Transfer(ThreePoints(0, kShake, 0), 1, SHP_POINTS_SHAKE);
  ASSERT_EQ(s.result, SHP_TRANSFER_OK);
  EXPECT_EQ(s.listKind, 23);
  const Parts q = ReadParts(s.archivePath, "Point");
  EXPECT_EQ(DbfValue(q.dbf, 0, 0), "Shake on Point");
  EXPECT_EQ(DbfValue(q.dbf, 0, 4), "0.00");
  EXPECT_EQ(DbfValue(q.dbf, 0, 5), "000");
}

// Each case selects nothing usable: push or shake with a zero count, all points of an empty
// section, or a line with one point. Shape type -1 is checked like the line. In no case is a
// status reported, listKind set, or a file left besides the .tap.
TEST_F(TrackShapefileTest, ChecksRefuseEmptySelectionsAndWriteNothing) {
  struct Case {
    int type, kind, push, shake;
    size_t points;
    int result;
    const char* message;
  } cases[] = {
      {1, SHP_POINTS_PUSH, 0, -1, 3, SHP_TRANSFER_NO_POINTS, "No push points!"},
      {1, SHP_POINTS_SHAKE, -1, 0, 3, SHP_TRANSFER_NO_POINTS, "No shake on points!"},
      {1, SHP_POINTS_ALL, -1, -1, 0, SHP_TRANSFER_NO_POINTS, "No record points!"},
      {1, -1, -1, -1, 0, SHP_TRANSFER_NO_POINTS, "No record points!"},
      {0, -1, -1, -1, 1, SHP_TRANSFER_TOO_FEW_POINTS, "Record points too less!\n At least 2 points."},
      {-1, -1, -1, -1, 1, SHP_TRANSFER_TOO_FEW_POINTS, "Record points too less!\n At least 2 points."},
  };
  for (const Case& c : cases) {
    std::vector<TesRecord> recs = ThreePoints();
    // Resizing keeps the first records of ThreePoints. With zero, the section file holds only the
    // 512-byte header that TapBytes writes.
    recs.resize(c.points);
    const ShapefileTransferOutcome o = Transfer(recs, c.type, c.kind, c.push, c.shake);
    EXPECT_EQ(o.result, c.result) << c.message;
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.listKind, 0);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(Leftovers().empty()) << c.message;
  }
}

// A section that cannot be read, and an archive refused at its name, are named with why.
TEST_F(TrackShapefileTest, UnreadableSectionsAndRefusedArchivesAreNamedWithWhy) {
  // short.tap holds three records but is asked for four. headless.tap is 100 zero bytes, shorter
  // than the 512-byte header. folder.tap is a directory, and missing.tap is never made.
  krvtest::WriteFile(tmp / "short.tap", TapBytes(ThreePoints()));
  krvtest::WriteFile(tmp / "headless.tap", std::string(100, '\0'));
  fs::create_directory(tmp / "folder.tap");
  struct Read {
    const char* name;
    const char* points;
    const char* why;
  } reads[] = {
      {"missing.tap", "3", "cannot be opened."},
      {"folder.tap", "3", "is not a regular file: it is not read."},
      {"headless.tap", "3", "has no whole section header."},
      {"short.tap", "4", "holds fewer points than its header counts."},  // more than the file holds
  };
  for (const Read& r : reads) {
    ShapefileTransferRequest req;
    req.sectionName = r.name;
    req.pointCountText = r.points;
    req.shapeType = 1;
    // The status callback is null here, and the outcome still carries the result. The message is
    // the fixed text, a blank line, the section's path under outDir(), and the reason on its own
    // line.
    const ShapefileTransferOutcome o = TransferShapefile(req, nullptr);
    EXPECT_EQ(o.result, SHP_TRANSFER_READ_FAILED) << r.name;
    EXPECT_EQ(o.message, "Decode Log file (*.tap) failed!\n\n" + outDir() + r.name + "\n" + r.why);
  }

  // This is the archive name of a PolyLine export of ThreePoints, taken from its first point at
  // 10:00:00 local.
  const std::string archive = outDir() + "SH_POLYLINE_20240301100000.zip";
  fs::create_symlink(tmp / "short.tap", archive);  // another user's, made by root
  // Only root can give the link to uid 1000 with lchown. The Transfer then refuses to follow it
  // and names the path.
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(archive.c_str(), 1000, 1000), 0);
    const ShapefileTransferOutcome o = Transfer(ThreePoints(), 0, -1);
    EXPECT_EQ(o.result, SHP_TRANSFER_WRITE_FAILED);
    EXPECT_EQ(o.message, "Create Shapefile failed! (PolyLine)\n\n" + archive +
                             "\nis a link that another user made: it is not followed.");
  }
  fs::remove(archive);
  // With the link removed, a directory at the archive name is refused as not a regular file.
  fs::create_directory(archive);
  ShapefileTransferOutcome o = Transfer(ThreePoints(), 0, -1);
  EXPECT_EQ(o.message,
            "Create Shapefile failed! (PolyLine)\n\n" + archive + "\nis not a regular file: it is not replaced.");
  // A failure where no file can be named keeps the text alone.
  fs::remove(archive);
  ShapefileTransferRequest req;
  req.sectionName = "short.tap";
  req.pointCountText = "3";
  req.shapeType = 1;
  {
    // FileSizeLimit makes writes past 200 bytes fail while `full` lives. The braces end it before
    // the outcome is checked.
    const krvtest::FileSizeLimit full(200);
    o = TransferShapefile(req, nullptr);
  }
  EXPECT_EQ(o.message, "Create Shapefile failed! (Point)");
}

// With shape type -1, the PolyLine export runs without status text. selectPolyLine comes back true
// here, while the explicit PolyLine run in the next test gets false.
TEST_F(TrackShapefileTest, NoTypeSelectedRunsTheLineWithoutStatusText) {
  const ShapefileTransferOutcome o = Transfer(ThreePoints(), -1, -1);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK) << o.message;
  EXPECT_TRUE(o.selectPolyLine);
  EXPECT_EQ(o.listKind, 1);
  EXPECT_TRUE(statuses.empty());
  EXPECT_EQ(o.archivePath, outDir() + "SH_POLYLINE_20240301100000.zip");
}

TEST_F(TrackShapefileTest, PolyLineOfTwoPointsHasTheDocumentedLayoutAndSummary) {
  // 1 day, 2 hours, 3 minutes and 4 seconds apart.
  const std::vector<TesRecord> two = {Rec(2024, 3, 1, 2, 0, 0, 25.0, 121.5, 5),
                                      Rec(2024, 3, 2, 4, 3, 4, 25.1, 121.6, 9)};
  // The code page setting decides the .cpg part: CP936 yields the text 936.
  g_strCodePage = "CP936";
  const ShapefileTransferOutcome o = Transfer(two, 0, -1);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK) << o.message;
  EXPECT_EQ(RunTool({"unzip", "-Z1", o.archivePath}).out, "PolyLine.shp\nPolyLine.shx\nPolyLine.dbf\nPolyLine.cpg\n");
  EXPECT_EQ(RunTool({"unzip", "-p", o.archivePath, "PolyLine.cpg"}).out, "936");
  EXPECT_FALSE(o.selectPolyLine);
  EXPECT_EQ(statuses, (std::vector<std::string>{"Transfer LOG data to Shap File (PolyLine type)...", ""}));
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"SH_POLYLINE_20240301100000.zip"}));
  // PolyLine content is 4 (type) + 32 (box) + 4 (parts) + 4 (points) + 4 (one part start) + 2 * 16
  // = 80 bytes, or 40 words. With the 8-byte record header and the 100-byte file header, that
  // makes 188 bytes. Shape type is 3.
  const Parts p = ReadParts(o.archivePath, "PolyLine");
  ASSERT_EQ(p.shp.size(), 188u);
  ASSERT_EQ(p.shx.size(), 108u);
  EXPECT_EQ(Be32(p.shp, 24), 94);
  EXPECT_EQ(Be32(p.shx, 24), 54);
  EXPECT_EQ(Le32(p.shp, 32), 3u);
  // The record's box at byte 112 copies the header box. Then come one part starting at vertex 0
  // and two vertices from byte 156, x before y.
  EXPECT_EQ(Be32(p.shp, 100), 1);
  EXPECT_EQ(Be32(p.shp, 104), 40);
  EXPECT_EQ(Be32(p.shx, 100), 50);
  EXPECT_EQ(Be32(p.shx, 104), 40);
  EXPECT_EQ(Le32(p.shp, 108), 3u);
  EXPECT_EQ(p.shp.substr(112, 32), p.shp.substr(36, 32));  // record box = header box
  EXPECT_EQ(Le32(p.shp, 144), 1u);
  EXPECT_EQ(Le32(p.shp, 148), 2u);
  EXPECT_EQ(Le32(p.shp, 152), 0u);
  EXPECT_DOUBLE_EQ(F64(p.shp, 156), 121.5);
  EXPECT_DOUBLE_EQ(F64(p.shp, 164), 25.0);
  EXPECT_DOUBLE_EQ(F64(p.shp, 172), 121.6);
  EXPECT_DOUBLE_EQ(F64(p.shp, 180), 25.1);

  // Twelve fields give 32 + 12 * 32 + 1 = 417 header bytes. A 31-byte description plus widths 9,
  // 12, 13, 13, 13, 13, 13, 8, 20, 20 and 7 add to 172, and the flag byte makes 173.
  EXPECT_EQ(Le32(p.dbf, 4), 1u);
  EXPECT_EQ(Le16(p.dbf, 8), 417);
  EXPECT_EQ(Le16(p.dbf, 10), 173);
  EXPECT_EQ(p.dbf.size(), 417u + 173);
  // Worked: 0.1 degree north (about 11.1 km) and 0.1 degree east (about 10.1 km) give 14.994 km.
  // The points are 93784 s apart, written as days_hh:mm:ss, so the average is 14.994 / 26.05 h =
  // 0.58. The count is padded to eight digits.
  const std::vector<std::string> want = {"",
                                         "00000002",
                                         "14.994",
                                         "001_02:03:04",
                                         "121.5000000",
                                         "25.0000000",
                                         "121.6000000",
                                         "25.1000000",
                                         "0.58",
                                         "2024_03_01 10:00:00",
                                         "2024_03_02 12:03:04",
                                         "+08:00"};
  for (int f = 0; f < 12; ++f) EXPECT_EQ(DbfValue(p.dbf, 0, f), want[f]) << "field " << f;

  const std::string so = Ogr(o.archivePath, true);
  EXPECT_NE(so.find("Geometry: Line String"), std::string::npos) << so;
  EXPECT_NE(so.find("Feature Count: 1"), std::string::npos) << so;
  for (const char* field :
       {"Points: Integer (9.0)", "Dis.(Km): Real (12.3)", "Time: String (13.0)", "1st Lon.: Real (13.7)",
        "last Lat.: Real (13.7)", "AVG (KMH): Real (8.2)", "Start Time: String (20.0)", "End Time: String (20.0)"})
    EXPECT_NE(so.find(field), std::string::npos) << field << "\n" << so;
  const std::string all = Ogr(o.archivePath, false);
  EXPECT_NE(all.find("LINESTRING (121.5 25.0,121.6 25.1)"), std::string::npos) << all;

  // shapelib reads the same.
  krvtest::WriteFile(tmp / "x.shp", p.shp);
  krvtest::WriteFile(tmp / "x.shx", p.shx);
  krvtest::WriteFile(tmp / "x.dbf", p.dbf);
  const krvtest::ToolResult shp = RunTool({"shpdump", (tmp / "x.shp").string()});
  EXPECT_EQ(shp.exitCode, 0) << shp.err;
  EXPECT_NE(shp.out.find("Arc"), std::string::npos) << shp.out;
  EXPECT_NE(shp.out.find("nVertices=2"), std::string::npos) << shp.out;
  const krvtest::ToolResult dbf = RunTool({"dbfdump", (tmp / "x.dbf").string()});
  EXPECT_EQ(dbf.exitCode, 0) << dbf.err;
  EXPECT_NE(dbf.out.find("001_02:03:04"), std::string::npos) << dbf.out;
}

TEST_F(TrackShapefileTest, ImperialUnitsChangeNamesAndFactors) {
  // Switches field names and value factors for both shape types.
  g_bImperial = true;
  // 0.1448290 degrees of latitude are 16.0934 km in one hour; 100 m and -3 m of altitude.
  const std::vector<TesRecord> recs = {Rec(2024, 3, 1, 2, 0, 0, 10.0, 20.0, 100),
                                       Rec(2024, 3, 1, 3, 0, 0, 10.1448290, 20.0, -3)};
  const ShapefileTransferOutcome line = Transfer(recs, 0, -1);
  ASSERT_EQ(line.result, SHP_TRANSFER_OK);
  const Parts l = ReadParts(line.archivePath, "PolyLine");
  // Each name starts its descriptor: 32 + 64 is the third field (Dis.) and 32 + 8 * 32 the ninth
  // (AVG).
  EXPECT_EQ(std::string(l.dbf.data() + 32 + 64, 9), "Dis.(Mil)");
  EXPECT_EQ(std::string(l.dbf.data() + 32 + 8 * 32, 9), "AVG (MPH)");
  // 16.0934 km is ten miles, so distance and average read 10 over the one-hour span 000_01:00:00.
  EXPECT_EQ(DbfValue(l.dbf, 0, 2), "10.000");
  EXPECT_EQ(DbfValue(l.dbf, 0, 8), "10.00");
  EXPECT_EQ(DbfValue(l.dbf, 0, 3), "000_01:00:00");

  const ShapefileTransferOutcome pts = Transfer(recs, 1, SHP_POINTS_ALL);
  ASSERT_EQ(pts.result, SHP_TRANSFER_OK);
  const Parts p = ReadParts(pts.archivePath, "Point");
  EXPECT_EQ(std::string(p.dbf.data() + 32 + 3 * 32, 9), "Alti.(ft)");
  EXPECT_EQ(std::string(p.dbf.data() + 32 + 4 * 32, 9), "Spd.(MPH)");
  // 100 m is 328.08 ft, stored as 328. -3 m is -9.84 ft, stored as -9, so the fraction is dropped
  // toward zero.
  EXPECT_EQ(DbfValue(p.dbf, 0, 3), "328");
  EXPECT_EQ(DbfValue(p.dbf, 1, 3), "-9");
  EXPECT_EQ(DbfValue(p.dbf, 1, 4), "10.00");
}

// The second run has one point fewer but the same first point. It names the same archive and
// replaces it: one zip remains, with two features, four parts and a passing unzip test.
TEST_F(TrackShapefileTest, SecondExportReplacesTheArchiveAndNamesFollowTheFirstPoint) {
  ASSERT_EQ(Transfer(ThreePoints(), 1, SHP_POINTS_ALL).result, SHP_TRANSFER_OK);
  std::vector<TesRecord> recs = ThreePoints();
  recs.pop_back();
  const ShapefileTransferOutcome o = Transfer(recs, 1, SHP_POINTS_ALL);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK);
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"SH_POINT_ALL_20240301100000.zip"}));
  EXPECT_NE(Ogr(o.archivePath, true).find("Feature Count: 2"), std::string::npos);
  const krvtest::ToolResult names = RunTool({"unzip", "-Z1", o.archivePath});
  EXPECT_EQ(names.out, "Point.shp\nPoint.shx\nPoint.dbf\nPoint.cpg\n");
  EXPECT_EQ(RunTool({"unzip", "-tq", o.archivePath}).exitCode, 0);
}

TEST_F(TrackShapefileTest, FailedPartGivesTheFailureAndNoArchive) {
  // The scratch folder of the parts is made in $TMPDIR.
  const char* before = getenv("TMPDIR");
  // TMPDIR is saved here and put back at the end, since each step below points it elsewhere.
  const std::string restore = before ? before : "";
  const fs::path scratch = tmp / "scratch";
  fs::create_directory(scratch);
  setenv("TMPDIR", scratch.c_str(), 1);
  const auto scratchIsEmpty = [&] { return fs::is_empty(scratch); };

  // A scratch folder that cannot be made ($TMPDIR a file).
  krvtest::WriteFile(tmp / "not-a-folder", "");
  // With a regular file as TMPDIR, there is nowhere to make the scratch folder. The Point export
  // fails with the bare message and no archive, and TMPDIR then returns to the scratch folder.
  setenv("TMPDIR", (tmp / "not-a-folder").c_str(), 1);
  ShapefileTransferOutcome o = Transfer(ThreePoints(), 1, SHP_POINTS_ALL);
  setenv("TMPDIR", scratch.c_str(), 1);
  EXPECT_EQ(o.result, SHP_TRANSFER_WRITE_FAILED);
  EXPECT_EQ(o.message, "Create Shapefile failed! (Point)");
  EXPECT_EQ(o.listKind, 0);
  EXPECT_FALSE(fs::exists(tmp / "SH_POINT_ALL_20240301100000.zip"));

  // A part whose writes fail (the disk full).
  krvtest::WriteFile(tmp / "full.tap", TapBytes(ThreePoints()));
  ShapefileTransferRequest req;
  req.sectionName = "full.tap";
  req.pointCountText = "3";
  req.shapeType = 0;
  {
    const krvtest::FileSizeLimit full(200);  // the table is 590 bytes
    o = TransferShapefile(req, nullptr);
  }
  // The failure leaves neither an archive nor anything in the scratch folder.
  EXPECT_EQ(o.result, SHP_TRANSFER_WRITE_FAILED);
  EXPECT_EQ(o.message, "Create Shapefile failed! (PolyLine)");
  EXPECT_FALSE(fs::exists(tmp / "SH_POLYLINE_20240301100000.zip"));
  EXPECT_TRUE(scratchIsEmpty());

  // The archive that cannot be made.
  fs::create_directory(tmp / "SH_POLYLINE_20240301100000.zip");
  // A directory at the archive name makes the last step fail. The directory stays, and the scratch
  // folder is still emptied.
  o = Transfer(ThreePoints(), 0, -1);
  EXPECT_EQ(o.result, SHP_TRANSFER_WRITE_FAILED);
  EXPECT_TRUE(fs::is_directory(tmp / "SH_POLYLINE_20240301100000.zip"));
  EXPECT_TRUE(scratchIsEmpty());

  // A whole export leaves nothing there either.
  EXPECT_EQ(Transfer(ThreePoints(), 1, SHP_POINTS_ALL).result, SHP_TRANSFER_OK);
  // A successful export clears its scratch folder too.
  EXPECT_TRUE(scratchIsEmpty());
  if (before)
    setenv("TMPDIR", restore.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// What the user keeps at a part's name in the output folder (an archive extracted in place and
// edited, a link, a FIFO, another user's link) stays as it was through a Transfer; the archive is
// the one a folder without them gets.
TEST_F(TrackShapefileTest, FilesAtThePartNamesStayAsTheyWere) {
  // Things a user may keep at a part's name: a plain file, a link they own, a FIFO, and a link
  // owned by another user.
  enum class Kind { File, OwnLink, Fifo, ForeignLink };
  const fs::path kept = tmp / "kept";
  fs::create_directory(kept);
  const fs::path target = kept / "target";
  struct Shape {
    int type;
    const char* base;
  } shapes[] = {{1, "Point"}, {0, "PolyLine"}};
  for (const Shape& shape : shapes) {
    // Run before anything sits at the part names, this clean export gives the parts every later
    // archive must match byte for byte. Its archive is then removed so each case makes a new one.
    const ShapefileTransferOutcome clean = Transfer(ThreePoints(0, kPush, 0), shape.type, SHP_POINTS_ALL);
    ASSERT_EQ(clean.result, SHP_TRANSFER_OK) << clean.message;
    const Parts want = ReadParts(clean.archivePath, shape.base);
    ASSERT_FALSE(want.shp.empty());
    fs::remove(clean.archivePath);
    for (const char* extension : {".shp", ".shx", ".dbf"})
      for (Kind kind : {Kind::File, Kind::OwnLink, Kind::Fifo, Kind::ForeignLink}) {
        const fs::path at = tmp / (std::string(shape.base) + extension);
        SCOPED_TRACE(at.filename().string() + " kind " + std::to_string(static_cast<int>(kind)));
        if (kind == Kind::ForeignLink && geteuid() != 0) continue;  // only root gives a link away
        // The link target is rewritten in every case so its content can be checked afterwards.
        krvtest::WriteFile(target, "the file a link names");
        switch (kind) {
          case Kind::File:
            krvtest::WriteFile(at, "edited in a GIS program");
            break;
          case Kind::Fifo:
            ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
            break;
          case Kind::OwnLink:
          case Kind::ForeignLink:
            fs::create_symlink(target, at);
            if (kind == Kind::ForeignLink) {
              ASSERT_EQ(lchown(at.c_str(), 1000, 1000), 0);
            }
            break;
        }
        // In a child: a writer that opened the FIFO would wait for good.
        const int result = krvtest::RunInChildProcess([&] {
          krvtest::EndChildIfItHangs();
          return Transfer(ThreePoints(0, kPush, 0), shape.type, SHP_POINTS_ALL).result;
        });
        EXPECT_EQ(result, SHP_TRANSFER_OK);
        const Parts got = ReadParts(clean.archivePath, shape.base);
        EXPECT_TRUE(got.shp == want.shp && got.shx == want.shx && got.dbf == want.dbf);
        struct stat st = {};
        // lstat looks at the name itself, not at what a link points to. This lets the kind of the
        // entry and the owner of the link be checked as they stand.
        ASSERT_EQ(lstat(at.c_str(), &st), 0);
        switch (kind) {
          case Kind::File:
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(krvtest::ReadFile(at), "edited in a GIS program");
            break;
          case Kind::Fifo:
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
          case Kind::OwnLink:
          case Kind::ForeignLink:
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(fs::read_symlink(at), target);
            EXPECT_EQ(st.st_uid, kind == Kind::ForeignLink ? 1000u : geteuid());
            break;
        }
        EXPECT_EQ(krvtest::ReadFile(target), "the file a link names");
        // Both the entry and the archive go, so the next case starts from the same folder as the
        // clean export.
        fs::remove(at);
        fs::remove(clean.archivePath);
      }
  }
}

// Sections long enough that every part is written in several pieces.
TEST_F(TrackShapefileTest, LongSectionsStayWholeAcrossWriteChunks) {
  std::vector<TesRecord> recs;
  const int n = 70000;
  for (int i = 0; i < n; ++i)
    recs.push_back(Rec(2024, 3, 1, 2, i / 3600 % 60, i % 60, 24.0 + i * 1e-5, 121.0 + (i % 1000) * 1e-5, i % 500,
                       i % 7 == 3 ? kPush : 0));
  const ShapefileTransferOutcome o = Transfer(recs, 1, SHP_POINTS_ALL);
  ASSERT_EQ(o.result, SHP_TRANSFER_OK) << o.message;
  const Parts p = ReadParts(o.archivePath, "Point");
  ASSERT_EQ(p.shp.size(), 100u + 28u * n);
  ASSERT_EQ(p.shx.size(), 100u + 8u * n);
  ASSERT_EQ(p.dbf.size(), 289u + 103u * n);
  // Every record is checked, not a sample: word offsets 50 + 14k, numbers k + 1, and the live flag
  // at 289 + 103k.
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(Be32(p.shx, 100 + 8 * static_cast<size_t>(k)), 50 + 14 * k) << k;
    ASSERT_EQ(Be32(p.shp, 100 + 28 * static_cast<size_t>(k)), k + 1) << k;
    ASSERT_EQ(p.dbf[289 + 103 * static_cast<size_t>(k)], ' ') << k;
  }
  // The last latitude is 24 + 69999 * 1e-5 = 24.69999, written with seven decimals.
  EXPECT_EQ(DbfValue(p.dbf, n - 1, 2), "24.6999900");
  EXPECT_NE(Ogr(o.archivePath, true).find("Feature Count: 70000"), std::string::npos);

  const ShapefileTransferOutcome line = Transfer(recs, 0, -1);
  ASSERT_EQ(line.result, SHP_TRANSFER_OK) << line.message;
  const Parts l = ReadParts(line.archivePath, "PolyLine");
  // The single record has 56 fixed bytes after the file header (8 header, 4 type, 32 box, and
  // three 4-byte counts and starts), then 16 bytes per vertex.
  ASSERT_EQ(l.shp.size(), 156u + 16u * n);
  EXPECT_DOUBLE_EQ(F64(l.shp, 156 + 16 * static_cast<size_t>(n - 1) + 8), 24.69999);
  EXPECT_EQ(DbfValue(l.dbf, 0, 1), "00070000");
  const std::string so = Ogr(line.archivePath, true);
  EXPECT_NE(so.find("Feature Count: 1"), std::string::npos) << so;
  // Worked: longitudes span 121.0 to 121.00999 and latitudes 24.0 to 24.69999. With the 0.0002778
  // margin, that gives 120.999722 to 121.010268 and 23.999722 to 24.700268.
  EXPECT_NE(so.find("Extent: (120.999722, 23.999722) - (121.010268, 24.700268)"), std::string::npos) << so;
}

TEST_F(TrackShapefileTest, TapReaderDecodesLocalTimesAndFlagsAndKeepsRowsOfAShortFile) {
  const std::vector<TesRecord> recs = {Rec(2024, 12, 31, 20, 0, 0, 1.0, 2.0, 3, kPush | TES_FLAG_NEW_TRACK),
                                       Rec(2024, 12, 31, 20, 0, 1, 1.5, 2.5, -4, TES_FLAG_NEW_TRACK | kShake)};
  krvtest::WriteFile(tmp / "a.tap", TapBytes(recs));
  std::vector<TrackRow> rows;
  ASSERT_EQ(ReadTapTrackRows((tmp / "a.tap").string(), 2, rows), TAP_READ_OK);
  ASSERT_EQ(rows.size(), 2u);
  // Each row gives latitude and longitude to seven decimals, altitude, two-digit local year
  // through second, then the new-track, push and shake flags. 20:00 UTC on 31 December is 04:00 on
  // 1 January at +8, so the year reads 25.
  EXPECT_EQ(rows[0].Text(), "1.0000000,2.0000000,3,25,01,01,04,00,00,1,1,0");
  EXPECT_EQ(rows[1].Text(), "1.5000000,2.5000000,-4,25,01,01,04,00,01,1,0,1");

  // Asking three of a two-record file fails but keeps the two rows read. A negative count then
  // empties rows, so each call replaces what rows held.
  EXPECT_EQ(ReadTapTrackRows((tmp / "a.tap").string(), 3, rows), TAP_READ_RECORD_FAILED);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(ReadTapTrackRows((tmp / "a.tap").string(), -5, rows), TAP_READ_OK);
  EXPECT_TRUE(rows.empty());
  // A huge count from a damaged header fails on the file, not on memory.
  EXPECT_EQ(ReadTapTrackRows((tmp / "a.tap").string(), 2000000000, rows), TAP_READ_RECORD_FAILED);
  krvtest::WriteFile(tmp / "b.tap", std::string(100, '\0'));
  // A 100-byte file is shorter than the 512-byte header and fails there. A missing file fails on
  // opening.
  EXPECT_EQ(ReadTapTrackRows((tmp / "b.tap").string(), 1, rows), TAP_READ_HEADER_FAILED);
  EXPECT_EQ(ReadTapTrackRows((tmp / "none.tap").string(), 1, rows), TAP_READ_OPEN_FAILED);
}

}  // namespace
