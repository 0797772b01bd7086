// The Google Maps and Virtual Earth page writer end to end from LOG files: the track split, the
// case lines, bounds, arrays and options in the page, the data files and their point texts, the
// data files' script twins, the archive, and what a failed file leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Units.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/MapPageWriter.h"
#include "convert/TrackRows.h"
#include "mapwriter/TrackPageFiles.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;
using krvtest::Rec;

// Flags for the last argument of Rec; kShake | kPush sets both on one row.
constexpr uint16_t kNew = TES_FLAG_NEW_TRACK, kPush = TES_FLAG_PUSH, kShake = TES_FLAG_SHAKE_ON;
// The first row is given at 02:20:30; with the +8 zone chosen in SetUp its stamp reads 10:20:30,
// and that stamp names every file of the package.
const std::string S = "20130325102030";  // stamp of the first row, local time (+8)

// Counts non-overlapping matches, since each search resumes after the previous match:
// Count("aaaa", "aa") is 2.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The text from `from` (included) up to `to` (excluded).
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  // A missing `from` gives a marker text instead of an out-of-range substr, so an EXPECT_EQ on the
  // result shows which start was absent.
  if (a == std::string::npos) return "(no " + from + ")";
  const size_t b = text.find(to, a + from.size());
  // A missing `to` keeps everything from `from` to the end of the text.
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Each test writes its rows as a LOG file in the fixture's tmp folder, converts it and reads the
// outputs back from the same folder.
class MapPageWriterTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The zone is chosen here, so page names and point texts carry +08:00 instead of the
    // computer's zone.
    g_bZoneChosen = true;
    g_strZoneText = "+8";
  }
  // Writes the records to in.TES and converts it at once to `type`; the result code tells whether
  // the whole package was written.
  ConvertResult Convert(const std::vector<TesRecord>& records, int type = FMT_GOOGLE_MAPS) {
    krvtest::WriteLog(tmp / "in.TES", records);
    return krvtest::ConvertNow(type, (tmp / "in.TES").string(), 0);
  }
  std::string File(const std::string& name) const { return ReadFile(tmp / name); }
};

// Track 0: rows 1-4 with a push at position 2 and a shake-on stop of two hours at position 3;
// track 1 starts 400 days later on a row with push and shake-on, then a push at position 2.
std::vector<TesRecord> StopsLog() {
  // Track 0 spans 02:20:30 to 04:20:50 UTC, so its time is 2h:0m:20s, and the 2014-04-29 row comes
  // 400 days after the last row of track 0.
  return {
      Rec(2013, 3, 25, 2, 20, 30, 25.0339640, 121.5644680, 10, kNew),
      Rec(2013, 3, 25, 2, 20, 40, 25.0340640, 121.5645680, 11, kPush),
      Rec(2013, 3, 25, 4, 20, 40, 25.0341640, 121.5646680, 12, kShake),
      Rec(2013, 3, 25, 4, 20, 50, 25.0343640, 121.5647680, 13),
      Rec(2014, 4, 29, 4, 20, 50, 22.6273000, 120.3014000, 5, kShake | kPush),
      Rec(2014, 4, 29, 4, 21, 0, 22.6283000, 120.3024000, 6, kPush),
  };
}

// One row: time and distance are zero, and the bounds are the point widened by 0.000278 degrees
// each way (25.033964 - 0.000278 = 25.033686, 121.564468 + 0.000278 = 121.564746).
TEST_F(MapPageWriterTest, OneRowGivesOneTrackWithZeroTextAndMarginBounds) {
  ASSERT_EQ(Convert({Rec(2013, 3, 25, 2, 20, 30, 25.0339640, 121.5644680, 10, kNew)}), CONV_OK);
  // The listing is page, archive, one data file and that file's .js twin, all carrying the same
  // stamp.
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "G"),
            (std::vector<std::string>{"GM_" + S + ".html", "GM_" + S + ".zip", "GTK_" + S + "_0.xml",
                                      "GTK_" + S + "_0.xml.js"}));
  const std::string page = File("GM_" + S + ".html");
  EXPECT_NE(
      page.find("\r\n\t\t\t\tcase \"0\":nowxml=\"GTK_" + S +
                "_0.xml\";cname=\"2013_03_25 10:20:30\";cpoint=\"1\";ctime=\"0h:0m:0s\";cdis=\"0.00km\";"
                "nowBounds=Bounds0;nowConnectTrack=ConnectTrack0;nowPushTrack=PushTrack0;allPushFlag = 0;break;\r\n"),
      std::string::npos);
  EXPECT_NE(page.find("\r\n\t\tBounds0 = new google.maps.LatLngBounds(new google.maps.LatLng(25.033686,121.564190), "
                      "new google.maps.LatLng(25.034242,121.564746));\r\n"),
            std::string::npos);
  // With no shake-on stops and no pushes, both arrays of the track are empty.
  EXPECT_NE(page.find("\r\n\t\tvar ConnectTrack0=[\r\n\t\t];\r\n\t\tvar PushTrack0=[\r\n\t\t];\r\n\t //]]>\r\n"),
            std::string::npos);
  EXPECT_NE(page.find("\r\n\t\t\t\t<option value=\"0\">2013_03_25 10:20:30</option>\r\n"), std::string::npos);
  EXPECT_NE(page.find("var hasPushPoints = 0;"), std::string::npos);
  // A track's first row has no previous row, so speed and course read 0; the point text is
  // XML-escaped, so each <br> appears as &lt;br&gt;.
  EXPECT_EQ(File("GTK_" + S + "_0.xml"),
            "<params>\r\n\t\t<param lat=\"25.0339640\" lng=\"121.5644680\" vv=\"2013-03-25T10:20:30Z+08:00&lt;br&gt;"
            "Speed: 0 km/hr&lt;br&gt;Altitude: 10 m&lt;br&gt;Course: 0 deg.&lt;br&gt;\"/>\r\n</params>\r\n");
}

// Rows i = 0..10000, one second apart from 02:00:00 UTC, only the first flagged as new; the writer
// breaks the track after 10000 rows.
TEST_F(MapPageWriterTest, TenThousandAndOneRowsGiveTwoTracks) {
  std::vector<TesRecord> records;
  for (int i = 0; i < 10001; ++i)
    records.push_back(Rec(2013, 3, 25, 2 + i / 3600, (i / 60) % 60, i % 60, 25.0 + i * 1e-5, 121.5, 0, i ? 0 : kNew));
  ASSERT_EQ(Convert(records), CONV_OK);
  // Row 0 is stamped 10:00:00 local, hence the first ten characters of S followed by "0000".
  EXPECT_EQ(Count(File("GTK_" + S.substr(0, 10) + "0000_0.xml"), "<param "), 10000);
  const std::string second = File("GTK_" + S.substr(0, 10) + "0000_1.xml");
  EXPECT_EQ(Count(second, "<param "), 1);
  EXPECT_NE(second.find("Speed: 0 km/hr"), std::string::npos) << "a track's first row carries the zero text";
  const std::string page = File("GM_" + S.substr(0, 10) + "0000.html");
  EXPECT_EQ(Count(page, "<option value=\"0\">2013_03_25 10:00:00</option>"), 1);
  EXPECT_EQ(Count(page, "<option value=\"1\">2013_03_25 12:46:40</option>"), 1);
  // Track 0 alone holds 10000 points; no row carries a push, so there is no case "2".
  EXPECT_EQ(Count(page, "cpoint=\"10000\""), 1);
  EXPECT_EQ(Count(page, "case \"1\":"), 1);
  EXPECT_EQ(Count(page, "case \"2\":"), 0);
}

TEST_F(MapPageWriterTest, ShakeOnStopsPushPointsAndLongGapsSplitAndListAsTheyShould) {
  ASSERT_EQ(Convert(StopsLog()), CONV_OK);
  const std::string page = File("GM_" + S + ".html");
  // Track 0 holds rows 1-4; the long gap starts track 1, whose first row is listed nowhere.
  EXPECT_NE(page.find("case \"0\":nowxml=\"GTK_" + S +
                      "_0.xml\";cname=\"2013_03_25 10:20:30\";cpoint=\"4\";"
                      "ctime=\"2h:0m:20s\";"),
            std::string::npos);
  // Track 1 starts at 2014-04-29 04:20:50 UTC, 12:20:50 at +8, and holds two rows ten seconds
  // apart.
  EXPECT_NE(page.find("case \"1\":nowxml=\"GTK_" + S +
                      "_1.xml\";cname=\"2014_04_29 12:20:50\";cpoint=\"2\";"
                      "ctime=\"0h:0m:10s\";"),
            std::string::npos);
  // The push case takes the number after the last track, 2 here; it has no time, distance or
  // arrays and points at the push file with its three points.
  EXPECT_NE(page.find("\r\n\t\t\t\tcase \"2\":nowxml=\"GPH_" + S +
                      ".xml\";cname=\"All Push LOG Points\";cpoint=\"3\";ctime=\"\";cdis=\"\";nowBounds=Bounds2;"
                      "nowConnectTrack=null;nowPushTrack=null;allPushFlag = 1;break;\r\n"),
            std::string::npos);
  // ConnectTrack lists a track's shake-on stop positions and PushTrack its push positions:
  // position 3 of track 0 is the shake-on row and position 2 of each track a push row, while track
  // 1's first row, though flagged with both, is listed in neither.
  EXPECT_EQ(Between(page, "\t\tvar ConnectTrack0=[", "\t //]]>"),
            "\t\tvar ConnectTrack0=[\r\n\t\t3\r\n\t\t];\r\n\t\tvar ConnectTrack1=[\r\n\t\t];\r\n"
            "\t\tvar PushTrack0=[\r\n\t\t2\r\n\t\t];\r\n\t\tvar PushTrack1=[\r\n\t\t2\r\n\t\t];\r\n");
  // Bounds2 spans only the three push rows, widened by 0.000278: 22.6273 - 0.000278 = 22.627022
  // and 25.034064 + 0.000278 = 25.034342, so track 0's northernmost row (25.034364) lies outside
  // it.
  EXPECT_EQ(Count(page,
                  "Bounds2 = new google.maps.LatLngBounds(new google.maps.LatLng(22.627022,120.301122), "
                  "new google.maps.LatLng(25.034342,121.564846));"),
            1);
  EXPECT_NE(page.find("\r\n\t\t\t\t<option value=\"2\">All Push LOG points</option>\r\n"), std::string::npos);
  EXPECT_NE(page.find("var hasPushPoints = 1;"), std::string::npos);

  // The header line, four point lines and the closing line.
  const auto track0 = krvtest::SplitLines(File("GTK_" + S + "_0.xml"));
  ASSERT_EQ(track0.size(), 6u);
  // The shake-on row carries the stop text: arrival is the previous row's time, and the stop runs
  // from 02:20:40 to 04:20:40 UTC; its own speed and course read 0.
  EXPECT_EQ(track0[3],
            "\t\t<param lat=\"25.0341640\" lng=\"121.5646680\" vv=\"2013-03-25T12:20:40Z+08:00&lt;br&gt;Speed: 0 km/hr"
            "&lt;br&gt;Altitude: 12 m&lt;br&gt;Course: 0 deg.&lt;br&gt;Arrived on:&lt;br&gt;2013-03-25T10:20:40Z+08:00"
            "&lt;br&gt;Stopped for:&lt;br&gt;0 days 2 hr 0 min 0 sec.&lt;br&gt;\"/>");
  // A moving row's speed and course come from the previous row over the 10 seconds between them,
  // so the expected text is built with the same geodesy helpers and number formatting.
  std::string moving =
      "\t\t<param lat=\"25.0343640\" lng=\"121.5647680\" vv=\"2013-03-25T12:20:50Z+08:00&lt;br&gt;Speed: ";
  AppendFixed(moving, SpeedKmh(25.034164, 121.564668, 25.034364, 121.564768, 10), 2);
  moving += " km/hr&lt;br&gt;Altitude: 13 m&lt;br&gt;Course: ";
  AppendInt(moving, BearingDeg(25.034164, 121.564668, 25.034364, 121.564768));
  moving += " deg.&lt;br&gt;\"/>";
  EXPECT_EQ(track0[4], moving);
  const auto track1 = krvtest::SplitLines(File("GTK_" + S + "_1.xml"));
  ASSERT_EQ(track1.size(), 4u);
  // Track 1's first row also gets a stop text, measured from the last row of track 0: 2013-03-25
  // to 2014-04-29 is 400 days.
  EXPECT_NE(track1[1].find("Course: 0 deg.&lt;br&gt;Arrived on:&lt;br&gt;2013-03-25T12:20:50Z+08:00&lt;br&gt;"
                           "Stopped for:&lt;br&gt;400 days 0 hr 0 min 0 sec.&lt;br&gt;\"/>"),
            std::string::npos);

  const auto push = krvtest::SplitLines(File("GPH_" + S + ".xml"));
  ASSERT_EQ(push.size(), 5u);
  // The header, three push rows and the closing line; each push row reads speed 0, even the one
  // inside a moving track.
  for (size_t i = 1; i <= 3; ++i) EXPECT_NE(push[i].find("Speed: 0 km/hr"), std::string::npos) << push[i];
  EXPECT_NE(push[2].find("vv=\"2014-04-29T12:20:50Z+08:00&lt;br&gt;Speed: 0 km/hr&lt;br&gt;Altitude: 5 m&lt;br&gt;"
                         "Course: 0 deg.&lt;br&gt;\"/>"),
            std::string::npos);
}

// Two rows 0.01 degrees of latitude and 10 s apart: the distance is shown in miles, and the
// altitude of 10 m reads 32.81 ft.
TEST_F(MapPageWriterTest, ImperialUnitsUseMilesAndFeet) {
  g_bImperial = true;
  ASSERT_EQ(
      Convert({Rec(2013, 3, 25, 2, 20, 30, 25.0, 121.5, 10, kNew), Rec(2013, 3, 25, 2, 20, 40, 25.01, 121.5, 10)}),
      CONV_OK);
  const std::string page = File("GM_" + S + ".html");
  std::string cdis = "cdis=\"";
  AppendFixed(cdis, DistanceKm(25.0, 121.5, 25.01, 121.5) / kKmPerMile, 2);
  EXPECT_NE(page.find(cdis + "mile\";"), std::string::npos) << cdis;
  const auto data = krvtest::SplitLines(File("GTK_" + S + "_0.xml"));
  ASSERT_EQ(data.size(), 4u);
  EXPECT_NE(data[1].find("Speed: 0 mile/hr&lt;br&gt;Altitude: 32.81 ft&lt;br&gt;"), std::string::npos);
  std::string speed = "Speed: ";
  AppendFixed(speed, SpeedKmh(25.0, 121.5, 25.01, 121.5, 10) / kKmPerMile, 2);
  EXPECT_NE(data[2].find(speed + " mile/hr&lt;br&gt;Altitude: 32.81 ft&lt;br&gt;Course: 0 deg."), std::string::npos);
}

// Virtual Earth uses the VE, VTK and VPH names and an .htm page; the page has no bounds, and each
// case sets nowid to its own number instead.
TEST_F(MapPageWriterTest, VirtualEarthPageHasNoBoundsAndUsesItsOwnNames) {
  ASSERT_EQ(Convert(StopsLog(), FMT_VIRTUAL_EARTH), CONV_OK);
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "V"),
            (std::vector<std::string>{"VE_" + S + ".htm", "VE_" + S + ".zip", "VPH_" + S + ".xml",
                                      "VPH_" + S + ".xml.js", "VTK_" + S + "_0.xml", "VTK_" + S + "_0.xml.js",
                                      "VTK_" + S + "_1.xml", "VTK_" + S + "_1.xml.js"}));
  const std::string page = File("VE_" + S + ".htm");
  EXPECT_EQ(Count(page, "Bounds"), 0);
  EXPECT_EQ(Count(page, "google"), 0);
  EXPECT_NE(page.find("km\";nowid ='1';nowConnectTrack=ConnectTrack1;nowPushTrack=PushTrack1;allPushFlag = 0;"
                      "break;"),
            std::string::npos);
  EXPECT_NE(page.find("case \"2\":nowxml=\"VPH_" + S +
                      ".xml\";cname=\"All Push LOG Points\";cpoint=\"3\";ctime=\"\";"
                      "cdis=\"\";nowid ='2';nowConnectTrack=null;nowPushTrack=null;allPushFlag = 1;break;"),
            std::string::npos);
  // The stop texts are the same as in the Google Maps files.
  EXPECT_NE(File("VTK_" + S + "_1.xml").find("400 days 0 hr 0 min 0 sec."), std::string::npos);
  EXPECT_EQ(Count(File("VPH_" + S + ".xml"), "<param "), 3);
}

// The page holds no points: beside each data file lies its script twin, the file's bytes
// unchanged between the twin's head and tail, and the archive holds both.
TEST_F(MapPageWriterTest, DataFilesAreWellFormedWithScriptTwinsAndZippedWithThePage) {
  ASSERT_EQ(Convert(StopsLog()), CONV_OK);
  const std::string page = File("GM_" + S + ".html");
  // Point data lives only in the data files, never inline in the page.
  EXPECT_EQ(Count(page, "<param "), 0);
  EXPECT_EQ(Count(page, "<script type=\"application/xml\""), 0);
  const std::vector<std::string> data = {"GTK_" + S + "_0.xml", "GTK_" + S + "_1.xml", "GPH_" + S + ".xml"};
  std::string entries = "GM_" + S + ".html\n";
  for (const std::string& name : data) {
    // xmllint --noout prints nothing and exits 0 only for well-formed XML.
    const krvtest::ToolResult lint = krvtest::RunTool({"xmllint", "--noout", (tmp / name).string()});
    EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.err;
    // The twin wraps the data file's exact text in a function comment passed to DataFileText,
    // under the data file's own name.
    EXPECT_EQ(File(name + ".js"), "DataFileText(\"" + name + "\", function(){/*" + File(name) + "*/});\n") << name;
    // The expected archive order: the page first, then each data file followed by its twin.
    entries += name + "\n" + name + ".js\n";
  }
  // unzip -Z1 lists one entry name per line; -tq below tests every entry's CRC.
  const krvtest::ToolResult list = krvtest::RunTool({"unzip", "-Z1", (tmp / ("GM_" + S + ".zip")).string()});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, entries);
  const krvtest::ToolResult check = krvtest::RunTool({"unzip", "-tq", (tmp / ("GM_" + S + ".zip")).string()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// The page goes into the archive while it is written: every entry holds its file's bytes.
TEST_F(MapPageWriterTest, ArchiveEntriesHoldTheFilesAsWritten) {
  ASSERT_EQ(Convert(StopsLog()), CONV_OK);
  for (const std::string& name :
       {"GM_" + S + ".html", "GTK_" + S + "_0.xml", "GTK_" + S + "_1.xml", "GPH_" + S + ".xml",
        "GTK_" + S + "_0.xml.js", "GTK_" + S + "_1.xml.js", "GPH_" + S + ".xml.js"}) {
    // unzip -p writes the entry's bytes to stdout, which are then compared with the file on disk.
    const krvtest::ToolResult entry = krvtest::RunTool({"unzip", "-p", (tmp / ("GM_" + S + ".zip")).string(), name});
    ASSERT_EQ(entry.exitCode, 0) << name << ": " << entry.err;
    EXPECT_EQ(entry.out, File(name)) << name;
  }
}

// Two tracks and no push flags, so there is no push file, push case or Bounds2.
TEST_F(MapPageWriterTest, WithoutPushPointsThereIsNoPushEntryAnywhere) {
  ASSERT_EQ(Convert({Rec(2013, 3, 25, 2, 20, 30, 25.0, 121.5, 10, kNew), Rec(2013, 3, 25, 2, 20, 40, 25.01, 121.5, 10),
                     Rec(2013, 3, 25, 3, 0, 0, 25.2, 121.6, 10, kNew)}),
            CONV_OK);
  EXPECT_EQ(krvtest::ListFiles(tmp.path(), "G"),
            (std::vector<std::string>{"GM_" + S + ".html", "GM_" + S + ".zip", "GTK_" + S + "_0.xml",
                                      "GTK_" + S + "_0.xml.js", "GTK_" + S + "_1.xml", "GTK_" + S + "_1.xml.js"}));
  const std::string page = File("GM_" + S + ".html");
  for (const char* absent : {"All Push LOG", "GPH_", "Bounds2", "case \"2\""})
    EXPECT_EQ(Count(page, absent), 0) << absent;
  const krvtest::ToolResult list = krvtest::RunTool({"unzip", "-Z1", (tmp / ("GM_" + S + ".zip")).string()});
  // The archive holds the page, two data files and their twins, in that order.
  EXPECT_EQ(list.out, "GM_" + S + ".html\nGTK_" + S + "_0.xml\nGTK_" + S + "_0.xml.js\nGTK_" + S + "_1.xml\nGTK_" + S +
                          "_1.xml.js\n");
}

// One blocked-file case: a test name and the output file to block.
struct BlockedCase {
  const char* what;
  std::string blocked;  // a folder made under this name so the file cannot be created
};

// gtest calls this to print a parameter in failure messages, showing only its short name.
void PrintTo(const BlockedCase& c, std::ostream* os) {
  *os << c.what;
}

class MapPageBlocked : public MapPageWriterTest, public ::testing::WithParamInterface<BlockedCase> {};

// The package is one set: a file of it that cannot be made leaves none of the others, whole or not.
TEST_P(MapPageBlocked, AFileThatCannotBeCreatedFailsAndLeavesNoFileOfThePackage) {
  const BlockedCase& c = GetParam();
  // A folder under the file's name makes opening that file for writing fail.
  std::filesystem::create_directory(tmp / c.blocked);
  ASSERT_EQ(Convert(StopsLog()), CONV_ERR_OPEN_TARGET);
  // Only the blocking folder and the input LOG may remain, sorted like the listing they are
  // compared with.
  std::vector<std::string> left = {c.blocked, "in.TES"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), left);
}

// The cases block the page, a later track file, the push file, two twins and the archive, so the
// failure hits at different points of the write; the last argument names each test by `what`.
INSTANTIATE_TEST_SUITE_P(Files, MapPageBlocked,
                         ::testing::Values(BlockedCase{"page", "GM_" + S + ".html"},
                                           BlockedCase{"second_track_file", "GTK_" + S + "_1.xml"},
                                           BlockedCase{"push_file", "GPH_" + S + ".xml"},
                                           BlockedCase{"first_twin", "GTK_" + S + "_0.xml.js"},
                                           BlockedCase{"push_twin", "GPH_" + S + ".xml.js"},
                                           BlockedCase{"archive", "GM_" + S + ".zip"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MapPageWriterTest, MissingOutputFolderWritesNothing) {
  // The folder does not exist; the conversion must fail without creating it.
  g_strOutputDir = (tmp / "gone").string() + "/";
  ASSERT_EQ(Convert(StopsLog()), CONV_ERR_OPEN_TARGET);
  EXPECT_FALSE(std::filesystem::exists(tmp / "gone"));
}

}  // namespace

// The output list finds a page's files by the names the writer gave them: what the page names
// is every data file and the push file of its package, and a delete takes the package whole.
TEST_F(MapPageWriterTest, WhatAPageNamesIsWhatItsWriterWrote) {
  // Both page types run in the same folder; each pass deletes its package, so the G and V listings
  // never see the other's files.
  for (const bool gm : {true, false}) {
    SCOPED_TRACE(gm);
    ASSERT_EQ(Convert(StopsLog(), gm ? FMT_GOOGLE_MAPS : FMT_VIRTUAL_EARTH), CONV_OK);
    // TrackPageName builds the page name from type and stamp, and TrackPageStamp recovers the
    // stamp from it.
    const std::string page = TrackPageName(gm, S);
    EXPECT_EQ(page, gm ? "GM_" + S + ".html" : "VE_" + S + ".htm");
    EXPECT_EQ(TrackPageStamp(page), S);
    // The names read back from the page come in order: the track data files by number, then the
    // push file.
    const std::vector<std::string> named = TrackPageNamedFiles(gm, S, outDir() + page);
    EXPECT_EQ(named, (std::vector<std::string>{TrackPageDataName(gm, S, 0), TrackPageDataName(gm, S, 1),
                                               TrackPagePushName(gm, S)}));
    for (const std::string& name : named) EXPECT_TRUE(std::filesystem::exists(tmp / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(tmp / PageArchiveName(page)));

    const std::string prefix = gm ? "G" : "V";
    EXPECT_EQ(krvtest::ListFiles(tmp.path(), prefix).size(), 8u);  // page, archive, 3 files, 3 twins
    // DeleteTrackPage removes the whole package, archive and twins included.
    DeleteTrackPage(gm, outDir(), page);
    EXPECT_TRUE(krvtest::ListFiles(tmp.path(), prefix).empty());
  }
}
