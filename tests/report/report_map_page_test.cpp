// The report's map page: REPGM_ page and data written for a section, or a photo-track page of the
// same section reused with the photo copies that really exist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextGeo.h"
#include "mapwriter/DataTwin.h"
#include "report/ReportCharts.h"
#include "report/ReportHtml.h"
#include "report/ReportMapPage.h"
#include "report/ReportTrack.h"
#include "sections/TrackSection.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

ReportPoint At(double lat, double lon, int second, bool push = false, double km = 0) {
  ReportPoint p;
  p.latitude = lat;
  p.longitude = lon;
  p.altitude = 12;
  p.local = {13, 3, 25, 10, 20, second};
  p.push = push;
  p.distanceKm = km;
  return p;
}

class ReportMapPageTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_strWorkDir = outDir();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_strGoogleMapsScriptUrl = "http://127.0.0.1/maps/api/js";
  }
  std::string File(const std::string& name) { return krvtest::ReadFile(tmp / name); }
  // The map page as the report window makes it: the request from the settings, the write, and
  // where its files went kept.
  ReportMapResult WriteMap() {
    ReportMapFiles files;
    const ReportMapResult result = WriteTrackMapPage(track, ReportMapRequestFromSettings(), inputs, options, files);
    KeepReportMapFiles(result, files);
    return result;
  }
  ReportTrack track;
  ReportInputs inputs;
  ReportOptions options;
};

TEST_F(ReportMapPageTest, OnePointSectionWritesItsPageAndData) {
  track.points = {At(25.033, 121.5654, 30)};
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  EXPECT_EQ(options.mapPageName, "REPGM_20130325102030.html");
  EXPECT_EQ(options.mapDataName, "REPGM_20130325102030.xml");
  EXPECT_EQ(g_strReportMapPagePath, outDir() + "REPGM_20130325102030.html");
  EXPECT_EQ(g_strReportMapDataPath, outDir() + "REPGM_20130325102030.xml");
  EXPECT_FALSE(inputs.fromGeotagging);  // looked for a photo-track page, found none
  EXPECT_FALSE(g_bReportFromGeotagging);
  const std::string data = File("REPGM_20130325102030.xml");
  EXPECT_NE(data.find("<param lat=\"25.033000\" lng=\"121.565400\" vv="), std::string::npos) << data;
  EXPECT_NE(data.find("<tttj ESTime=\"0\" ESJourney=\"0.00\"/>\n</params>\n"), std::string::npos) << data;
  const std::string page = File("REPGM_20130325102030.html");
  EXPECT_NE(page.find("var MapBounds = [25.0327222, 121.5651222, 25.0332778, 121.5656778];"), std::string::npos);
  EXPECT_NE(page.find("var MapCentre = [25.033000, 121.565400];"), std::string::npos);
  EXPECT_NE(page.find("var nowPushTrack=[];"), std::string::npos);
  EXPECT_DOUBLE_EQ(options.movingAverageSpeedKmh, 0.0);
  // The points are not in the page but in the data file and its script twin.
  EXPECT_EQ(page.find("<param "), std::string::npos);
  EXPECT_EQ(File("REPGM_20130325102030.xml.js"), DataTwinText("REPGM_20130325102030.xml", data));
}

// A report file of an earlier report that its user made read-only is never replaced: the page,
// a chart picture, and each file of the map page's set (the data file, its twin, the page), which
// all stay as they were when one of them is locked. No temporary file is left.
TEST_F(ReportMapPageTest, AnEarlierReportFileItsUserMayNotWriteIsNeverReplaced) {
  LoadGeoTexts(kLangEn);
  fs::permissions(tmp.path(), fs::perms::all);
  const uint32_t px[] = {0xff112233, 0xff445566, 0xff778899, 0xffaabbcc, 0xffddeeff, 0xff010203};
  const std::string stamp = "REPGM_20130325102030";
  const std::vector<std::string> mapSet = {stamp + ".html", stamp + ".xml", stamp + ".xml.js"};
  enum Kind { Page, Chart, MapPage };
  const struct {
    Kind kind;
    std::string locked;
  } kCases[] = {{Page, "REPORT20130325102030.html"},
                {Chart, "REP_CHART_1.bmp"},
                {MapPage, mapSet[0]},
                {MapPage, mapSet[1]},
                {MapPage, mapSet[2]}};
  // 0 when the file (or set) was written, 1 when refused.
  const auto write = [&](Kind kind, const std::string& name, int second) {
    switch (kind) {
      case Page: {
        ReportOptions o;
        o.totalSeconds = second;
        return WriteHtmlReport((tmp / name).string(), o, 3, "K", "x") == ReportPageResult::Ok ? 0 : 1;
      }
      case Chart: {
        const uint32_t shifted[] = {px[0] + static_cast<uint32_t>(second), px[1], px[2], px[3], px[4], px[5]};
        return WriteDibFile((tmp / name).string(), 3, 2, shifted, 3) ? 0 : 1;
      }
      case MapPage:
        track.points = {At(25.033, 121.5654, 30), At(25.034 + second * 1e-4, 121.5655, 31)};
        return WriteMap() == ReportMapResult::Written ? 0 : 1;
    }
    return 2;
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.locked);
    for (const std::string& name : krvtest::ListFiles(tmp.path())) fs::remove(tmp / name);
    ASSERT_EQ(write(c.kind, c.locked, 1), 0);
    const krvtest::FolderContents before = krvtest::ReadFolder(tmp.path());
    for (const auto& [name, bytes] : before) {
      const fs::path file = tmp / name;
      ASSERT_EQ(chmod(file.c_str(), name == c.locked ? 0444 : 0644), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
      }
    }
    EXPECT_EQ(krvtest::RunAsOtherUser([&] { return write(c.kind, c.locked, 2); }), 1);
    EXPECT_EQ(krvtest::ReadFolder(tmp.path()), before);
  }
}

TEST_F(ReportMapPageTest, PushPointsUnitsAndAverage) {
  // More push flags than the section's push count said: the list grows with the rows.
  inputs.pushCount = 1;
  for (int i = 0; i < 6; ++i) track.points.push_back(At(25.0 + 0.0009 * i, 121.5, 10 * i, i == 0 || i == 4 || i == 5));
  g_bImperial = true;
  options.distanceKm = 0.5;
  options.movingSeconds = 50;
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  EXPECT_NE(File("REPGM_20130325102000.html").find("var nowPushTrack=[1,5,6];"), std::string::npos);
  const std::string data = File("REPGM_20130325102000.xml");
  EXPECT_NE(data.find("Altitude: 39.37 ft"), std::string::npos);
  EXPECT_NE(data.find("<tttj ESTime=\"50\" ESJourney=\""), std::string::npos);
  EXPECT_DOUBLE_EQ(options.movingAverageSpeedKmh, 36.0);
}

TEST_F(ReportMapPageTest, PhotoTrackPageOfTheSectionIsReused) {
  track.points = {At(25.0, 121.5, 30), At(25.001, 121.5, 40)};
  krvtest::WriteFile(tmp / "PTGM_20130325102030.html", "page");
  for (int k = 0; k < 3; ++k) krvtest::WriteFile(tmp / Format("PTGM_20130325102030_Photo%d.jpg", k), "jpg");
  const struct {
    const char* countFile;  // nullptr: no file
    int32_t photos;
  } cases[] = {{"3", 3}, {"12", 3}, {"2", 2}, {"0", 0}, {"12x", 0}, {"", 0}, {nullptr, 0}, {"2\r\nmore", 2}, {"-1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.countFile ? c.countFile : "(none)");
    fs::remove(tmp / "PTGM_20130325102030.txt");
    if (c.countFile) krvtest::WriteFile(tmp / "PTGM_20130325102030.txt", c.countFile);
    inputs.fromGeotagging = true;
    options = ReportOptions();
    ASSERT_EQ(WriteMap(), ReportMapResult::Reused);
    EXPECT_EQ(options.photoCount, c.photos);
    EXPECT_EQ(options.mapPageName, "PTGM_20130325102030.html");
    EXPECT_EQ(options.mapDataName, "PTGM_20130325102030.xml");
    EXPECT_EQ(g_strReportPhotoPrefix, "PTGM_20130325102030_Photo");
    EXPECT_TRUE(inputs.fromGeotagging);
  }
  EXPECT_EQ(File("PTGM_20130325102030.html"), "page");
  EXPECT_TRUE(krvtest::ListFiles(tmp.path(), "REPGM_").empty());
}

TEST_F(ReportMapPageTest, ADataFileThatDoesNotFitKeepsTheEarlierPageAndData) {
  track.points = {At(25.0, 121.5, 30)};
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  const std::string page = File("REPGM_20130325102030.html"), data = File("REPGM_20130325102030.xml");
  const std::string twin = File("REPGM_20130325102030.xml.js");
  for (int i = 1; i < 200; ++i) track.points.push_back(At(25.0 + 1e-4 * i, 121.5, 30));
  // The size of the longer track's data file, written elsewhere.
  fs::create_directories(tmp / "probe");
  g_strWorkDir = (tmp / "probe").string() + "/";
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  const size_t size = krvtest::ReadFile(tmp / "probe" / "REPGM_20130325102030.xml").size();
  fs::remove_all(tmp / "probe");
  g_strWorkDir = outDir();
  // The data file does not fit; then it fits, but its twin (the same bytes and some 60 more) does
  // not: neither replaces the earlier one alone.
  for (const size_t limit : {size - 1, size + 10}) {
    SCOPED_TRACE(limit);
    krvtest::FileSizeLimit full(limit);
    EXPECT_EQ(WriteMap(), ReportMapResult::DataFailed);
  }
  EXPECT_EQ(File("REPGM_20130325102030.xml"), data);
  EXPECT_EQ(File("REPGM_20130325102030.xml.js"), twin);
  EXPECT_EQ(File("REPGM_20130325102030.html"), page);
  EXPECT_EQ(krvtest::ListFiles(tmp.path()).size(), 3u);
}

// The page, its data file and the twin are one set: a page that does not fit keeps the earlier
// three as they were, the data file and twin that did fit included.
TEST_F(ReportMapPageTest, APageThatDoesNotFitKeepsTheEarlierPageAndData) {
  track.points = {At(25.0, 121.5, 30)};
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  const krvtest::FolderContents before = krvtest::ReadFolder(tmp.path());
  ASSERT_EQ(before.size(), 3u);
  track.points.push_back(At(25.001, 121.5, 40));
  // The sizes of the new set, written elsewhere.
  fs::create_directories(tmp / "probe");
  g_strWorkDir = (tmp / "probe").string() + "/";
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  const krvtest::FolderContents sizes = krvtest::ReadFolder(tmp / "probe");
  fs::remove_all(tmp / "probe");
  g_strWorkDir = outDir();
  const size_t twin = sizes.at("REPGM_20130325102030.xml.js").size();
  ASSERT_LT(sizes.at("REPGM_20130325102030.xml").size(), twin);
  ASSERT_LT(twin, sizes.at("REPGM_20130325102030.html").size());
  {
    krvtest::FileSizeLimit full(twin);
    EXPECT_EQ(WriteMap(), ReportMapResult::PageFailed);
  }
  EXPECT_EQ(krvtest::ReadFolder(tmp.path()), before);
}

// The first point and the centre come from the rows' seven-decimal text: 25.0330015 rounds to
// 25.033002, while the stored value x 1e-7 lies just below the half and gave 25.033001.
TEST_F(ReportMapPageTest, FirstPointAndCentreAreTheRowTextRounded) {
  const std::vector<TesRecord> records = {
      krvtest::Rec(2013, 3, 25, 2, 20, 30, 25.0330015, 121.5650025, 0, TES_FLAG_NEW_TRACK),
      krvtest::Rec(2013, 3, 25, 2, 20, 40, 25.0330155, 121.5650135, 0)};
  krvtest::WriteFile(tmp / "s.tef", krvtest::SectionFileBytes(records));
  ReportTrackStats stats;
  ASSERT_EQ(ReadReportTrack(tmp / "s.tef", 2, track, stats), REPORT_TRACK_OK);
  ASSERT_EQ(std::string(track.Row(0).substr(0, 22)), "25.0330015,121.5650025");
  ASSERT_EQ(WriteMap(), ReportMapResult::Written);
  const std::string data = File("REPGM_20130325102030.xml");
  EXPECT_NE(data.find("<param lat=\"25.033002\" lng=\"121.565003\" vv="), std::string::npos) << data;
  EXPECT_NE(data.find("<param lat=\"25.0330155\" lng=\"121.5650135\" "), std::string::npos) << data;
  const std::string page = File("REPGM_20130325102030.html");
  EXPECT_NE(page.find("var MapCentre = [25.033002, 121.565003];"), std::string::npos);
  EXPECT_NE(page.find("var MapBounds = [25.0327237, 121.5647247, 25.0332933, 121.5652913];"), std::string::npos);
}

// A section across 180 degrees: the box runs from its west edge east across the meridian, not
// round the globe.
TEST_F(ReportMapPageTest, BoundsOfASectionAcross180RunEastOverTheMeridian) {
  const struct {
    const char* what;
    std::vector<ReportPoint> points;
    const char* bounds;
  } cases[] = {
      {"eastward",
       {At(10.0, 179.9995, 30), At(10.001, -179.9995, 40)},
       "var MapBounds = [9.9997222, 179.9992222, 10.0012778, -179.9992222];"},
      {"westward and back",
       {At(-10.0, -179.999, 30), At(-10.0, 179.998, 40), At(-10.0, -179.9995, 50)},
       "var MapBounds = [-10.0002778, 179.9977222, -9.9997222, -179.9987222];"},
      {"beside 180, not across",
       {At(0.0, 179.9999, 30), At(0.0, 179.9, 40)},
       "var MapBounds = [-0.0002778, 179.8997222, 0.0002778, 180.0001778];"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    track.points = c.points;
    ASSERT_EQ(WriteMap(), ReportMapResult::Written);
    EXPECT_NE(File(options.mapPageName).find(c.bounds), std::string::npos) << File(options.mapPageName);
  }
}

// The form a worker runs reads everything from its request: the settings, zone and language in
// force meanwhile are something else, and no global changes until the window keeps the files.
TEST_F(ReportMapPageTest, TheRequestFormReadsAndWritesNoGlobal) {
  track.points = {At(25.0, 121.5, 30, true), At(25.001, 121.5, 40)};
  ReportMapRequest q;
  q.workDir = outDir();
  q.zoneSuffix = "+05:30";
  q.addresses.googleMapsScriptUrl = "http://127.0.0.1/asked/js";
  q.addresses.iconBase = "http://127.0.0.1/asked-icons";
  q.look.imperial = true;
  q.look.speed = "AskedSpeed";
  q.look.slow = "AskedSlow";
  // Poison: what a window could have changed meanwhile.
  g_strWorkDir = (tmp / "poison").string() + "/";
  g_strZoneText = "-3";
  g_strZoneSuffix = "-03:00";
  g_bImperial = false;
  g_strGoogleMapsScriptUrl = "http://127.0.0.1/poison/js";
  g_strIconBaseUrl = "http://127.0.0.1/poison-icons";
  LoadGeoTexts(kLangDe);
  LoadMainTexts(kLangDe);
  ReportMapFiles files;
  const ReportMapResult result = WriteTrackMapPage(track, q, inputs, options, files);
  ASSERT_EQ(result, ReportMapResult::Written);
  EXPECT_EQ(files.pagePath, outDir() + "REPGM_20130325102030.html");
  EXPECT_EQ(files.dataPath, outDir() + "REPGM_20130325102030.xml");
  EXPECT_TRUE(files.noPhotoTrackPage);
  EXPECT_FALSE(fs::exists(tmp / "poison"));
  const std::string data = File("REPGM_20130325102030.xml"), page = File("REPGM_20130325102030.html");
  EXPECT_NE(data.find("Z+05:30"), std::string::npos) << data;
  EXPECT_NE(data.find(" ft"), std::string::npos) << data;
  EXPECT_NE(page.find("http://127.0.0.1/asked/js?sensor=false"), std::string::npos);
  EXPECT_NE(page.find("var IconFolder = \"http://127.0.0.1/asked-icons/img/\";"), std::string::npos);
  EXPECT_NE(page.find("var LabelSpeed = \"AskedSpeed\";"), std::string::npos);
  EXPECT_NE(page.find("var LabelSlow = \"AskedSlow\";"), std::string::npos);
  EXPECT_NE(page.find("var SpeedUnit = \" Mile/h\";"), std::string::npos);
  EXPECT_EQ(page.find("poison"), std::string::npos);
  EXPECT_EQ(page.find(g_txtPlayerSlow), std::string::npos);
  EXPECT_EQ(data.find("-03:00"), std::string::npos);
  // Nothing kept yet; the window keeps it once the worker is done.
  EXPECT_EQ(g_strZoneSuffix, "-03:00");
  EXPECT_TRUE(g_strReportMapPagePath.empty());
  EXPECT_TRUE(g_bReportFromGeotagging);
  KeepReportMapFiles(result, files);
  EXPECT_EQ(g_strReportMapPagePath, files.pagePath);
  EXPECT_EQ(g_strReportMapDataPath, files.dataPath);
  EXPECT_FALSE(g_bReportFromGeotagging);
}

TEST_F(ReportMapPageTest, UnwritableWorkFolderIsReported) {
  track.points = {At(25.0, 121.5, 30)};
  g_strWorkDir = (tmp / "gone").string() + "/";
  EXPECT_EQ(WriteMap(), ReportMapResult::DataFailed);
  EXPECT_EQ(options.mapPageName, "REPGM_20130325102030.html");  // chosen before the failure
  track.points.clear();
  EXPECT_EQ(WriteMap(), ReportMapResult::NoPoints);
}

}  // namespace
