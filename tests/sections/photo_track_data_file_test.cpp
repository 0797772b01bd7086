// The photo-track pages' data file: the exact param, tttj and photolink lines in both unit
// systems, the escaping that keeps user text well-formed (checked by xmllint), the display size
// of pictures, the push list and the photo count file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Settings.h"
#include "geotag/PhotoItems.h"
#include "sections/PhotoTrackDataFile.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;
using krvtest::RunTool;

// Builds one track point on 2013-03-25 at 10:minute:second. The year is given as two digits, so 13
// appears as 2013 in the vv text.
TrackRow Row(double lat, double lon, int alt, int second, int minute = 20) {
  TrackRow r;
  r.lat = lat;
  r.lon = lon;
  r.alt = alt;
  r.year = 13;
  r.month = 3;
  r.day = 25;
  r.hour = 10;
  r.minute = minute;
  r.second = second;
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  return krvtest::SplitLines(text, "\n");
}

// Every data-file test relies on the zone suffix this fixture sets.
class DataFileTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The suffix is appended after the Z of each vv time, giving "2013-03-25T10:20:30Z+08:00".
    // PtTime stays 1364206830, the row's calendar seconds with no offset applied.
    g_strZoneSuffix = "+08:00";
  }
};

// The two points are 0.001 degree of latitude and 10 s apart. That is 111.12 m, or 11.112 m/s,
// which reads 40.00 km/hr. In imperial units this becomes 364.57 ft and 24.86 mile/hr, and the 12
// m altitude reads 39.37 ft. The first point has zero speed, time and journey and six decimals;
// the later one has seven decimals and a doubled space before vv.
TEST_F(DataFileTest, ParamLinesTakeTheFirstAndLaterFormsInBothUnits) {
  const struct {
    bool imperial;
    const char* first;
    const char* later;
    const char* totals;
  } kCases[] = {
      {false,
       "<param lat=\"25.000000\" lng=\"121.500000\" vv=\"2013-03-25T10:20:30Z+08:00&lt;br&gt;Speed: 0 "
       "km/hr&lt;br&gt;Altitude: 12 m&lt;br&gt;ESTime: 0 s&lt;br&gt;ESJounery: 0 m&lt;br&gt;PtTime: 1364206830 \"/>",
       "<param lat=\"25.0010000\" lng=\"121.5000000\"  vv=\"2013-03-25T10:20:40Z+08:00&lt;br&gt;Speed: 40.00 "
       "km/hr&lt;br&gt;Altitude: 12 m&lt;br&gt;ESTime: 10 s&lt;br&gt;ESJounery: 111.12 m&lt;br&gt;PtTime: "
       "1364206840 \"/>",
       "<tttj ESTime=\"10\" ESJourney=\"111.12\"/>"},
      {true,
       "<param lat=\"25.000000\" lng=\"121.500000\" vv=\"2013-03-25T10:20:30Z+08:00&lt;br&gt;Speed: 0 "
       "mile/hr&lt;br&gt;Altitude: 39.37 ft&lt;br&gt;ESTime: 0 s&lt;br&gt;ESJounery: 0 ft&lt;br&gt;PtTime: "
       "1364206830 \"/>",
       "<param lat=\"25.0010000\" lng=\"121.5000000\"  vv=\"2013-03-25T10:20:40Z+08:00&lt;br&gt;Speed: 24.86 "
       "mile/hr&lt;br&gt;Altitude: 39.37 ft&lt;br&gt;ESTime: 10 s&lt;br&gt;ESJounery: 364.57 ft&lt;br&gt;PtTime: "
       "1364206840 \"/>",
       "<tttj ESTime=\"10\" ESJourney=\"364.57\"/>"},
  };
  for (const auto& c : kCases) {
    PhotoTrackPageDataFile file(c.imperial);
    file.AddPoint(Row(25.0, 121.5, 12, 30));
    file.AddPoint(Row(25.001, 121.5, 12, 40));
    // AddTotals writes the tttj line from the running time and distance, and Finish closes the
    // params element. The expected lines put tttj after the last param and before "</params>".
    file.AddTotals();
    file.Finish();
    EXPECT_EQ(Lines(file.Text()), (std::vector<std::string>{"<?xml version=\"1.0\" encoding=\"utf-8\" ?>", "<params>",
                                                            c.first, c.later, c.totals, "</params>"}))
        << (c.imperial ? "imperial" : "metric");
  }
}

TEST_F(DataFileTest, OnePointFileHasZeroTotalsAndAFileWithoutPointsHasNone) {
  PhotoTrackPageDataFile one(false);
  one.AddPoint(Row(-33.5, -70.25, -3, 0));
  one.AddTotals();
  one.Finish();
  EXPECT_EQ(one.Text(),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<params>\n<param lat=\"-33.500000\" lng=\"-70.250000\" "
            "vv=\"2013-03-25T10:20:00Z+08:00&lt;br&gt;Speed: 0 km/hr&lt;br&gt;Altitude: -3 m&lt;br&gt;ESTime: 0 "
            "s&lt;br&gt;ESJounery: 0 m&lt;br&gt;PtTime: 1364206800 \"/>\n<tttj ESTime=\"0\" "
            "ESJourney=\"0.00\"/>\n</params>\n");

  // With no points, AddTotals writes no tttj line, so the file is only the declaration and an
  // empty params element. With one point, as above, the journey is still written, as "0.00".
  PhotoTrackPageDataFile none(false);
  none.AddTotals();
  none.Finish();
  EXPECT_EQ(none.Text(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<params>\n</params>\n");
}

// The points run from 23:59:50 on March 31 to 00:00:10 on April 1. Only a real calendar conversion
// yields 20 s here, since the day, hour and minute fields all go backwards.
TEST_F(DataFileTest, SecondsAcrossAMonthEndAreCalendarSeconds) {
  TrackRow a = Row(25.0, 121.5, 0, 50, 59), b = a;
  a.day = 31;
  a.hour = 23;
  b.month = 4;
  b.day = 1;
  b.hour = 0;
  b.minute = 0;
  b.second = 10;
  PhotoTrackPageDataFile file(false);
  file.AddPoint(a);
  file.AddPoint(b);
  // TotalSeconds is read with neither AddTotals nor Finish called, so the running count exists as
  // soon as points are added.
  EXPECT_EQ(file.TotalSeconds(), 20);
  EXPECT_NE(file.Text().find("ESTime: 20 s"), std::string::npos);
}

// A photo gets lable Photo and URL 0 and keeps its PhTime. The URL kinds get URL-Photo or
// URL-Video and URL 1, with PhTime written as 0 although the copied value holds one. des is
// single-quoted, with spaces turned into &#160; and line breaks into &lt;br&gt;. Ampersands in
// links become &amp;, and empty html or imglinker values are written with single quotes.
TEST_F(DataFileTest, PhotolinkLinesOfPhotosPicturesAndVideos) {
  PhotoTrackPageDataFile file(false);
  PhotoLinkValues photo;
  photo.lat = "25.0330000";
  photo.lng = "-121.5654000";
  photo.imgw = 320;
  photo.imgh = 240;
  photo.phTime = 1364206830;
  photo.des = "2013:03:25 10:20:30\nAltitude: 12 m.";
  photo.img = photo.imglinker = "PTGM_20130325102030_Photo0.jpg";
  file.AddPhotoLink(photo);
  PhotoLinkValues picture = photo;
  picture.kind = PhotoItemKind::UrlPicture;
  picture.des = "Latitude: 1 deg.";
  picture.img = picture.imglinker = "http://h/p.jpg?a=1&b=2";
  file.AddPhotoLink(picture);
  PhotoLinkValues video = picture;
  video.kind = PhotoItemKind::UrlVideo;
  video.img = video.imglinker = "";
  video.html = "https://v/?v=1&t=2";
  file.AddPhotoLink(video);
  const std::string expected =
      "<photolink  lat=\"25.0330000\" lng=\"-121.5654000\"\nlable=\"Photo\"\nimgw=\"320\"\nimgh=\"240\"\nURL=\"0\"\n"
      "PhTime=\"1364206830\"\ndes='2013:03:25&#160;10:20:30&lt;br&gt;Altitude:&#160;12&#160;m.'\n"
      "img=\"PTGM_20130325102030_Photo0.jpg\"\nhtml=''\nimglinker=\"PTGM_20130325102030_Photo0.jpg\"\n/>\n"
      "<photolink  lat=\"25.0330000\" lng=\"-121.5654000\"\nlable=\"URL-Photo\"\nimgw=\"320\"\nimgh=\"240\"\n"
      "URL=\"1\"\nPhTime=\"0\"\ndes='Latitude:&#160;1&#160;deg.'\nimg=\"http://h/p.jpg?a=1&amp;b=2\"\nhtml=''\n"
      "imglinker=\"http://h/p.jpg?a=1&amp;b=2\"\n/>\n"
      "<photolink  lat=\"25.0330000\" lng=\"-121.5654000\"\nlable=\"URL-Video\"\nimgw=\"320\"\nimgh=\"240\"\n"
      "URL=\"1\"\nPhTime=\"0\"\ndes='Latitude:&#160;1&#160;deg.'\nimg=\"\"\nhtml='https://v/?v=1&amp;t=2'\n"
      "imglinker=''\n/>\n";
  // The comparison starts at the first photolink because the file holds no param lines before it.
  EXPECT_EQ(file.Text().substr(file.Text().find("<photolink")), expected);
}

// The text mixes both quote kinds, markup, a line break, a four-byte emoji and control bytes. It
// goes into des, into the picture's links and into the video's html. xmllint must accept the saved
// bytes, which must also equal Text().
TEST_F(DataFileTest, UserTextOfEveryKindKeepsTheFileWellFormed) {
  const std::string nasty = "it's \"quoted\" & <b>bold</b>\nsecond line \xF0\x9F\x98\x80 \x01\x1f end'";
  PhotoTrackPageDataFile file(false);
  file.AddPoint(Row(25.0, 121.5, 12, 30));
  file.AddTotals();
  for (PhotoItemKind kind : {PhotoItemKind::Photo, PhotoItemKind::UrlPicture, PhotoItemKind::UrlVideo}) {
    PhotoLinkValues v;
    v.kind = kind;
    v.lat = "25.0000000";
    v.lng = "121.5000000";
    v.des = nasty;
    v.img = v.imglinker = kind == PhotoItemKind::UrlPicture ? "http://h/a'b\".jpg?x=<1>&y" : "";
    v.html = kind == PhotoItemKind::UrlVideo ? nasty : "";
    file.AddPhotoLink(v);
  }
  file.Finish();
  const auto path = tmp / "PTGM_x.xml";
  ASSERT_TRUE(file.Save(path.string()));
  EXPECT_EQ(ReadFile(path), file.Text());
  const auto lint = RunTool({"xmllint", "--noout", path.string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  // The parser gives the description back with its line break and emoji, apostrophes intact.
  const auto des = RunTool({"xmllint", "--xpath", "string(//photolink[1]/@des)", path.string()});
  // Each space comes back as U+00A0 (C2 A0) and the break as a literal "<br>". The two control
  // bytes are dropped, so two no-break spaces meet before "end'".
  EXPECT_EQ(des.out,
            "it's\xC2\xA0\"quoted\"\xC2\xA0&\xC2\xA0<b>bold</b><br>second\xC2\xA0line\xC2\xA0\xF0\x9F\x98\x80\xC2\xA0"
            "\xC2\xA0"
            "end'\n");
}

// Two hundred points make far more than 4096 bytes, so the size limit makes the write fail
// partway. Save must return false and leave nothing at the path; a folder that does not exist also
// makes it return false.
TEST_F(DataFileTest, SaveLeavesNoPartialFile) {
  PhotoTrackPageDataFile file(false);
  for (int i = 0; i < 200; ++i) file.AddPoint(Row(25.0 + i * 1e-4, 121.5, 12, i % 60, 20 + i / 60));
  file.Finish();
  const auto path = tmp / "big.xml";
  {
    krvtest::FileSizeLimit limit(4096);
    EXPECT_FALSE(file.Save(path.string()));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(file.Save((tmp / "no-such-folder" / "x.xml").string()));
}

// The longer side becomes m and the other side is scaled with truncation. For example, 1000x333 at
// 180 gives 180x59, because 333*180/1000 is 59.94. A zero side falls back to a 4:3 shape and an m
// of 0 to 320. 100000x1 at 10000 truncates the height to 0.
TEST(FitPhotoDisplaySize, LongerSideBecomesTheMaximum) {
  const struct {
    int w, h, m, width, height;
  } kCases[] = {
      {4000, 3000, 320, 320, 240}, {3000, 4000, 320, 240, 320}, {0, 3000, 320, 320, 240},
      {4000, 0, 320, 320, 240},    {500, 500, 720, 720, 720},   {1000, 333, 180, 180, 59},
      {333, 1000, 180, 59, 180},   {4000, 3000, 0, 320, 240},   {100000, 1, 10000, 10000, 0},
  };
  for (const auto& c : kCases) {
    const DisplaySize s = FitPhotoDisplaySize(c.w, c.h, c.m);
    EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h << " max " << c.m;
    EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h << " max " << c.m;
  }
  // URL pictures take a 4:3 box, so a width of 600 gives a height of 450.
  EXPECT_EQ(UrlDisplaySize(600).height, 450);
}

// The leading number counts, after leading spaces, and trailing text is ignored, so "480px" is
// 480. Zero, a negative number or no number gives 320, and an overflowing number is held to 10000.
TEST(MaxPhotoShowSize, TextsWithoutANumberOrZeroCountAs320) {
  const struct {
    const char* text;
    int size;
  } kCases[] = {{"720", 720}, {"180", 180},   {"abc", 320},  {"0", 320},
                {"", 320},    {"480px", 480}, {" 240", 240}, {"99999999999999999999", 10000},
                {"-5", 320}};
  for (const auto& c : kCases) EXPECT_EQ(MaxPhotoShowSize(c.text), c.size) << c.text;
}

TEST(PushIndexScript, ListsPointNumbers) {
  // An empty list still writes the brackets, so the script defines an empty array rather than
  // nothing.
  EXPECT_EQ(PushIndexScript({5, 9}), "var nowPushTrack=[5,9];\n");
  EXPECT_EQ(PushIndexScript({}), "var nowPushTrack=[];\n");
}

TEST_F(DataFileTest, CountFileHoldsDigitsOnly) {
  const std::string path = (tmp / "PTGM_1.txt").string();
  // No newline follows the digits, and a second write replaces the first count instead of
  // appending.
  ASSERT_TRUE(WritePhotoTrackCountFile(path, 0));
  EXPECT_EQ(ReadFile(path), "0");
  ASSERT_TRUE(WritePhotoTrackCountFile(path, 12));
  EXPECT_EQ(ReadFile(path), "12");
}

// t starts at -7 so that each failed text is seen to reset it to 0. Dates before 1970, texts
// without the time part and non-dates are all rejected.
TEST(PhotoTimeValue, ExifTextsToTimeValues) {
  int32_t t = -7;
  EXPECT_TRUE(PhotoTimeValue("2013:03:25 10:20:30", t));
  EXPECT_EQ(t, 1364206830);
  for (const char* bad : {"", "2013:03:25", "1969:12:31 23:59:59", "garbage"}) {
    EXPECT_FALSE(PhotoTimeValue(bad, t)) << bad;
    EXPECT_EQ(t, 0) << bad;
  }
}

}  // namespace
