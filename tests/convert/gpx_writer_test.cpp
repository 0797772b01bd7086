/*
 * Checks the GPX writer in two ways. A whole three-section LOG goes through the dispatcher, is
 * checked against the GPX 1.1 schema and is read back by gpsbabel. Hand-built row sets go straight
 * to WriteGpx to check the exact header text, the speed and course in point descriptions, the
 * clamping of bounds at the poles and the antimeridian, the creator attribute and the open-target
 * failure. Each test writes into the fixture's temporary folder and finds its file by the sGPX_
 * prefix followed by the first row's time stamp.
 */
#include <gtest/gtest.h>

#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/GpxWriter.h"

namespace {

using krvtest::Row;

// Picks a user zone of +8 before each test, so a conversion to a UTC format can be checked for
// leaving the user's zone as it was.
class GpxWriterTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
  }
  // Returns the full path of the single sGPX_ file in the temporary folder; any other count fails
  // the check, and an empty list gives an empty string instead of being indexed.
  std::string OnlyGpx() {
    const auto files = krvtest::ListFiles(tmp.path(), "sGPX_");
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : outDir() + files[0];
  }
  // Validates with xmllint against the bundled GPX 1.1 schema, with network access off; a missing
  // xmllint is a fatal failure that returns from this helper, and on a schema failure xmllint's
  // error text is printed.
  void ExpectSchemaValid(const std::string& path) {
    ASSERT_TRUE(krvtest::HaveTool("xmllint"));
    const krvtest::ToolResult r =
        krvtest::RunTool({"xmllint", "--noout", "--nonet", "--schema", krvtest::SchemaDir() + "/gpx-1.1.xsd", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
};

// All three sections land in one file as three tracks, and gpsbabel's points are matched one by
// one, in order, against the LOG records, whose coordinates are in units of 1e-7 degree and whose
// times are written in UTC with a Z suffix.
TEST_F(GpxWriterTest, ThreeSectionLogIsValidAndGpsbabelReadsBackTracksPointsWaypointsAndUtcTimes) {
  const auto records = krvtest::ThreeSectionLog();
  krvtest::WriteLog(tmp / "in.TES", records);
  ASSERT_EQ(krvtest::ConvertNow(FMT_GPX, (tmp / "in.TES").string(), 0), CONV_OK);
  EXPECT_EQ(g_dZoneHours, 8.0);  // the user's zone is back after a UTC format
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "sGPX_"), std::vector<std::string>{"sGPX_20130325115958.gpx"});
  const std::string path = OnlyGpx();
  ExpectSchemaValid(path);

  // Our own parser is used for the names and descriptions: the waypoints are numbered push points
  // and the tracks are numbered 001 to 003.
  const krvtest::GpxDoc ours = krvtest::ParseGpx(krvtest::ReadFile(path));
  ASSERT_TRUE(ours.parsed);
  ASSERT_EQ(ours.wpts.size(), 2u);
  EXPECT_EQ(ours.wpts[0].name, "Push Log Point #1");
  EXPECT_EQ(ours.wpts[1].name, "Push Log Point #2");
  EXPECT_EQ(ours.trkNames, (std::vector<std::string>{"Track 001", "Track 002", "Track 003"}));
  EXPECT_EQ(ours.trkDescs, (std::vector<std::string>{"Track#1", "Track#2", "Track#3"}));

  ASSERT_TRUE(krvtest::HaveTool("gpsbabel"));
  const krvtest::GpxDoc peer = krvtest::ReadWithGpsbabel("gpx", path);
  ASSERT_TRUE(peer.parsed);
  ASSERT_EQ(peer.trks.size(), 3u);
  // k walks the LOG records across all tracks, so the points of track t follow on from the records
  // of the tracks before it.
  size_t k = 0;
  for (size_t t = 0; t < 3; ++t) {
    ASSERT_EQ(peer.trks[t].size(), static_cast<size_t>(krvtest::kThreeSectionSizes[t]));
    for (const krvtest::GpxPoint& p : peer.trks[t]) {
      const TesRecord& r = records[k++];
      // The unpacked year counts from 2000, hence the 2000 + year in the expected time.
      const CalendarTime utc = UnpackTesTime(r.time);
      EXPECT_NEAR(p.lat, r.latitude / 1e7, 1e-6);
      EXPECT_NEAR(p.lon, r.longitude / 1e7, 1e-6);
      EXPECT_NEAR(p.ele, r.altitude, 1e-6);
      EXPECT_EQ(p.time, Format("%04d-%02d-%02dT%02d:%02d:%02dZ", 2000 + utc.year, utc.month, utc.day, utc.hour,
                               utc.minute, utc.second));
    }
  }
  ASSERT_EQ(peer.wpts.size(), 2u);
  EXPECT_NEAR(peer.wpts[0].lat, 25.034164, 1e-6);
  EXPECT_EQ(peer.wpts[0].time, "2013-03-25T12:00:00Z");
  EXPECT_NEAR(peer.wpts[1].lon, 120.3014, 1e-6);
  EXPECT_EQ(peer.wpts[1].time, "2013-03-25T17:30:00Z");
}

// With one point, the bounds are that point grown by a margin of 0.000278 degree, one arc-second,
// on each side: 25.5 ± 0.000278 and 121.25 ± 0.000278. Every line ends in CR LF and the whole file
// is compared byte for byte.
TEST_F(GpxWriterTest, HeadAndSinglePointBoundsAreWrittenExactlyWithCrLf) {
  g_strMakerWebUrl = "http://maker.example/";
  TrackRowSet rows = krvtest::RowsOf({Row(25.5, 121.25, 100, 2013, 3, 25, 10, 20, 30, true)});
  ASSERT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_OK);
  const std::string text = krvtest::ReadFile(outDir() + "sGPX_20130325102030.gpx");
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<gpx\r\n"
      " version = \"1.1\"\r\n"
      " creator = \"KRV_Tool - http://maker.example/\"\r\n"
      " xmlns:xsi = \"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
      " xmlns = \"http://www.topografix.com/GPX/1/1\"\r\n"
      " xsi:schemaLocation = \"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd "
      "http://www.topografix.com/GPX/gpx_overlay/0/3 http://www.topografix.com/GPX/gpx_overlay/0/3/gpx_overlay.xsd "
      "http://www.topografix.com/GPX/gpx_modified/0/1 "
      "http://www.topografix.com/GPX/gpx_modified/0/1/gpx_modified.xsd\">\r\n"
      "<metadata>\r\n"
      "<bounds maxlat=\"25.500278\" maxlon=\"121.250278\" minlat=\"25.499722\" minlon=\"121.249722\"/>\r\n"
      "</metadata>\r\n"
      "<trk>\r\n"
      "<name>Track 001</name>\r\n"
      " <desc>Track#1</desc>\r\n"
      "<trkseg>\r\n"
      "<trkpt lat=\"25.500000\" lon=\"121.250000\">\r\n"
      " <ele>100.000000</ele>\r\n"
      " <time>2013-03-25T10:20:30Z</time>\r\n"
      " <desc>Lat.=25.500000, Long.=121.250000, Alt.=100.000000m.</desc>\r\n"
      "</trkpt>\r\n"
      "</trkseg>\r\n"
      "</trk>\r\n"
      "</gpx>\r\n";
  EXPECT_EQ(text, head);
  // WriteGpx releases the rows it was given once it has written them.
  EXPECT_TRUE(rows.rows.empty());
}

// Speed and course of a point come from the previous row of the LOG, also across a section
// border for a waypoint; the first trkpt of a section carries none.
TEST_F(GpxWriterTest, WaypointOnSectionStartTakesMotionFromPreviousRowButItsTrackPointDoesNot) {
  // Both passes write the same file name, and each pass reads the file back right after writing
  // it.
  for (bool imperial : {false, true}) {
    SCOPED_TRACE(imperial ? "imperial" : "metric");
    g_bImperial = imperial;
    TrackRowSet rows = krvtest::RowsOf(
        {Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true), Row(24.0, 121.01, 20, 2013, 3, 25, 10, 1, 0, true, true)});
    // The expected speed uses the previous row: 0.01 degree of longitude at latitude 24, covered
    // in 60 s. Truncating it to an int matches the whole-number speed in the description.
    const double km = SpeedKmh(24.0, 121.0, 24.0, 121.01, 60);
    const int kmh = static_cast<int>(km);
    ASSERT_GT(kmh, 50);  // about 61 km/h due east
    ASSERT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_OK);
    const krvtest::GpxDoc doc = krvtest::ParseGpx(krvtest::ReadFile(outDir() + "sGPX_20130325100000.gpx"));
    ASSERT_EQ(doc.wpts.size(), 1u);
    ASSERT_EQ(doc.trks.size(), 2u);
    if (imperial) {
      // The imperial speed is the truncated km/h divided by 1.60934 and truncated again; the
      // altitude is 20 m × 3.28084 = 65.6168 ft.
      EXPECT_EQ(doc.wpts[0].desc, Format("Lat.=24.000000, Long.=121.010000, Alt.=65.616800ft, Speed=%dMile/h, "
                                         "Course=90deg.",
                                         static_cast<int>(kmh / 1.60934)));
      // The track point that opens the second section gives only position and altitude and ends
      // with a full stop.
      EXPECT_EQ(doc.trks[1][0].desc, "Lat.=24.000000, Long.=121.010000, Alt.=65.616800ft.");
    } else {
      EXPECT_EQ(doc.wpts[0].desc,
                Format("Lat.=24.000000, Long.=121.010000, Alt.=20.000000m, Speed=%dKm/h, Course=90deg.", kmh));
      EXPECT_EQ(doc.trks[1][0].desc, "Lat.=24.000000, Long.=121.010000, Alt.=20.000000m.");
    }
    // Only the description changes units; <ele> stays in metres.
    EXPECT_EQ(doc.wpts[0].ele, 20.0);  // metres in either mode
  }
}

// In a single section the second point takes its speed from the first, and a step due north gives
// Course=0.
TEST_F(GpxWriterTest, TrackPointsAfterTheFirstCarrySpeedAndCourse) {
  TrackRowSet rows = krvtest::RowsOf(
      {Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true), Row(24.01, 121.0, 10, 2013, 3, 25, 10, 1, 0)});
  ASSERT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_OK);
  const krvtest::GpxDoc doc = krvtest::ParseGpx(krvtest::ReadFile(outDir() + "sGPX_20130325100000.gpx"));
  ASSERT_EQ(doc.trks.size(), 1u);
  ASSERT_EQ(doc.trks[0].size(), 2u);
  EXPECT_EQ(doc.trks[0][1].desc, Format("Lat.=24.010000, Long.=121.000000, Alt.=10.000000m, Speed=%dKm/h, Course=0deg.",
                                        static_cast<int>(SpeedKmh(24.0, 121.0, 24.01, 121.0, 60))));
}

// Points at the poles and on the antimeridian: the bounds grown by the margin and a longitude of
// exactly 180 would leave the schema's ranges.
TEST_F(GpxWriterTest, BoundsAndLongitudesStayInsideTheSchemaRanges) {
  // A longitude of exactly 180, or 179.9999999, which rounds to 180.000000 at six decimals, is
  // expected to be written as -180.000000.
  TrackRowSet rows =
      krvtest::RowsOf({Row(90.0, 180.0, 0, 2013, 3, 25, 10, 0, 0, true), Row(-90.0, -180.0, 0, 2013, 3, 25, 10, 0, 1),
                       Row(0.0, 179.9999, 0, 2013, 3, 25, 10, 0, 2), Row(0.0, 179.9999999, 0, 2013, 3, 25, 10, 0, 3)});
  ASSERT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_OK);
  const std::string path = outDir() + "sGPX_20130325100000.gpx";
  // The latitudes stay at ±90 instead of being grown by the margin. minlon is 179.9999 − 0.000278
  // = 179.999622, and maxlon is −180 + 0.000278 = −179.999722.
  const std::string text = krvtest::ReadFile(path);
  // The track steps across 180 degrees (from -180 to 179.9999 and back): its box runs east from
  // minlon across the meridian to maxlon.
  EXPECT_NE(text.find("<bounds maxlat=\"90.000000\" maxlon=\"-179.999722\" minlat=\"-90.000000\" "
                      "minlon=\"179.999622\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<trkpt lat=\"90.000000\" lon=\"-180.000000\">"), std::string::npos);
  EXPECT_NE(text.find("<trkpt lat=\"0.000000\" lon=\"179.999900\">"), std::string::npos);
  EXPECT_NE(text.find("<trkpt lat=\"0.000000\" lon=\"-180.000000\">"), std::string::npos);  // 179.9999999
  ExpectSchemaValid(path);
}

// With an empty maker address the creator is the bare tool name, with no separating dash.
TEST_F(GpxWriterTest, CreatorWithAndWithoutTheMakerAddress) {
  const struct {
    const char* url;
    const char* creator;
  } cases[] = {{"", "KRV_Tool"}, {"https://maker.example", "KRV_Tool - https://maker.example"}};
  for (const auto& c : cases) {
    g_strMakerWebUrl = c.url;
    TrackRowSet rows = krvtest::RowsOf({Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true)});
    ASSERT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_OK);
    const std::string path = outDir() + "sGPX_20130325100000.gpx";
    EXPECT_EQ(krvtest::ParseGpx(krvtest::ReadFile(path)).creator, c.creator);
    ExpectSchemaValid(path);
  }
}

// The address holds &, quotes and angle brackets. Reading the raw address back through the parser,
// and passing the schema, shows they were written as entities inside the attribute.
TEST_F(GpxWriterTest, MakerAddressIsEscapedInTheCreatorAttribute) {
  g_strMakerWebUrl = "http://maker.example/?a=1&b=\"2\"<x>";
  TrackRowSet rows = krvtest::RowsOf({Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true)});
  ASSERT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_OK);
  const std::string path = outDir() + "sGPX_20130325100000.gpx";
  EXPECT_EQ(krvtest::ParseGpx(krvtest::ReadFile(path)).creator, "KRV_Tool - " + g_strMakerWebUrl);
  ExpectSchemaValid(path);
}

// The output folder does not exist. The writer reports the open-target error, still empties the
// row set, and creates nothing in the temporary folder.
TEST_F(GpxWriterTest, UnwritableFolderGivesOpenTargetErrorAndReleasesRows) {
  g_strOutputDir = outDir() + "missing/";
  TrackRowSet rows = krvtest::RowsOf({Row(24.0, 121.0, 10, 2013, 3, 25, 10, 0, 0, true)});
  EXPECT_EQ(WriteGpx(krvtest::RequestNow(FMT_GPX), rows), CONV_ERR_OPEN_TARGET);
  EXPECT_TRUE(rows.rows.empty());
  EXPECT_TRUE(krvtest::ListFiles(tmp.path()).empty());
}

}  // namespace
