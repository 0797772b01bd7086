// GPX files -> favourite-track files: which track and segment, names, the distance filter, the
// point limit, number edge cases, our own GPX output read back, and damaged files.
#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "devicecontent/GpxImport.h"
#include "devicecontent/MftFiles.h"
#include "support/TestSupport.h"

namespace {

// Holds the header fields and points of one favourite-track file, read at the byte offsets Decode
// uses, so tests compare numbers and not raw bytes.
struct Decoded {
  std::string name;
  double distance = 0;
  uint16_t ascent = 0, count = 0;
  int16_t maxAlt = 0, minAlt = 0;
  int32_t lastLat = 0, lastLon = 0;
  std::vector<MftPoint> points;
};
// memcpy instead of a pointer cast reads values at any offset without alignment trouble; the bytes
// are taken in host order.
template <class T>
T Get(const std::string& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}
Decoded Decode(const std::string& f) {
  Decoded d;
  // A file shorter than the header, such as the empty trackFile of a failed import, decodes to an
  // empty name and no points.
  if (f.size() < kMftTrackHeaderSize) return d;
  d.name = DecodeMftName(reinterpret_cast<const uint8_t*>(f.data()));
  d.distance = Get<double>(f, 20);
  d.ascent = Get<uint16_t>(f, 52);
  d.maxAlt = Get<int16_t>(f, 54);
  d.minAlt = Get<int16_t>(f, 56);
  d.count = Get<uint16_t>(f, 74);
  d.lastLat = Get<int32_t>(f, 80);
  d.lastLon = Get<int32_t>(f, 84);
  // Points follow the header back to back: latitude and longitude as 32-bit values at +0 and +4,
  // altitude as 16-bit at +8; a trailing partial point is ignored.
  for (size_t at = kMftTrackHeaderSize; at + kMftPointSize <= f.size(); at += kMftPointSize)
    d.points.push_back({Get<int32_t>(f, at), Get<int32_t>(f, at + 4), Get<int16_t>(f, at + 8)});
  return d;
}

// Nine decimals keep coordinates exact to well below the 1e-7 degree the track stores; an empty
// ele leaves out the <ele> element.
std::string Pt(double lat, double lon, const std::string& ele = "") {
  std::string s = "<trkpt lat=\"" + Format("%.9f", lat) + "\" lon=\"" + Format("%.9f", lon) + "\">";
  if (!ele.empty()) s += "<ele>" + ele + "</ele>";
  return s + "</trkpt>";
}
// The root name is a parameter so tests can try other spellings, such as "GPX" or "Gpx", of the
// root element.
std::string Gpx(const std::string& trks, const std::string& root = "gpx") {
  return "<?xml version=\"1.0\"?>\n<" + root + " version=\"1.1\">" + trks + "</" + root + ">";
}

// A file made on the fly: head, then `unit` `count` times, then tail; counts what was read of it.
struct MadeFile {
  // head, unit and tail make up the file; count says how often unit repeats; read counts bytes
  // handed out so far, which tests use to see how far the import read.
  std::string head, unit, tail;
  uint64_t count = 0;
  uint64_t read = 0;
  // Computed, not stored: a 4 GiB file costs only its three strings.
  uint64_t Size() const { return head.size() + unit.size() * count + tail.size(); }
  // The returned source captures this, so the MadeFile must outlive it and its read counter
  // advances with every call.
  GpxByteSource Source() {
    return [this](char* buffer, size_t size) {
      size_t n = 0;
      while (n < size && read < Size()) {
        // Picks the part that holds byte read; for example with a 5-byte head and 3-byte unit,
        // read 9 lies in the body at unit offset (9 - 5) % 3 = 1.
        const uint64_t bodyEnd = head.size() + unit.size() * count;
        const std::string& part = read < head.size() ? head : read < bodyEnd ? unit : tail;
        const uint64_t offset = read < head.size() ? read
                                : read < bodyEnd   ? (read - head.size()) % unit.size()
                                                   : read - bodyEnd;
        // take stops at the end of the current part, so one call can cross from head to unit, unit
        // to unit, or unit to tail.
        const size_t take = std::min<uint64_t>(size - n, part.size() - offset);
        std::memcpy(buffer + n, part.data() + offset, take);
        n += take;
        read += take;
      }
      // Returns 0 once read reaches Size(), marking the end of the file.
      return static_cast<long>(n);
    };
  }
};

// The file in pieces of `piece` bytes.
GpxImportOutcome InPieces(const std::string& bytes, size_t piece, int filter = 0) {
  // Hands out at most piece bytes per call, so tests see how the parser copes when any token is
  // split across reads; at the end it returns 0.
  size_t at = 0;
  const GpxByteSource source = [&](char* buffer, size_t size) {
    const size_t n = std::min({size, piece, bytes.size() - at});
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return static_cast<long>(n);
  };
  return BuildMftFromGpx(source, bytes.size(), filter, 0);
}

class GpxImportTest : public krvtest::CoreTest {
 protected:
  // CP1252 is the default code page for names; tests that need another set g_strCodePage
  // themselves.
  void SetUp() override {
    CoreTest::SetUp();
    g_strCodePage = "CP1252";
  }
};

TEST_F(GpxImportTest, FirstSegmentOfFirstTrackWithItsNameAndFields) {
  const std::string gpx =
      Gpx("<metadata><name>file</name></metadata>"
          "<trk><name>Morning &amp; more</name><trkseg>" +
          Pt(24.5, 121.25, "100") + Pt(24.5001, 121.25, "100.4") + Pt(91, 0, "5") +
          "<trkpt lat=\"90\"><ele>101</ele></trkpt>" + Pt(-10, -179.5) + Pt(1, 1, "12.7") + Pt(1, 1, "-3.9") +
          "</trkseg><trkseg>" + Pt(5, 5) + "</trkseg></trk><trk><trkseg>" + Pt(6, 6) + "</trkseg></trk>");
  // The last argument 3 shows up in the default name GPX_MFT03 of the next test when a track has
  // no name.
  const GpxImportOutcome o = BuildMftFromGpx(gpx, 0, 3);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  const Decoded d = Decode(o.trackFile);
  EXPECT_EQ(d.name, "Morning & more");
  // Only the first segment of the first track counts: of its seven points, the one at lat 91 is
  // out of range; the later segment and track add nothing.
  ASSERT_EQ(d.count, 6);  // lat 91 dropped; lat 90 without lon kept with lon 0
  ASSERT_EQ(d.points.size(), 6u);
  // Degrees are stored times 1e7: 24.5 becomes 245000000.
  EXPECT_EQ(d.points[0].latitude, 245000000);
  EXPECT_EQ(d.points[0].longitude, 1212500000);
  EXPECT_EQ(d.points[2].latitude, 900000000);
  EXPECT_EQ(d.points[2].longitude, 0);
  EXPECT_EQ(d.points[3].longitude, -1795000000);
  EXPECT_EQ(d.points[3].altitude, 0);  // no ele
  // Elevations are cut toward zero: 12.7 gives 12 and -3.9 gives -3.
  EXPECT_EQ(d.points[4].altitude, 12);
  EXPECT_EQ(d.points[5].altitude, -3);
  // 100 -> 100.4 adds 0, 100.4 -> 101 adds 1, 0 -> 12.7 adds 13.
  EXPECT_EQ(d.ascent, 14);
  // Extremes cover every kept point, the point without <ele> counting as 0.
  EXPECT_EQ(d.maxAlt, 101);
  EXPECT_EQ(d.minAlt, -3);
  // lastLat and lastLon are those of the final kept point, (1, 1) times 1e7.
  EXPECT_EQ(d.lastLat, 10000000);
  EXPECT_EQ(d.lastLon, 10000000);
  // The two points at (1, 1) are zero apart, so four legs make the whole distance.
  double dist = DistanceM(24.5, 121.25, 24.5001, 121.25) + DistanceM(24.5001, 121.25, 90, 0) +
                DistanceM(90, 0, -10, -179.5) + DistanceM(-10, -179.5, 1, 1);
  EXPECT_DOUBLE_EQ(d.distance, dist);
}

TEST_F(GpxImportTest, NamesAndSegmentSearch) {
  struct Case {
    std::string trk, root, name;
    GpxImportResult result;
  } cases[] = {
      {"<trk><trkseg>" + Pt(1, 1) + "</trkseg></trk>", "gpx", "GPX_MFT03", GpxImportResult::Ok},
      {"<trk><name>ABCDEFGHIJKLMNOPQRSTUVWXY</name><trkseg>" + Pt(1, 1) + "</trkseg></trk>", "GPX",
       "ABCDEFGHIJKLMNOPQR", GpxImportResult::Ok},
      {"<trk><trkseg>" + Pt(1, 1) + "</trkseg></trk>", "Gpx", "", GpxImportResult::NoGpx},
      // A name after the first segment: the segment after it is taken, or none is found.
      {"<trk><trkseg>" + Pt(1, 1) + "</trkseg><name>n</name><trkseg>" + Pt(2, 2) + "</trkseg></trk>", "gpx", "n",
       GpxImportResult::Ok},
      {"<trk><trkseg>" + Pt(1, 1) + "</trkseg><name>n</name></trk>", "gpx", "", GpxImportResult::NoTrkseg},
  };
  // "GPX" is taken as the root but "Gpx" gives NoGpx; a 25-letter name is cut to 18 bytes; a track
  // with a name but no segment after it gives NoTrkseg.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trk);
    const GpxImportOutcome o = BuildMftFromGpx(Gpx(c.trk, c.root), 0, 3);
    ASSERT_EQ(o.result, c.result);
    if (c.result != GpxImportResult::Ok) continue;
    const Decoded d = Decode(o.trackFile);
    EXPECT_EQ(d.name, c.name);
    ASSERT_EQ(d.points.size(), 1u);
    // Latitude 2 shows the segment after the name was taken, not the first one.
    EXPECT_EQ(d.points[0].latitude, c.name == "n" ? 20000000 : 10000000);
  }
}

TEST_F(GpxImportTest, LongNamesAreCutOnCharacterBoundaries) {
  const std::string cjk = "\xE4\xB8\x80";  // U+4E00, 0xA4 0x40 in CP950 and 0x88 0xEA in CP932
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += cjk;
  struct Case {
    const char* codePage;
    std::string name;
    std::string field;  // the 20 name bytes
  } cases[] = {
      // 18 characters in 35 bytes: the 20th byte would be a lone lead byte.
      {"CP950", "A" + seventeen, "A" + std::string(9 * 2, ' ') + std::string(1, '\0')},
      {"CP932", "A" + seventeen, "A" + std::string(9 * 2, ' ') + std::string(1, '\0')},
      {"CP950", seventeen, std::string(20, ' ')},
      {"CP1252", "ABCDEFGHIJKLMNOPQRSTUVWXY", std::string("ABCDEFGHIJKLMNOPQR\0\0", 20)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.codePage + (" " + c.name));
    g_strCodePage = c.codePage;
    // Each pair of spaces in field stands for one character written in the code page's two bytes;
    // the search restarts two bytes on, past the pair just put in.
    const std::string pair = std::string(c.codePage) == "CP950" ? "\xA4\x40" : "\x88\xEA";
    // For example "A" plus 18 spaces plus a NUL becomes "A", nine two-byte characters and a NUL,
    // which is 20 bytes; the CP1252 field has no spaces and is left as is.
    for (size_t at = c.field.find(' '); at != std::string::npos; at = c.field.find(' ', at + 2))
      c.field.replace(at, 2, pair);
    const GpxImportOutcome o =
        BuildMftFromGpx(Gpx("<trk><name>" + c.name + "</name><trkseg>" + Pt(1, 1) + "</trkseg></trk>"), 0, 0);
    ASSERT_EQ(o.result, GpxImportResult::Ok);
    // Only the 20 name bytes are compared, so a cut may leave a NUL but never half a character.
    EXPECT_EQ(o.trackFile.substr(0, kMftNameSize), c.field);
  }
}

TEST_F(GpxImportTest, DistanceFilterKeepsFirstAndPointsBeyondThreshold) {
  // Metres are turned into degrees of latitude through the length of one degree north from the
  // equator, so each step is stepM metres by the program's own distance.
  const double degPerM = 1.0 / DistanceM(0, 0, 1, 0);
  struct Case {
    double stepM;
    int points, filter;
    std::vector<int> kept;  // indexes of the points kept
  } cases[] = {
      {4, 10, 1, {0, 3, 6, 9}},  // 12 m steps; the last point is kept only when it is far enough
      {4, 9, 1, {0, 3, 6}},      // the last (8 m after 6) is dropped
      {4, 4, 0, {0, 1, 2, 3}},   // " Non "
      {4, 4, 11, {0, 1, 2, 3}},  // out of range = " Non "
      {4, 4, -1, {0, 1, 2, 3}}, {6, 5, 1, {0, 2, 4}}, {25, 4, 2, {0, 1, 2, 3}}, {25, 5, 3, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepM << " m, filter " << c.filter);
    std::string seg;
    // Points march north along longitude 120, stepM metres apart.
    for (int i = 0; i < c.points; ++i) seg += Pt(23 + i * c.stepM * degPerM, 120);
    // From the cases: filter 1 keeps a point 12 m after the last kept one but not 8 m; filter 2
    // keeps 25 m; filter 3 keeps 50 m but not 25 m; 0, 11 and -1 keep all.
    const GpxImportOutcome o = BuildMftFromGpx(Gpx("<trk><trkseg>" + seg + "</trkseg></trk>"), c.filter, 0);
    ASSERT_EQ(o.result, GpxImportResult::Ok);
    const Decoded d = Decode(o.trackFile);
    ASSERT_EQ(d.points.size(), c.kept.size());
    for (size_t k = 0; k < c.kept.size(); ++k)
      EXPECT_NEAR(d.points[k].latitude, (23 + c.kept[k] * c.stepM * degPerM) * 1e7, 1);
  }
}

TEST_F(GpxImportTest, AtMost4810PointsAndWrappingAltitudes) {
  std::string seg;
  // Point 1 has an elevation too large for 16 bits, point 2 a huge one and all others nan.
  for (int i = 0; i < 5000; ++i) seg += Pt(10, 10, i == 1 ? "70000" : i == 2 ? "1e300" : "nan");
  const GpxImportOutcome o = BuildMftFromGpx(Gpx("<trk><trkseg>" + seg + "</trkseg></trk>"), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  const Decoded d = Decode(o.trackFile);
  // Of 5000 points only 4810 are written, and the file size matches that count.
  EXPECT_EQ(d.count, 4810);
  EXPECT_EQ(o.trackFile.size(), kMftTrackHeaderSize + 4810 * kMftPointSize);
  // 70000 does not fit an int16 and wraps: 70000 - 65536 = 4464.
  EXPECT_EQ(d.points[1].altitude, static_cast<int16_t>(70000 - 65536));
}

TEST_F(GpxImportTest, WhatTheTrackLeavesOfTheFileIsCountedAndSaid) {
  // n points 0.001 degrees apart, far enough for any filter to keep each one.
  const auto points = [](int n, double lat = 10) {
    std::string seg;
    for (int i = 0; i < n; ++i) seg += Pt(lat + i * 0.001, 10);
    return seg;
  };
  const auto seg = [](const std::string& pts) { return "<trkseg>" + pts + "</trkseg>"; };
  struct Case {
    const char* what;
    std::string gpx;
    int filter;
    // kept is the written count, file all points of the file, beyond those past the 4810 limit,
    // others those of other segments, filtered and outOfRange those dropped inside the taken
    // segment.
    size_t kept, file, beyond, others, filtered, outOfRange;
    std::string message;
  } cases[] = {
      {"within the limit", Gpx("<trk>" + seg(points(10)) + "</trk>"), 0, 10, 10, 0, 0, 0, 0, ""},
      {"6000 points", Gpx("<trk>" + seg(points(6000)) + "</trk>"), 0, 4810, 6000, 1190, 0, 0, 0,
       "The track holds 4810 of the 6000 track points of the file.\n"
       "Left out: 1190 points of its segment (the device holds at most 4810 points)."},
      {"three segments and a second track",
       Gpx("<trk>" + seg(points(4)) + seg(points(5)) + seg(points(6)) + "</trk><trk>" + seg(points(2)) + "</trk>"), 0,
       4, 17, 0, 13, 0, 0,
       "The track holds 4 of the 17 track points of the file.\n"
       "Left out: 13 points of other track segments (only one segment is taken)."},
      {"the segment after the name", Gpx("<trk>" + seg(points(3)) + "<name>n</name>" + seg(points(2)) + "</trk>"), 0, 2,
       5, 0, 3, 0, 0,
       "The track holds 2 of the 5 track points of the file.\n"
       "Left out: 3 points of other track segments (only one segment is taken)."},
      {"filtered and out of range beside another segment",
       Gpx("<trk>" + seg(Pt(1, 1) + Pt(1, 1) + Pt(91, 1) + Pt(2, 2)) + seg(points(1)) + "</trk>"), 1, 2, 5, 0, 1, 1, 1,
       "The track holds 2 of the 5 track points of the file.\n"
       "Left out: 1 point of other track segments (only one segment is taken).\n"
       "Thinned out by the distance filter: 1 point.\nPosition out of range: 1 point."},
      // Thinned by the user's filter only: nothing the device or the import took.
      {"filtered only", Gpx("<trk>" + seg(Pt(1, 1) + Pt(1, 1)) + "</trk>"), 1, 1, 2, 0, 0, 1, 0, ""},
      // Dropped for their positions only: the user is told as for any other loss.
      {"out of range only", Gpx("<trk>" + seg(points(9) + Pt(91, 1) + Pt(1, 181)) + "</trk>"), 0, 9, 11, 0, 0, 0, 2,
       "The track holds 9 of the 11 track points of the file.\n"
       "Position out of range: 2 points."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is read in 7-byte pieces and in one 1 MiB piece; the counts and the message must
    // not depend on that.
    for (size_t piece : {size_t{7}, size_t{1} << 20}) {
      size_t at = 0;
      const GpxByteSource source = [&](char* buffer, size_t size) {
        const size_t n = std::min({size, piece, c.gpx.size() - at});
        std::memcpy(buffer, c.gpx.data() + at, n);
        at += n;
        return static_cast<long>(n);
      };
      const GpxImportOutcome o = BuildMftFromGpx(source, c.gpx.size(), c.filter, 0);
      ASSERT_EQ(o.result, GpxImportResult::Ok);
      EXPECT_EQ(o.pointCount, c.kept);
      EXPECT_EQ(o.filePoints, c.file);
      EXPECT_EQ(o.beyondLimit, c.beyond);
      EXPECT_EQ(o.otherSegments, c.others);
      EXPECT_EQ(o.filtered, c.filtered);
      EXPECT_EQ(o.outOfRange, c.outOfRange);
      EXPECT_EQ(GpxImportLossMessage(o), c.message);
    }
  }
  // A damaged rest does not fail the import, but its points can no longer be counted.
  const GpxImportOutcome damaged =
      BuildMftFromGpx(Gpx("<trk><name>n</name>" + seg(points(4)) + "<<<" + seg(points(3)) + "</trk>"), 0, 0);
  ASSERT_EQ(damaged.result, GpxImportResult::Ok);
  EXPECT_EQ(damaged.filePoints, 4u);
  EXPECT_FALSE(damaged.filePointsWhole);
  // A file too large to count after its track says so.
  MadeFile big;
  big.head = "<gpx><trk><name>Big</name><trkseg>" + points(4810) + "</trkseg>";
  big.unit = seg(points(1000));
  big.count = (100u << 20) / big.unit.size();
  big.tail = "</trk></gpx>";
  const GpxImportOutcome o = BuildMftFromGpx(big.Source(), big.Size(), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  EXPECT_FALSE(o.filePointsWhole);
  EXPECT_GT(o.otherSegments, 0u);
  // Some but not all other segments are counted, so the message must say "at least".
  EXPECT_LT(o.otherSegments, big.count * 1000);
  // rfind with position 0 is zero only when the message starts with this text.
  EXPECT_EQ(
      GpxImportLossMessage(o).rfind(Format("The track holds 4810 of the at least %zu track points", o.filePoints), 0),
      0u);
  // Only a part of the other segments was counted.
  EXPECT_NE(GpxImportLossMessage(o).find(
                Format("\nLeft out: at least %zu points of other track segments (only one segment", o.otherSegments)),
            std::string::npos)
      << GpxImportLossMessage(o);
}

TEST_F(GpxImportTest, NumbersBeyondADoubleAreInfiniteAndFailTheRangeCheck) {
  // Read as the C library reads them: 1e400 is infinite (not 0), 1e-400 is 0.
  const std::string seg =
      "<trkpt lat=\"1e400\" lon=\"1\"/><trkpt lat=\"1\" lon=\"-1e400\"/>"
      "<trkpt lat=\"1e-400\" lon=\"2\"><ele>1e400</ele></trkpt>" +
      Pt(3, 3, "100") + "<trkpt lat=\".5e999\" lon=\"0\"/>";
  // Of the five points two stay: (1e-400, 2), read as (0, 2), and (3, 3); the infinite latitudes
  // and longitude drop out.
  const GpxImportOutcome o = BuildMftFromGpx(Gpx("<trk><trkseg>" + seg + "</trkseg></trk>"), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  const Decoded d = Decode(o.trackFile);
  ASSERT_EQ(d.points.size(), 2u);
  EXPECT_EQ(d.points[0].latitude, 0);
  EXPECT_EQ(d.points[0].longitude, 20000000);
  EXPECT_EQ(d.points[0].altitude, 0);  // an infinite elevation has no 16-bit form
  EXPECT_EQ(d.points[1].latitude, 30000000);
  EXPECT_EQ(d.ascent, 0);  // 100 after an infinite elevation is no climb
  // A segment whose only point is out of range has no track point left.
  EXPECT_EQ(BuildMftFromGpx(Gpx("<trk><trkseg><trkpt lat=\"-1e400\" lon=\"0\"/></trkseg></trk>"), 0, 0).result,
            GpxImportResult::NoTrackPoint);
}

TEST_F(GpxImportTest, Utf16FileWithByteOrderMark) {
  // The UTF-16 form is made byte by byte: each ASCII byte gets a zero high byte, and the two-byte
  // UTF-8 é becomes the single unit 0xE9; this works only because é is the one non-ASCII
  // character.
  const std::string utf8 = Gpx("<trk><name>Caf\xC3\xA9</name><trkseg>" + Pt(1, 2) + "</trkseg></trk>");
  std::string utf16 = "\xFF\xFE";
  for (unsigned char ch : utf8) {
    if (ch == 0xC3) continue;
    utf16 += ch == 0xA9 ? '\xE9' : static_cast<char>(ch);
    utf16 += '\0';
  }
  const GpxImportOutcome o = BuildMftFromGpx(utf16, 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  // Byte 3 is the fourth name byte, after "Caf", written in the code page.
  EXPECT_EQ(static_cast<uint8_t>(o.trackFile[3]), 0xE9);  // "é" in CP1252
  // Decoding the name gives UTF-8 again.
  EXPECT_EQ(Decode(o.trackFile).name, "Caf\xC3\xA9");
}

TEST_F(GpxImportTest, Utf8NamesAreReadAsUtf8AndCodePageBytesAsCodePage) {
  const std::string utf8 = Gpx("<trk><name>Caf\xC3\xA9</name><trkseg>" + Pt(1, 2) + "</trkseg></trk>");
  // The same name must come out with and without the UTF-8 byte-order mark.
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
    const GpxImportOutcome o = BuildMftFromGpx(bytes, 0, 0);
    ASSERT_EQ(o.result, GpxImportResult::Ok);
    EXPECT_EQ(Decode(o.trackFile).name, "Caf\xC3\xA9");
  }
  // Not UTF-8: an old file in the code page (CP1252 here) still reads.
  const GpxImportOutcome o =
      BuildMftFromGpx(Gpx("<trk><name>Caf\xE9</name><trkseg>" + Pt(1, 2) + "</trkseg></trk>"), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  EXPECT_EQ(Decode(o.trackFile).name, "Caf\xC3\xA9");
}

TEST_F(GpxImportTest, ACodePageNameEndingInACodeWithoutACharacterReadsNoFurther) {
  // CP949's converter takes A2 E8 before it reports it.
  g_strCodePage = "CP949";
  // The code that has no character becomes "?", at the end of the name and at its start, and the
  // letters after it still arrive.
  for (const auto& [bytes, name] : {std::pair<std::string, std::string>{"Tour\xA2\xE8", "Tour?"},
                                    {"\xA2\xE8"
                                     "ABC",
                                     "?ABC"}}) {
    const GpxImportOutcome o =
        BuildMftFromGpx(Gpx("<trk><name>" + bytes + "</name><trkseg>" + Pt(1, 2) + "</trkseg></trk>"), 0, 0);
    ASSERT_EQ(o.result, GpxImportResult::Ok);
    EXPECT_EQ(o.name, name);
  }
}

TEST_F(GpxImportTest, DamagedFilesGiveTheirCodes) {
  const std::string good = Gpx("<trk><trkseg>" + Pt(1, 1) + "</trkseg></trk>");
  struct Case {
    std::string bytes;
    GpxImportResult result;
  } cases[] = {
      {"", GpxImportResult::ParseFailed},
      {"just text", GpxImportResult::ParseFailed},
      {"<gpx><trk><trkseg>", GpxImportResult::ParseFailed},
      {"<gpx><trk></gpx>", GpxImportResult::ParseFailed},
      {std::string("<gpx>\0", 6) + std::string(200, 'x'), GpxImportResult::BinaryData},
      {Gpx("<wpt lat=\"1\" lon=\"1\"/>"), GpxImportResult::NoTrk},
      {Gpx("<trk><name>x</name></trk>"), GpxImportResult::NoTrkseg},
      {Gpx("<trk><trkseg></trkseg></trk>"), GpxImportResult::NoTrackPoint},
      {Gpx("<trk><trkseg><trkpt lat=\"abc\" lon=\"200\"/><trkpt lat=\"-91\"/></trkseg></trk>"),
       GpxImportResult::NoTrackPoint},
      {"\xFF\xFE", GpxImportResult::ParseFailed},
      {"\xFF\xFE<\0g\0", GpxImportResult::ParseFailed},
  };
  // Every failure leaves trackFile empty and has a message for the user.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    const GpxImportOutcome o = BuildMftFromGpx(c.bytes, 0, 0);
    EXPECT_EQ(o.result, c.result);
    EXPECT_TRUE(o.trackFile.empty());
    EXPECT_FALSE(GpxImportMessage(o.result).empty());
  }
  EXPECT_EQ(GpxImportMessage(GpxImportResult::NoGpx), "Unable parse this GPX file.(No <gpx>)");
  EXPECT_EQ(BuildMftFromGpx(good, 0, 0).result, GpxImportResult::Ok);
}

// The file as UTF-16 little-endian with its byte-order mark.
std::string Utf16(const std::string& ascii) {
  // Only for ASCII text: each byte is followed by a zero high byte, after the little-endian
  // byte-order mark.
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST_F(GpxImportTest, TextEndingAtANulShorterThanHalfTheFileIsBinaryWhereverTheTrackEnds) {
  // A complete track, then a zero-filled tail (a broken copy): the text is judged against the
  // whole file, not the part the track needed.
  std::string longTrack = "<?xml version=\"1.0\"?>\n<gpx><trk><name>Long</name><trkseg>\n";
  // A track of 6000 points makes the text long, so the zero tail decides the result even though
  // the track ended early.
  for (int i = 0; i < 6000; ++i) longTrack += Pt(24 + i * 1e-4, 121, "5") + "\n";
  longTrack += "</trkseg></trk></gpx>\n";
  const std::string doc = Gpx("<trk><name>Short</name><trkseg>" + Pt(1, 1) + Pt(2, 2) + "</trkseg></trk>");
  // doc is ASCII, so n is both its byte and character count.
  const size_t n = doc.size();
  const std::string u16 = Utf16(doc);
  // 200 double-byte characters of CP950 (U+4E00) in a description before the track.
  std::string big5;
  for (int i = 0; i < 200; ++i) big5 += "\xA4\x40";
  const std::string wide =
      Gpx("<metadata><desc>" + big5 + "</desc></metadata><trk><trkseg>" + Pt(1, 1) + "</trkseg></trk>");
  // In CP950 the 200 two-byte characters count once each, so the text is w - 200 characters; in
  // CP1252 it is w.
  const size_t w = wide.size(), wChars = w - 200;
  const auto zeros = [](size_t count) { return std::string(count, '\0'); };
  struct Case {
    const char* what;
    std::string bytes;
    GpxImportResult result;
    const char* codePage = "CP1252";
  } cases[] = {
      // Text at 40 % of the file, the track complete long before it.
      {"text to 40 %", longTrack + zeros(longTrack.size() * 3 / 2), GpxImportResult::BinaryData},
      {"text to 60 %", longTrack + zeros(longTrack.size() * 2 / 3), GpxImportResult::Ok},
      // n characters against (n + tail) / 2 - 20, the half rounded down.
      {"limit n", doc + zeros(n + 40), GpxImportResult::Ok},
      {"limit n, half rounded down", doc + zeros(n + 41), GpxImportResult::Ok},
      {"limit n + 1", doc + zeros(n + 42), GpxImportResult::BinaryData},
      {"NUL at the end of the file", doc + zeros(1), GpxImportResult::Ok},
      {"no NUL, a damaged tail", doc + std::string(3 * n, '\x01') + "<<<", GpxImportResult::Ok},
      // UTF-16 counts characters, not bytes: 20 more units of zeros are already too many.
      {"UTF-16, 19 NUL units", u16 + zeros(38), GpxImportResult::Ok},
      {"UTF-16, 19 NUL units and a byte", u16 + zeros(39), GpxImportResult::Ok},
      {"UTF-16, 20 NUL units", u16 + zeros(40), GpxImportResult::BinaryData},
      // A double-byte character of the code page is one character, in CP1252 two.
      {"CP950, characters at the limit", wide + zeros(2 * wChars + 40 - w), GpxImportResult::Ok, "CP950"},
      {"CP950, characters below the limit", wide + zeros(2 * wChars + 42 - w), GpxImportResult::BinaryData, "CP950"},
      {"CP1252, the same bytes", wide + zeros(2 * wChars + 42 - w), GpxImportResult::Ok, "CP1252"},
  };
  // Worked limit: doc plus n + 40 zeros is 2n + 40 bytes, half n + 20, minus 20 gives n, not above
  // the n characters, so Ok; with n + 42 zeros the bound is n + 1 and the file is binary. CP950
  // follows the same rule with wChars.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_strCodePage = c.codePage;
    EXPECT_EQ(BuildMftFromGpx(c.bytes, 0, 0).result, c.result);
    // Reading in 7-byte pieces must reach the same verdict.
    EXPECT_EQ(InPieces(c.bytes, 7).result, c.result);
  }

  // The same through a file on disk.
  g_strCodePage = "CP1252";
  // The 40 % case is written to disk to check the file path gives the same result.
  krvtest::WriteFile(tmp / "broken.gpx", cases[0].bytes);
  EXPECT_EQ(BuildMftFromGpxFile((tmp / "broken.gpx").string(), 0, 0).result, GpxImportResult::BinaryData);
}

TEST_F(GpxImportTest, AFileOfAnySizeIsParsedOnlyAsFarAsTheTrackNeeds) {
  // 4 GiB of points: the import stops at its 4810th point.
  MadeFile big;
  big.head = "<?xml version=\"1.0\"?>\n<gpx><trk><name>Big</name><trkseg>\n";
  big.unit = Pt(24.5, 121.25, "12") + "\n";
  // About 4 GiB generated on demand: nothing of this size is ever held in memory.
  big.count = (4ull << 30) / big.unit.size();
  big.tail = "</trkseg></trk></gpx>";
  const GpxImportOutcome o = BuildMftFromGpx(big.Source(), big.Size(), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  // The import stops at the point limit and still has the name read before the segment.
  EXPECT_EQ(o.pointCount, kGpxImportMaxPoints);
  EXPECT_EQ(o.name, "Big");
  // The rest is only scanned for a NUL, and only as far as one could still make it binary.
  EXPECT_GE(big.read, big.Size() / 2 - 20);
  // The read stops between half the file minus 20 bytes, the first place a NUL could still make it
  // binary, and that point plus 1 MiB.
  EXPECT_LT(big.read, big.Size() / 2 + (1u << 20));

  // A segment before the track's name does not count; the one after it does, however much the
  // first one held.
  MadeFile later;
  // 20000 points before the name belong to a segment that is passed over; the one-point segment
  // after the name is taken.
  later.head = "<gpx><trk><trkseg>";
  later.unit = Pt(1, 1);
  later.count = 20000;
  later.tail = "</trkseg><name>Later</name><trkseg>" + Pt(2, 2) + "</trkseg></trk></gpx>";
  const GpxImportOutcome l = BuildMftFromGpx(later.Source(), later.Size(), 0, 0);
  ASSERT_EQ(l.result, GpxImportResult::Ok);
  EXPECT_EQ(l.name, "Later");
  ASSERT_EQ(l.pointCount, 1u);
  EXPECT_EQ(Decode(l.trackFile).points[0].latitude, 20000000);

  // Huge attribute values and texts cost nothing: what is wanted of them is read, the rest passed.
  MadeFile wide;
  // A 32 MiB name: only the 18 bytes the track holds are kept, "Wide name " plus eight n.
  wide.head = "<gpx><trk><name>Wide name ";
  wide.unit = std::string(4096, 'n') + "&amp;";
  wide.count = 8192;  // 32 MiB
  // A 1 MiB attribute on the point is passed over without being kept.
  wide.tail = "</name><trkseg><trkpt lat=\"5\" lon=\"6\" note=\"" + std::string(1 << 20, 'x') +
              "\"><ele>7</ele></trkpt></trkseg></trk></gpx>";
  const GpxImportOutcome w = BuildMftFromGpx(wide.Source(), wide.Size(), 0, 0);
  ASSERT_EQ(w.result, GpxImportResult::Ok);
  EXPECT_EQ(w.name, "Wide name nnnnnnnn");
  ASSERT_EQ(w.pointCount, 1u);
  EXPECT_EQ(Decode(w.trackFile).points[0].altitude, 7);

  // What the import needs is complete: a damaged rest of the file is not parsed.
  EXPECT_EQ(BuildMftFromGpx(
                "<gpx><trk><name>n</name><trkseg>" + Pt(1, 1) + "</trkseg><<< &#0; " + std::string(300, '\x01'), 0, 0)
                .result,
            GpxImportResult::Ok);
}

TEST_F(GpxImportTest, HowTheFileIsCutIntoPiecesChangesNothing) {
  // UTF-16 little-endian from a u16string, low byte first; the emoji there is a surrogate pair of
  // two units.
  std::string utf16 = "\xFF\xFE";
  const std::u16string units =
      u"<gpx><trk><name>\U0001F600 \u00E9\r\n&#x1F600;</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>";
  for (char16_t u : units) {
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  const std::string docs[] = {
      Gpx("<trk><name>A &lt;&#x42;&#67;&amp; &nbsp; \r\nB</name><trkseg>" + Pt(24.5, 121.25, "1") +
          "<trkpt lat='2' lon='3'><!-- c --><ele>  <![CDATA[55]]></ele></trkpt></trkseg></trk>"),
      "\xEF\xBB\xBF<!DOCTYPE gpx [ <!ENTITY a \"]>\"> <!-- ' --> <?pi ]> ?> ]>\n<?xml-stylesheet x?>" +
          std::string("<gpx><trk><name><![CDATA[C]]]]>D</name><trkseg>") + Pt(1, 1) + "</trkseg></trk></gpx>",
      Gpx("<trk><name>Caf\xE9</name><trkseg>" + Pt(1, 2) + "</trkseg></trk>"),
      utf16,
      Gpx("<trk><trkseg>" + Pt(1, 1) + "</trkseg><name>n</name><trkseg>" + Pt(2, 2) + "</trkseg></trk>"),
      Gpx("<trk><trkseg>" + Pt(1, 1) + "</trkseg><name>n</name></trk>"),
      std::string("<gpx>\0", 6) + std::string(200, 'x'),
      Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"1\"></trkpt></trkseg></trk>").substr(0, 60),
      Gpx("<trk><trkseg><trkpt lat=\"" + std::string(1100, ' ') + "4\" lon='5'><ele>" + std::string(1500, '\n') +
          "6</ele></trkpt></trkseg></trk>"),
      Gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"1\" x=\"" + std::string(100, 'x') + "&#xD800;\"/></trkseg></trk>"),
      utf16 + std::string(40, '\0'),
      utf16 + std::string(38, '\0'),
      Gpx("<trk><trkseg><trkpt lat=\"&#32;" + std::string(1100, ' ') + "&#x20;4\" lon='5'><ele>&#10;" +
          std::string(1500, '\n') + "&#xD;6</ele></trkpt></trkseg></trk>"),
  };
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc.substr(0, 60));
    // The whole document, read at once with filter 1, is the reference for every piece size from 1
    // to 64 bytes.
    const GpxImportOutcome whole = BuildMftFromGpx(doc, 1, 0);
    for (size_t piece : {1, 2, 3, 7, 64}) {
      const GpxImportOutcome cut = InPieces(doc, piece, 1);
      EXPECT_EQ(cut.result, whole.result) << piece;
      EXPECT_EQ(cut.trackFile, whole.trackFile) << piece;
      EXPECT_EQ(cut.name, whole.name) << piece;
    }
  }
  // &lt;, &#x42;, &#67; and &amp; are resolved, &nbsp; is not an XML entity and stays as text, and
  // \r\n becomes \n.
  EXPECT_EQ(BuildMftFromGpx(docs[0], 0, 0).name, "A <BC& &nbsp; \nB");
  // The elevation is found around a comment, leading blanks and a CDATA section.
  EXPECT_EQ(Decode(BuildMftFromGpx(docs[0], 0, 0).trackFile).points[1].altitude, 55);
  EXPECT_EQ(BuildMftFromGpx(docs[1], 0, 0).name, "C]]");  // the first text node: the CDATA section
  // The name comes out in UTF-8; the surrogate pair and the &#x1F600; reference give the same four
  // bytes, and \r\n becomes \n.
  EXPECT_EQ(BuildMftFromGpx(docs[3], 0, 0).name, "\xF0\x9F\x98\x80 \xC3\xA9\n\xF0\x9F\x98\x80");
  // Blanks written as references are leading blanks too, in whatever piece they arrive.
  for (const size_t at : {8u, 12u}) {
    const Decoded d = Decode(BuildMftFromGpx(docs[at], 0, 0).trackFile);
    ASSERT_EQ(d.points.size(), 1u) << at;
    EXPECT_EQ(d.points[0].latitude, 40000000) << at;
    EXPECT_EQ(d.points[0].altitude, 6) << at;
  }
}

TEST_F(GpxImportTest, OutsideInputIsCheckedAsFarAsItIsRead) {
  // Beyond the caps on depth and name length (no GPX comes near them) the file is refused.
  std::string deep, tooLong = "<gpx><" + std::string(300, 'a') + "/><trk><trkseg>" + Pt(1, 1) + "</trkseg></trk></gpx>";
  for (int i = 0; i < 300; ++i) deep = "<a>" + deep + "</a>";
  // A track named `name`, its segment `seg`.
  const auto named = [](const std::string& name, const std::string& seg = Pt(1, 1)) {
    return "<gpx><trk><name>" + name + "</name><trkseg>" + seg + "</trkseg></trk></gpx>";
  };
  // 1100 spaces, and 550 tabs followed by 550 line feeds, both longer than the cap the wanted
  // values are kept to.
  const std::string blanks(1100, ' '), lineEnds = std::string(550, '\t') + std::string(550, '\n');
  std::string mixedBlanks;  // 1,200 blanks, two in three written as references
  // Each round adds three blanks, two of them references: 400 rounds give 1200.
  for (int i = 0; i < 400; ++i) mixedBlanks += "&#x20; &#9;";
  struct Case {
    std::string bytes;
    GpxImportResult result;
    // Defaults are the one point at latitude 1 without an elevation.
    int32_t lat = 10000000;  // of the one point, when Ok
    int16_t ele = 0;
  } cases[] = {
      {Gpx("<trk><trkseg>" + Pt(1, 1) + "</trkseg></trk>") + "<gpx/>", GpxImportResult::Ok},  // read no further
      {"<gpx><wpt/></gpx><gpx/>", GpxImportResult::ParseFailed},                              // a second root element
      {"<gpx><trk><trkseg><trkpt lat=1 lon=\"2\"/></trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><trk><trkseg><trkpt lat=\"1\"lon=\"2\"/></trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><trk><!-- open <trkseg>" + Pt(1, 1) + "</trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><trk><![CDATA[ <trkseg>" + Pt(1, 1) + "</trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><trk><!DOCTYPE x><trkseg>" + Pt(1, 1) + "</trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><trk></ trk></gpx>", GpxImportResult::ParseFailed},
      {"<gpx><1trk/></gpx>", GpxImportResult::ParseFailed},
      {"<gpx/ >", GpxImportResult::ParseFailed},
      {"<gpx>" + deep + "<trk><trkseg>" + Pt(1, 1) + "</trkseg></trk></gpx>", GpxImportResult::ParseFailed},
      {tooLong, GpxImportResult::ParseFailed},
      // Declared entities are never expanded; a reference to one stays as text.
      {"<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
       "<gpx><trk><name>&b;</name><trkseg>" +
           Pt(1, 1) + "</trkseg></trk></gpx>",
       GpxImportResult::Ok},
      // A file that fails is read to its end: its first fault counts in the usual order.
      {"<gpx><wpt/></gpx><", GpxImportResult::ParseFailed},
      {"<gpx><<" + std::string(100, ' ') + std::string(1, '\0') + std::string(300, ' '), GpxImportResult::BinaryData},
      {"<Gpx><trk/></Gpx>", GpxImportResult::NoGpx},
      {"<Gpx><trk></Gpx>", GpxImportResult::ParseFailed},
      // A character reference to a character XML does not allow, wherever it stands.
      {named("&#0;"), GpxImportResult::ParseFailed},
      {named("&#x0;"), GpxImportResult::ParseFailed},
      {named("&#1;"), GpxImportResult::ParseFailed},
      {named("&#xB;"), GpxImportResult::ParseFailed},
      {named("&#x1F;"), GpxImportResult::ParseFailed},
      {named("&#xD800;"), GpxImportResult::ParseFailed},
      {named("&#xDFFF;"), GpxImportResult::ParseFailed},
      {named("&#56320;"), GpxImportResult::ParseFailed},
      {named("&#xFFFE;"), GpxImportResult::ParseFailed},
      {named("&#xFFFF;"), GpxImportResult::ParseFailed},
      {named("&#x110000;"), GpxImportResult::ParseFailed},
      {named("&#1114112;"), GpxImportResult::ParseFailed},
      {named("&#4294967361;"), GpxImportResult::ParseFailed},  // 2^32 + 65: 'A' once wrapped
      {named("&#x100000041;"), GpxImportResult::ParseFailed},
      {named("&#99999999999999999999999999;"), GpxImportResult::ParseFailed},
      {named("&#9;&#xA;&#13;&#x20;&#xD7FF;&#xE000;&#xFFFD;&#x10000;&#x10FFFF;"), GpxImportResult::Ok},
      {named("&#x00000000000000000041;&#000000000000000000066;"), GpxImportResult::Ok},
      {named(std::string(2000, 'x') + "&#0;"), GpxImportResult::ParseFailed},  // beyond the cap
      {named("n", "<trkpt lat=\"&#0;1\" lon=\"1\"/>"), GpxImportResult::ParseFailed},
      {named("n", "<trkpt lat=\"1\" lon=\"1\" note=\"&#xD800;\"/>"), GpxImportResult::ParseFailed},  // not wanted
      {"<gpx><metadata><desc>&#x110000;</desc></metadata><trk><trkseg>" + Pt(1, 1) + "</trkseg></trk></gpx>",
       GpxImportResult::ParseFailed},
      {named("<![CDATA[&#0;]]>"), GpxImportResult::Ok},  // no reference in CDATA or a comment
      {named("<!-- &#0; -->n"), GpxImportResult::Ok},
      // Leading blanks of a wanted value do not count toward its cap.
      {named("n", "<trkpt lat=\"" + blanks + "45\" lon=\"1\"/>"), GpxImportResult::Ok, 450000000},
      {named("n", "<trkpt lat=\"" + lineEnds + "-45\" lon=\"1\"/>"), GpxImportResult::Ok, -450000000},
      {named("n", "<trkpt lat='1' lon='1'><ele>" + lineEnds + blanks + "\r\n77</ele></trkpt>"), GpxImportResult::Ok,
       10000000, 77},
      // Nor do blanks written as character references (the blanks of XML, decimal and hex).
      {named("n", "<trkpt lat=\"&#32;" + blanks + "45.5\" lon=\"1\"/>"), GpxImportResult::Ok, 455000000},
      {named("n", "<trkpt lat=\"&#x20;" + blanks + "45.5\" lon=\"1\"/>"), GpxImportResult::Ok, 455000000},
      {named("n", "<trkpt lat=\"" + blanks + "&#9;&#x9;&#10;&#xA;&#13;&#xd;&#032;" + blanks + "45.5\" lon=\"1\"/>"),
       GpxImportResult::Ok, 455000000},
      {named("n", "<trkpt lat=\"" + mixedBlanks + "-45.5\" lon=\"1\"/>"), GpxImportResult::Ok, -455000000},
      {named("n", "<trkpt lat='1' lon='1'><ele>&#13;&#10;" + lineEnds + "&#x9;&#xA;&#xD;&#x20;" + blanks +
                      "77</ele></trkpt>"),
       GpxImportResult::Ok, 10000000, 77},
  };
  // For an accepted file the single point is decoded and its latitude and altitude checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 80));
    const GpxImportOutcome o = BuildMftFromGpx(c.bytes, 0, 0);
    EXPECT_EQ(o.result, c.result);
    if (c.result == GpxImportResult::Ok) {
      ASSERT_EQ(o.pointCount, 1u);
      const Decoded d = Decode(o.trackFile);
      EXPECT_EQ(d.points[0].latitude, c.lat);
      EXPECT_EQ(d.points[0].altitude, c.ele);
    }
  }
  // Leading zeros in character references are allowed, however many: they give "AB".
  EXPECT_EQ(BuildMftFromGpx(named("&#x00000000000000000041;&#000000000000000000066;"), 0, 0).name, "AB");
  // Inside CDATA a reference is plain text and is kept as written.
  EXPECT_EQ(BuildMftFromGpx(named("<![CDATA[&#0;]]>"), 0, 0).name, "&#0;");
  // cases[13] declares entities; the reference &b; is kept as text, not expanded.
  EXPECT_EQ(BuildMftFromGpx(cases[13].bytes, 0, 0).name, "&b;");
}

TEST_F(GpxImportTest, FilesAreReadFromTheirPath) {
  const std::string gpx = Gpx("<trk><name>On disk</name><trkseg>" + Pt(1, 2, "3") + "</trkseg></trk>");
  krvtest::WriteFile(tmp / "a.gpx", gpx);
  // Reading from a path must give the same track file as reading the bytes.
  const GpxImportOutcome o = BuildMftFromGpxFile((tmp / "a.gpx").string(), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok);
  EXPECT_EQ(o.trackFile, BuildMftFromGpx(gpx, 0, 0).trackFile);
  EXPECT_EQ(BuildMftFromGpxFile((tmp / "missing.gpx").string(), 0, 0).result, GpxImportResult::OpenFailed);
  // A folder cannot be opened as a GPX file.
  EXPECT_EQ(BuildMftFromGpxFile(tmp.str(), 0, 0).result, GpxImportResult::OpenFailed);  // a folder
  EXPECT_EQ(GpxImportMessage(GpxImportResult::OpenFailed), "unable to open file!");
  // A read error half-way is a file that cannot be read.
  MadeFile broken;
  broken.head = "<gpx><trk><trkseg>";
  broken.unit = Pt(1, 1);
  broken.count = 10;
  broken.tail = "</trkseg></trk></gpx>";
  const GpxByteSource good = broken.Source();
  // Reads in chunks of at most 50 bytes and returns -1 once more than 100 bytes have gone out.
  const GpxByteSource failing = [&](char* buffer, size_t size) {
    return broken.read > 100 ? -1L : good(buffer, std::min<size_t>(size, 50));
  };
  // A read error part way counts as a file that could not be opened.
  EXPECT_EQ(BuildMftFromGpx(failing, broken.Size(), 0, 0).result, GpxImportResult::OpenFailed);
}

TEST_F(GpxImportTest, OurOwnGpxOutputImportsBack) {
  // A chosen zone of +8 is set before converting the log to GPX.
  g_bZoneChosen = true;
  g_strZoneText = "+8";
  const std::vector<TesRecord> recs = {
      krvtest::Rec(2013, 3, 25, 3, 59, 58, 24.123456, 121.654321, 35),
      krvtest::Rec(2013, 3, 25, 4, 0, 3, 24.124456, 121.655321, 48),
      krvtest::Rec(2013, 3, 25, 4, 0, 8, 24.125456, 121.656321, 40),
  };
  krvtest::WriteLog(tmp / "in.TES", recs);
  // The log is converted with the program's own GPX writer; its output file name starts with
  // sGPX_.
  ASSERT_EQ(krvtest::ConvertNow(FMT_GPX, (tmp / "in.TES").string(), 0), CONV_OK);
  const auto files = krvtest::ListFiles(tmp.path(), "sGPX_");
  ASSERT_EQ(files.size(), 1u);
  const GpxImportOutcome o = BuildMftFromGpx(krvtest::ReadFile(tmp / files[0]), 0, 0);
  ASSERT_EQ(o.result, GpxImportResult::Ok) << GpxImportMessage(o.result);
  const Decoded d = Decode(o.trackFile);
  ASSERT_EQ(d.points.size(), recs.size());
  for (size_t i = 0; i < recs.size(); ++i) {
    // TesRecord latitudes and longitudes are compared directly, so they share the 1e-7 degree
    // unit; 2 allows for rounding through the GPX text.
    EXPECT_NEAR(d.points[i].latitude, recs[i].latitude, 2) << i;
    EXPECT_NEAR(d.points[i].longitude, recs[i].longitude, 2) << i;
  }
  EXPECT_EQ(d.points[1].altitude, 48);
  EXPECT_EQ(d.maxAlt, 48);
  EXPECT_EQ(d.minAlt, 35);
  // 35 to 48 climbs 13 and 48 to 40 adds nothing, so ascent is 13.
  EXPECT_EQ(d.ascent, 13);
}

}  // namespace
