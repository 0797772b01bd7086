// The photo-track map page package (PTGM_): the section reader, the files and their archive
// order, the count file, which photos take part under the time filter, and what failures leave.
#include <gtest/gtest.h>

#include <filesystem>

#include "geotag/PhotoTrackFixture.h"
#include "mapwriter/DataTwin.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;
using krvtest::RunTool;

// Record flags as in the KMZ tests: kNew starts the track and kPush marks a pushed row.
constexpr uint16_t kNew = 1, kPush = 2;

// Ten points a minute apart going north, pushes at the 5th and 9th.
std::vector<TesRecord> TenPoints() {
  std::vector<TesRecord> r;
  // Rows run from 10:20:30 at latitude 25.000 to 10:29:30 at 25.009, altitudes 10 to 19.
  for (int i = 0; i < 10; ++i)
    r.push_back(Rec(2013, 3, 25, 10, 20 + i, 30, 25.0 + i * 0.001, 121.5, 10 + i,
                    i == 0               ? kNew
                    : (i == 4 || i == 8) ? kPush
                                         : 0));
  return r;
}

class PhotoTrackPackageTest : public krvtest::PhotoTrackTest {
 protected:
  // With kmz off, MakePhotoTrackMap writes the map page package (PTGM_) instead of the KMZ.
  void SetUp() override {
    PhotoTrackTest::SetUp();
    request.kmz = false;
  }
};

TEST_F(PhotoTrackPackageTest, ReadTefTrackRowsChecksTheFileBeforeItSizesAnything) {
  Section(TenPoints());
  // workDir ends with a separator, so the section's file name is appended directly.
  const std::string path = request.workDir + request.section.fileName;
  {
    // The guard releases g_photoTrackRows at the end of the block, as the capacity check after it
    // confirms.
    PhotoTrackRowsRelease release;
    EXPECT_EQ(ReadTefTrackRows(path, 10), TEF_READ_OK);
    ASSERT_EQ(g_photoTrackRows.size(), 10u);
    EXPECT_TRUE(g_photoTrackRows[0].newTrack);
    EXPECT_TRUE(g_photoTrackRows[4].push);
    // Latitude and longitude with seven decimals, altitude, then two-digit year, month, day, hour,
    // minute and second, then three zero fields.
    EXPECT_EQ(g_photoTrackRows[9].Text(), "25.0090000,121.5000000,19,13,03,25,10,29,30,0,0,0");
  }
  EXPECT_EQ(g_photoTrackRows.capacity(), 0u) << "released";
  // A count past the file must fail on the records without first reserving room for that many, so
  // capacity stays within the ten real rows.
  const struct {
    const char* what;
    std::string file;
    int count;
    int result;
  } kCases[] = {
      {"missing file", request.workDir + "none.tef", 10, TEF_READ_OPEN_FAILED},
      {"count beyond the file", path, 0x3fffffff, TEF_READ_RECORD_FAILED},
      {"one record more than stored", path, 11, TEF_READ_RECORD_FAILED},
  };
  for (const auto& c : kCases) {
    PhotoTrackRowsRelease release;
    EXPECT_EQ(ReadTefTrackRows(c.file, c.count), c.result) << c.what;
    EXPECT_LE(g_photoTrackRows.capacity(), 10u) << c.what;
  }
  // A 100-byte file of zeros fails at the header.
  krvtest::WriteFile(tmp / "work" / "short.tef", std::string(100, '\0'));
  EXPECT_EQ(ReadTefTrackRows(request.workDir + "short.tef", 1), TEF_READ_HEADER_FAILED);
  // This call has no release guard, so the rows are cleared by hand.
  g_photoTrackRows.clear();
}

TEST_F(PhotoTrackPackageTest, PackageHoldsPageDataCountAndCopiesInOrder) {
  // A push count of 2, so both flagged rows reach the push list.
  Section(TenPoints(), 2);
  request.photos = {Photo("a.jpg", "2013:03:25 10:21:00"), Photo("b.jpg", "")};
  request.urls = {Url("http://h/p.jpg?a=1&b=2", PhotoItemKind::UrlPicture, 0)};
  request.red = 255;
  request.green = 8;
  request.blue = 0;
  request.lineWidth = 3;
  std::vector<std::string> shown;
  const PhotoOutputOutcome out = MakePhotoTrackMap(request, [&](const std::string& s) { shown.push_back(s); });
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.refreshPattern, "P*.html");
  EXPECT_EQ(shown, (std::vector<std::string>{"", "Converting Photo-Track Google Maps(HTML), please wait."}));
  const std::string stem = "PTGM_20130325102030";
  // The .txt count file sits beside the archive but is not packed; photo copies are numbered by
  // their place in the package.
  EXPECT_EQ(Work(),
            (std::vector<std::string>{"20130325_102030.tef", stem + ".html", stem + ".txt", stem + ".xml",
                                      stem + ".xml.js", stem + ".zip", stem + "_Photo0.jpg", stem + "_Photo1.jpg"}));
  EXPECT_EQ(Entries(stem + ".zip"),
            stem + ".html\n" + stem + ".xml\n" + stem + ".xml.js\n" + stem + "_Photo0.jpg\n" + stem + "_Photo1.jpg\n");
  // The count is the number of photo copies made; the link is not counted.
  EXPECT_EQ(ReadFile(tmp / "work" / (stem + ".txt")), "2");
  EXPECT_EQ(ReadFile(tmp / "work" / (stem + "_Photo1.jpg")), "JPEG b.jpg");

  const fs::path data = tmp / "work" / (stem + ".xml");
  const auto lint = RunTool({"xmllint", "--noout", data.string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  const std::string xml = ReadFile(data);
  EXPECT_EQ(krvtest::SplitLines(xml, "\n")[2].substr(0, 44), "<param lat=\"25.000000\" lng=\"121.500000\" vv=\"");
  // 540 s is 10:20:30 to 10:29:30, and 1000.08 m is nine 111.12 m steps.
  EXPECT_NE(xml.find("<tttj ESTime=\"540\" ESJourney=\"1000.08\"/>\n<photolink"), std::string::npos) << xml;
  // 10:21:00 UTC in Unix seconds, 30 after the 1364206830 of 10:20:30.
  EXPECT_NE(xml.find("PhTime=\"1364206860\"\n"), std::string::npos);
  EXPECT_NE(xml.find("img=\"" + stem + "_Photo0.jpg\"\nhtml=''\nimglinker=\"" + stem + "_Photo0.jpg\"\n"),
            std::string::npos);
  EXPECT_NE(xml.find("imgw=\"240\"\nimgh=\"320\"\nURL=\"0\"\nPhTime=\"0\"\n"), std::string::npos)
      << "a photo without a time under the filter off";
  // The link's & is escaped as &amp; inside the attribute.
  EXPECT_NE(xml.find("img=\"http://h/p.jpg?a=1&amp;b=2\"\n"), std::string::npos);

  const std::string page = ReadFile(tmp / "work" / (stem + ".html"));
  // The pushes on the 5th and 9th rows, counted from 1.
  EXPECT_NE(page.find("var nowPushTrack=[5,9];"), std::string::npos);
  // Red 255, green 8 and blue 0 written as #rrggbb.
  EXPECT_NE(page.find("var LineColor = \"#ff0800\";"), std::string::npos);
  EXPECT_NE(page.find("var LineWidth = 3;"), std::string::npos);
  // The centre here is the first row's position, not the middle of the bounds.
  EXPECT_NE(page.find("var MapCentre = [25.000000, 121.500000];"), std::string::npos);
  // Each edge moves out by 0.0002778 degrees: 25.000 - 0.0002778 = 24.9997222 and 25.009 +
  // 0.0002778 = 25.0092778, likewise for the longitude 121.5.
  EXPECT_NE(page.find("var MapBounds = [24.9997222, 121.4997222, 25.0092778, 121.5002778];"), std::string::npos);
  EXPECT_NE(page.find("var PhotoTimeFilter=0;"), std::string::npos);
  // The page holds no points; its data file's script twin holds the file as written.
  EXPECT_EQ(page.find("<param "), std::string::npos);
  EXPECT_EQ(ReadFile(tmp / "work" / "PTGM_20130325102030.xml.js"),
            DataTwinText("PTGM_20130325102030.xml", ReadFile(tmp / "work" / "PTGM_20130325102030.xml")));
}

TEST_F(PhotoTrackPackageTest, BoundsOfATrackAcross180RunEastOverTheMeridian) {
  std::vector<TesRecord> r;
  // The track steps east from 179.998 over 180 to -179.998.
  const double lons[] = {179.998, 179.999, -179.999, -179.998};
  for (int i = 0; i < 4; ++i) r.push_back(Rec(2013, 3, 25, 10, 20 + i, 30, 25.0, lons[i], 10, i == 0 ? kNew : 0));
  Section(r);
  const PhotoOutputOutcome out = MakePhotoTrackMap(request, [](const std::string&) {});
  ASSERT_TRUE(out.ok) << out.message;
  const std::string page = ReadFile(tmp / "work" / "PTGM_20130325102030.html");
  // West edge 179.998 less the margin, east edge -179.998 plus it: the short way over 180 degrees.
  EXPECT_NE(page.find("var MapBounds = [24.9997222, 179.9977222, 25.0002778, -179.9977222];"), std::string::npos)
      << page.substr(page.find("var MapBounds"), 80);
}

// With the middle photo gone, c.jpg becomes _Photo1, so copy numbers stay contiguous and the count
// is 2, not 3.
TEST_F(PhotoTrackPackageTest, APhotoGoneSinceLoadingIsLeftOutAndTheCountNamesOnlyCopiesMade) {
  Section(TenPoints());
  request.photos = {Photo("a.jpg", ""), Photo("gone.jpg", ""), Photo("c.jpg", "")};
  fs::remove(tmp / "photos" / "gone.jpg");
  const PhotoOutputOutcome out = MakePhotoTrackMap(request, {});
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.leftOut, std::vector<std::string>{(tmp / "photos" / "gone.jpg").string()});
  const std::string stem = "PTGM_20130325102030";
  EXPECT_EQ(Work(),
            (std::vector<std::string>{"20130325_102030.tef", stem + ".html", stem + ".txt", stem + ".xml",
                                      stem + ".xml.js", stem + ".zip", stem + "_Photo0.jpg", stem + "_Photo1.jpg"}));
  EXPECT_EQ(ReadFile(tmp / "work" / (stem + ".txt")), "2");
  EXPECT_EQ(ReadFile(tmp / "work" / (stem + "_Photo1.jpg")), "JPEG c.jpg");
  EXPECT_EQ(Entries(stem + ".zip"),
            stem + ".html\n" + stem + ".xml\n" + stem + ".xml.js\n" + stem + "_Photo0.jpg\n" + stem + "_Photo1.jpg\n");
  const std::string xml = ReadFile(tmp / "work" / (stem + ".xml"));
  EXPECT_NE(xml.find("img=\"" + stem + "_Photo1.jpg\""), std::string::npos);
  EXPECT_EQ(xml.find("_Photo2"), std::string::npos);
}

TEST_F(PhotoTrackPackageTest, PushListStopsAtTheSectionsPushCount) {
  // A push count of 1 cuts the list to the first push, though two rows carry the flag.
  Section(TenPoints(), 1);
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  EXPECT_NE(ReadFile(tmp / "work" / "PTGM_20130325102030.html").find("var nowPushTrack=[5];"), std::string::npos);
}

TEST_F(PhotoTrackPackageTest, TimeFilterKeepsPhotosWithinTheSectionBothEndsIncluded) {
  Section(TenPoints());
  const int32_t start = 1364206830, end = 1364207370;  // 10:20:30 and 10:29:30
  // Sets the section's time span to these two ends.
  Span(start, end);
  const struct {
    const char* time;
    bool placed;
    bool inFiltered, inUnfiltered;
  } kCases[] = {
      {"", true, false, true},
      {"2013:03:25 10:20:29", true, false, true},
      {"2013:03:25 10:20:30", true, true, true},
      {"2013:03:25 10:29:30", true, true, true},
      {"2013:03:25 10:29:31", true, false, true},
      {"2013:03:25", true, false, true},
      {"2013:03:25 10:25:00", false, false, false},
  };
  // Under the filter only a full date and time inside the span, ends included, is kept; without it
  // every placed photo in these cases is kept; the unplaced one is dropped either way, and order
  // follows the request.
  for (bool filter : {true, false}) {
    request.photoTimeFilter = filter;
    request.photos.clear();
    for (const auto& c : kCases) {
      request.photos.push_back(Photo("p.jpg", c.time));
      request.photos.back().placed = c.placed;
      request.photos.back().description = c.time;
    }
    const std::vector<const PhotoItem*> taken = PhotoTrackPhotos(request);
    std::vector<std::string> got, want;
    // Photos are compared by time text, since all share one file name.
    for (const PhotoItem* p : taken) got.push_back(p->timeText);
    for (const auto& c : kCases)
      if (filter ? c.inFiltered : c.inUnfiltered) want.push_back(c.time);
    EXPECT_EQ(got, want) << (filter ? "filter on" : "filter off");
  }
}

// With no photos and no links, the count file says 0, there is no photolink and the archive holds
// only the three page files.
TEST_F(PhotoTrackPackageTest, EmptyListsGiveATrackOnlyPackageWithCountZero) {
  Section(TenPoints());
  ASSERT_TRUE(MakePhotoTrackMap(request, {}).ok);
  EXPECT_EQ(ReadFile(tmp / "work" / "PTGM_20130325102030.txt"), "0");
  EXPECT_EQ(ReadFile(tmp / "work" / "PTGM_20130325102030.xml").find("<photolink"), std::string::npos);
  EXPECT_EQ(Entries("PTGM_20130325102030.zip"),
            "PTGM_20130325102030.html\nPTGM_20130325102030.xml\nPTGM_20130325102030.xml.js\n");
}

TEST_F(PhotoTrackPackageTest, FailuresAreReportedAndLeaveNoHalfPackage) {
  // An unreadable section.
  request.section.fileName = "missing.tef";
  request.section.pointCount = 5;
  PhotoOutputOutcome out = MakePhotoTrackMap(request, {});
  EXPECT_EQ(out.message, "Decode Log file (*.tef) failed!");
  EXPECT_EQ(out.caption, "Error");
  EXPECT_TRUE(g_photoTrackRows.empty());

  // The page cannot be written (its name is taken by a folder): no file of the package is made.
  Section(TenPoints());
  fs::create_directory(tmp / "work" / "PTGM_20130325102030.html");
  out = MakePhotoTrackMap(request, {});
  EXPECT_EQ(out.message, "Convert Photo-Track HTM failed!\n\n" + (tmp / "work" / "PTGM_20130325102030.html").string() +
                             "\nis not a regular file: it is not replaced.");
  // The caption differs in case from the decode failure's "Error".
  EXPECT_EQ(out.caption, "ERROR");
  // Only the section file and the folder exist: none of the package's other files are left.
  EXPECT_EQ(Work(), (std::vector<std::string>{"20130325_102030.tef", "PTGM_20130325102030.html"}));
  EXPECT_TRUE(g_photoTrackRows.empty()) << "rows released on every path";
}

}  // namespace
