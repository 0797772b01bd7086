// The Google Earth archives end to end: one KMZ per section from a LOG, read back by unzip,
// xmllint and gpsbabel; the 3D option; and what each failure leaves in the output folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/KmzFixture.h"
#include "convert/KmzWriter.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadKmz;
using krvtest::Row;
using krvtest::RunTool;

// The expected archive names of the three sections of the shared LOG, in section order.
const char* const kKmz[] = {"GE_20130325195958.kmz", "GE_20130326013000.kmz", "GE_20130326080509.kmz"};

// Chooses the +8 zone and writes the three-section LOG into the temporary folder before each test.
class KmzFromLog : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    krvtest::WriteLog(tmp / "in.TES", krvtest::ThreeSectionLog());
  }
  std::string logPath() const { return (tmp / "in.TES").string(); }
};

TEST_F(KmzFromLog, WritesOneArchivePerSectionHoldingOnlyItsKml) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_EARTH, logPath(), 0), CONV_OK);
  ASSERT_EQ(ListFiles(tmp.path(), "GE_"), std::vector<std::string>(std::begin(kKmz), std::end(kKmz)));
  const std::vector<TesRecord> log = krvtest::ThreeSectionLog();
  size_t first = 0;
  for (size_t s = 0; s < 3; ++s) {
    const fs::path kmz = tmp / kKmz[s];
    const std::string stem = kmz.stem().string();
    const krvtest::ToolResult listing = RunTool({"unzip", "-l", kmz.string()});
    // unzip -l must list the KML, named like the archive, as its only entry.
    EXPECT_NE(listing.out.find("   " + stem + ".kml\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find(" 1 file"), std::string::npos) << listing.out;
    // -tq tests every entry of the archive quietly; exit code 0 means they all check out.
    EXPECT_EQ(RunTool({"unzip", "-tq", kmz.string()}).exitCode, 0);

    const krvtest::KmlDoc k = ReadKmz(kmz);
    EXPECT_EQ(k.entryNames, stem + ".kml\n");
    ASSERT_TRUE(k.parsed);
    EXPECT_EQ(k.docName, stem);
    const std::vector<std::string> folders = {"Track", "Push_Log_Point", "Track Point", "Speed_Track(Km/h)",
                                              "Journey_Posts"};
    EXPECT_EQ(k.folderNames, folders);

    // The peers read what the archive holds.
    const fs::path kml = tmp / (stem + ".kml");
    krvtest::WriteFile(kml, k.text);
    const krvtest::ToolResult lint = RunTool({"xmllint", "--noout", kml.string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    const krvtest::GpxDoc g = krvtest::ReadWithGpsbabel("kml", kml.string());
    ASSERT_TRUE(g.parsed);
    const size_t n = static_cast<size_t>(krvtest::kThreeSectionSizes[s]);
    ASSERT_FALSE(g.trks.empty());
    ASSERT_EQ(g.trks[0].size(), n) << "the track line";
    for (size_t i = 0; i < n; ++i) {
      // With seven decimals the LOG's 1e-7 degree values come back unchanged, hence the tight
      // tolerance.
      EXPECT_NEAR(g.trks[0][i].lat, log[first + i].latitude / 1e7, 1e-9);
      EXPECT_NEAR(g.trks[0][i].lon, log[first + i].longitude / 1e7, 1e-9);
      EXPECT_NEAR(g.trks[0][i].ele, log[first + i].altitude, 1e-9);
    }
    size_t pushes = 0;
    // The expected push placemarks are the records of this section that carry the push flag.
    for (size_t i = 0; i < n; ++i) pushes += (log[first + i].flags & TES_FLAG_PUSH) ? 1 : 0;
    EXPECT_EQ(k.push.size(), pushes);
    EXPECT_EQ(k.points.size(), n);
    EXPECT_TRUE(k.posts.empty());
    EXPECT_EQ(g.wpts.size(), pushes + n) << "push points and track points are waypoints";
    fs::remove(kml);
    first += n;
  }
  EXPECT_TRUE(ListFiles(tmp.path(), "GE_").size() == 3) << "no KML left beside the archives";
}

// Writes in 3D and then in 2D, reading back the first section's archive after each pass.
TEST_F(KmzFromLog, ThreeDLiftsEveryLineAndPoint) {
  for (const int threeD : {1, 0}) {
    ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_EARTH, logPath(), threeD), CONV_OK);
    const krvtest::KmlDoc k = ReadKmz(tmp / kKmz[0]);
    ASSERT_TRUE(k.parsed);
    EXPECT_EQ(k.trackRelative, threeD == 1);
    int geometries = 0;
    for (const auto* marks : {&k.push, &k.points, &k.segments, &k.posts})
      for (const krvtest::KmlMark& m : *marks) {
        EXPECT_EQ(m.relativeAltitude, threeD == 1) << m.name;
        ++geometries;
      }
    EXPECT_EQ(geometries, 1 + 4 + 2);  // push point, track points, two speed segments
    // Counts the <altitudeMode> tags in the raw text: 8 in 3D, one for each of the 7 geometries
    // above plus one for the track line, and none in 2D.
    const size_t modes = [&] {
      size_t c = 0;
      for (size_t at = k.text.find("<altitudeMode>"); at != std::string::npos;
           at = k.text.find("<altitudeMode>", at + 1))
        ++c;
      return c;
    }();
    EXPECT_EQ(modes, threeD == 1 ? 8u : 0u);
  }
}

// The second section's archive cannot be created (a folder has its name): the result is the
// open-target error, the third section is not written. The KML is streamed into the archive, so
// nothing of the failed section is left.
TEST_F(KmzFromLog, AFailedArchiveIsNoSuccessAndLeavesNothingOfItsSection) {
  fs::create_directory(tmp / kKmz[1]);
  EXPECT_EQ(krvtest::ConvertNow(FMT_GOOGLE_EARTH, logPath(), 0), CONV_ERR_OPEN_TARGET);
  EXPECT_TRUE(fs::is_regular_file(tmp / kKmz[0]));
  EXPECT_TRUE(fs::is_directory(tmp / kKmz[1]));
  EXPECT_EQ(ListFiles(tmp.path(), "GE_20130326013000"), std::vector<std::string>{kKmz[1]}) << "only the folder";
  EXPECT_FALSE(fs::exists(tmp / kKmz[2]));
}

// A full disk refuses the archive's bytes: a short KMZ must not be put in place or reported.
TEST_F(KmzFromLog, AShortArchiveIsNeitherKeptNorReportedAsSuccess) {
  // With writes limited by FileSizeLimit(1000), the first archive already fails, so neither it nor
  // the second section's archive is left.
  krvtest::FileSizeLimit limit(1000);
  EXPECT_EQ(krvtest::ConvertNow(FMT_GOOGLE_EARTH, logPath(), 0), CONV_ERR_OPEN_TARGET);
  EXPECT_TRUE(ListFiles(tmp.path(), "GE_20130325195958.kmz").empty());
  EXPECT_FALSE(fs::exists(tmp / kKmz[1]));
}

TEST_F(KmzFromLog, AnOutputFolderThatIsMissingGivesTheOpenTargetError) {
  // The folder is never created.
  g_strOutputDir = (tmp / "gone").string() + "/";
  EXPECT_EQ(krvtest::ConvertNow(FMT_GOOGLE_EARTH, logPath(), 0), CONV_ERR_OPEN_TARGET);
}

// The row-level tests call WriteGoogleEarthKmz directly and set only the zone suffix, so archive
// names come from the row times as given.
class KmzRows : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_strZoneSuffix = "+08:00";
  }
};

// One date case: the month, day and time of the row that opens the second section, and the result
// expected.
struct DateCase {
  const char* what;
  int month, day, hour, minute, second;
  ConvertResult result;
};

void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.what;
}

class KmzDateCheck : public KmzRows, public ::testing::WithParamInterface<DateCase> {};

TEST_P(KmzDateCheck, AdmitsOnlyRealDatesAndTimes) {
  const DateCase& c = GetParam();
  // The middle row opens a second section with the date under test, and the third row continues
  // that section.
  TrackRowSet rows = krvtest::RowsOf({Row(25, 121, 0, 2013, 3, 25, 8, 0, 0, true),
                                      Row(25, 121, 0, 2013, c.month, c.day, c.hour, c.minute, c.second, true),
                                      Row(25, 121, 0, 2013, 3, 25, 9, 0, 0, false)});
  // A bad date fails the whole call with CONV_ERR_LOG_DATA, but the rows are still released.
  EXPECT_EQ(WriteGoogleEarthKmz(krvtest::RequestNow(FMT_GOOGLE_EARTH), rows), c.result);
  EXPECT_TRUE(rows.rows.empty());
  // The first section's archive is there either way; the checked one only when admitted.
  EXPECT_EQ(ListFiles(tmp.path(), "GE_").size(), c.result == CONV_OK ? 2u : 1u);
  EXPECT_TRUE(fs::exists(tmp / "GE_20130325080000.kmz"));
}

// The first and last second of a year pass; each field one step out of its range fails, and so
// does a negative minute.
INSTANTIATE_TEST_SUITE_P(Table, KmzDateCheck,
                         ::testing::Values(DateCase{"last_second_of_year", 12, 31, 23, 59, 59, CONV_OK},
                                           DateCase{"first_second_of_year", 1, 1, 0, 0, 0, CONV_OK},
                                           DateCase{"month_0", 0, 1, 0, 0, 0, CONV_ERR_LOG_DATA},
                                           DateCase{"month_13", 13, 1, 0, 0, 0, CONV_ERR_LOG_DATA},
                                           DateCase{"day_0", 1, 0, 0, 0, 0, CONV_ERR_LOG_DATA},
                                           DateCase{"day_32", 1, 32, 0, 0, 0, CONV_ERR_LOG_DATA},
                                           DateCase{"hour_24", 1, 1, 24, 0, 0, CONV_ERR_LOG_DATA},
                                           DateCase{"minute_60", 1, 1, 0, 60, 0, CONV_ERR_LOG_DATA},
                                           DateCase{"second_60", 1, 1, 0, 0, 60, CONV_ERR_LOG_DATA},
                                           DateCase{"negative_minute", 1, 1, 0, -1, 0, CONV_ERR_LOG_DATA}),
                         [](const auto& info) { return std::string(info.param.what); });

// The second archive gets a _2 suffix, and both its KML entry name and its document name use the
// suffixed stem.
TEST_F(KmzRows, SectionsStartingInTheSameSecondGetTheirOwnArchives) {
  TrackRowSet rows =
      krvtest::RowsOf({Row(25, 121, 0, 2013, 3, 25, 8, 0, 0, true), Row(25, 121, 0, 2013, 3, 25, 8, 0, 0, true)});
  ASSERT_EQ(WriteGoogleEarthKmz(krvtest::RequestNow(FMT_GOOGLE_EARTH), rows), CONV_OK);
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"GE_20130325080000.kmz", "GE_20130325080000_2.kmz"}));
  const krvtest::KmlDoc second = ReadKmz(tmp / "GE_20130325080000_2.kmz");
  EXPECT_EQ(second.entryNames, "GE_20130325080000_2.kml\n");
  EXPECT_EQ(second.docName, "GE_20130325080000_2");
}

// An empty row set is a data error and creates no file.
TEST_F(KmzRows, NoRowsIsNoSuccess) {
  TrackRowSet rows;
  EXPECT_EQ(WriteGoogleEarthKmz(krvtest::RequestNow(FMT_GOOGLE_EARTH), rows), CONV_ERR_LOG_DATA);
  EXPECT_TRUE(ListFiles(tmp.path()).empty());
}
}  // namespace
