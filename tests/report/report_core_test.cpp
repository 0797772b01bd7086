// The report's pure parts: input helpers, axis steps, chart series, the summary rows, the HTML
// page's blocks and escaping, the BMP writer and saving a report set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextGeo.h"
#include "demo/DemoTracks.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"
#include "platform/AtomicFile.h"
#include "report/ReportCharts.h"
#include "report/ReportHtml.h"
#include "report/ReportOptions.h"
#include "report/ReportSave.h"
#include "report/ReportTrack.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The table pins both sides of each step boundary: 20 points give 1 and 21 give 3, 100 give 3 and
// 101 give 12, 9999 and 10000 both give 230 while 10001 gives 340, and from 60001 points up the
// step stays at 2000, as 1000000 shows. An empty track of 0 points still gets a step of 1.
TEST(ReportInputs, AxisStepsByPointCount) {
  const struct {
    int32_t n;
    int16_t step;
  } cases[] = {{0, 1},       {1, 1},       {20, 1},       {21, 3},       {100, 3},       {101, 12},    {500, 12},
               {1000, 25},   {3000, 75},   {5000, 110},   {7000, 150},   {9999, 230},    {10000, 230}, {10001, 340},
               {20000, 450}, {40000, 900}, {60000, 1350}, {60001, 2000}, {1000000, 2000}};
  // The point count rides along in the failure message, so a broken row names its own input.
  for (const auto& c : cases) EXPECT_EQ(ReportAxisStep(c.n), c.step) << c.n;
}

TEST(ReportInputs, ButtonValuesFromTheGeotaggingControls) {
  // Each of the three values becomes two lowercase hex digits in the order given, so 10, 0, 255
  // reads 0a, 00, ff, and 16, 15, 171 reads 10, 0f, ab.
  EXPECT_EQ(ReportTrackColorText(10, 0, 255), "0a00ff");
  EXPECT_EQ(ReportTrackColorText(16, 15, 171), "100fab");
  // -3 comes out as 00 and 300 as ff, while the in-range 1 keeps its 01.
  EXPECT_EQ(ReportTrackColorText(-3, 300, 1), "00ff01");  // clamped slider positions
  const struct {
    int index;
    int32_t width;
  } widths[] = {{-1, 5}, {0, 1}, {4, 5}, {9, 10}, {10, 5}};
  // Indices 0 to 9 give widths 1 to 10 (index plus one); -1 and 10 lie outside that range and fall
  // back to width 5.
  for (const auto& w : widths) EXPECT_EQ(ReportLineWidthFromIndex(w.index), w.width) << w.index;
  const struct {
    const char* text;
    int32_t count;
  } counts[] = {{"12", 12}, {" 7 ", 7}, {"0", 0}, {"", 0}, {"abc", 0}, {"12x", 0}, {"-4", 0}, {"99999999999", 0}};
  // Only a whole decimal number passes, with spaces around it allowed (" 7 " is 7); trailing
  // letters, a minus sign, an empty string or a value too big for int32_t all come out 0.
  for (const auto& c : counts) EXPECT_EQ(ParseReportCount(c.text), c.count) << c.text;
}

// Builds one track row on 25 March of year 13 at 10:20 plus the given second; the chart labels
// below show this stamp as 2013-03-25T10:20:ss.
ReportPoint Point(int second, double km, double kmh, int altitude, int heading) {
  ReportPoint p;
  p.local = {13, 3, 25, 10, 20, second};
  p.distanceKm = km;
  p.speedKmh = kmh;
  p.altitude = altitude;
  p.heading = heading;
  return p;
}

class ReportSeriesTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Rows as the reader makes them: distances and speeds are rounded to 2 decimals in the rows.
    track.points = {Point(0, 0, 0, 100, 0), Point(10, 0.004, 3.6, -5, 360), Point(20, 0.016, 5.76, 12, 90),
                    Point(30, 0.0, 0.0, 12, 0)};
  }
  // The four rows each test reads. distanceKm is the step from the previous row, not a running
  // total, which is why the journey labels of charts 4, 6 and 7 read 0.00, 0.00, 0.02, 0.02: the
  // sum of the rounded steps.
  ReportTrack track;
};

// Imperial values divide speeds by 1.60934 and multiply altitudes by 3.28084: 3.6 km/h gives
// 2.237, shown 2.24, 5.76 gives 3.58, and 100 m gives 328.08 while -5 m gives -16.40.
TEST_F(ReportSeriesTest, ValuesAndLabelsOfTheEightCharts) {
  const struct {
    int chart;
    bool imperial;
    std::vector<std::string> labels, values;
  } cases[] = {
      {0,
       false,
       {"2013-03-25T10:20:00", "2013-03-25T10:20:10", "2013-03-25T10:20:20", "2013-03-25T10:20:30"},
       {"0.00", "3.60", "5.76", "0.00"}},
      {0,
       true,
       {"2013-03-25T10:20:00", "2013-03-25T10:20:10", "2013-03-25T10:20:20", "2013-03-25T10:20:30"},
       {"0.00", "2.24", "3.58", "0.00"}},
      {1, false, {}, {"100.00", "-5.00", "12.00", "12.00"}},
      {1, true, {}, {"328.08", "-16.40", "39.37", "39.37"}},
      {2, true, {}, {"0", "360", "90", "0"}},  // headings stay degrees; 360 is kept
      // 0.004 km shows as 0.00 in its row, and the charts use the row's value.
      {3, false, {}, {"0.00", "0.00", "0.02", "0.00"}},
      {4, false, {"0.00", "0.00", "0.02", "0.02"}, {"0.00", "3.60", "5.76", "0.00"}},
      {7, true, {"0.00", "0.00", "0.01", "0.01"}, {"0.00", "0.00", "0.01", "0.00"}},
      {6, false, {"0.00", "0.00", "0.02", "0.02"}, {"0", "360", "90", "0"}},
  };
  // In chart 7 the journey label 0.02 km becomes 0.0124 miles, shown 0.01, and so does the step
  // value.
  for (const auto& c : cases) {
    // The trace number is the chart times 10 plus 1 for imperial, so 41 marks chart 4 in miles.
    SCOPED_TRACE(c.chart * 10 + c.imperial);
    const ReportSeries s = BuildReportSeries(c.chart, track, c.imperial ? 1.60934 : 1.0, c.imperial ? 3.28084 : 1.0);
    // Only chart 0 is labelled by time stamps here and charts 4, 6 and 7 by the running distance;
    // the cases for charts 1 to 3 leave labels empty, so only their values are checked.
    if (!c.labels.empty()) {
      EXPECT_EQ(s.labels, c.labels);
    }
    EXPECT_EQ(s.valueTexts, c.values);
    ASSERT_EQ(s.values.size(), c.values.size());
    // The numbers must equal their two-decimal texts exactly, so each series holds the rounded
    // values and not the raw row values.
    for (size_t i = 0; i < s.values.size(); ++i) EXPECT_DOUBLE_EQ(s.values[i], std::stod(c.values[i]));
  }
}

TEST_F(ReportSeriesTest, TitlesFollowTheLanguageAndUnits) {
  // The unit words in the axis titles follow the global g_bImperial flag, which is set before the
  // titles are read.
  g_bImperial = true;
  LoadGeoTexts(kLangEn);
  ReportChartTitles t = ReportChartTitlesOf(4);
  EXPECT_EQ(t.title, "Speed_J");
  EXPECT_EQ(t.xAxis, "Journey(Mile)");
  EXPECT_EQ(t.yAxis, "Speed(Mile/Hr)");
  t = ReportChartTitlesOf(1);
  EXPECT_EQ(t.xAxis, "Time");
  EXPECT_EQ(t.yAxis, "Altitude(Feet)");
  // Picture names are a per-chart prefix plus the stamp: chart 6 gets JHEAD with .bmp, chart 0
  // gets SPD with .jpg.
  EXPECT_EQ(ReportChartBmpName(6, "2013-03-25T10-20-30"), "JHEAD2013-03-25T10-20-30.bmp");
  EXPECT_EQ(ReportChartJpgName(0, "2013-03-25T10-20-30"), "SPD2013-03-25T10-20-30.jpg");
}

// The demo walk: 1,200 points 5 s apart, steps of about 6.5 m that each row shows as 0.01 km.
class ReportJourneyTest : public krvtest::CoreTest {};

TEST_F(ReportJourneyTest, LastJourneyLabelIsTheReportsDistance) {
  g_bZoneChosen = true;
  g_strZoneText = "+8";
  const fs::path file = tmp / "20130325_082030.tef";
  // The first demo track is written as section-file bytes under a .tef name, then read back with
  // room for 1200 points.
  krvtest::WriteFile(file, krvtest::SectionFileBytes(MakeDemoTrack(DemoTrackSet()[0])));
  ReportTrack track;
  ReportTrackStats stats;
  // A REPORT_TRACK_OK read fills both the rows used by the charts and the statistics used by the
  // summary.
  ASSERT_EQ(ReadReportTrack(file, 1200, track, stats), REPORT_TRACK_OK);
  ReportOptions options;
  // SetStatistics carries the reader's totals into the options, so summary row 2 shows the
  // distance the reader found.
  options.SetStatistics(stats);
  LoadGeoTexts(kLangEn);
  const std::string distance = ReportSummaryRows(options, 1200, "KRV-505")[2].value;  // "7.80 Km(4.85 Mile)"
  // km is the text before " Km(", so "7.80" in the example above.
  const std::string km = distance.substr(0, distance.find(" Km("));
  // open points one character past '(', so miles runs from there up to " Mile", giving "4.85".
  const size_t open = distance.find('(') + 1;
  const std::string miles = distance.substr(open, distance.find(" Mile") - open);
  // For each journey chart in both units, the last running label must match the summary's text
  // exactly, so adding the rounded rows and converting has to agree with the report's own total.
  for (int chart = 4; chart < 8; ++chart)
    for (bool imperial : {false, true}) {
      SCOPED_TRACE(chart * 10 + imperial);
      const ReportSeries s = BuildReportSeries(chart, track, imperial ? 1.60934 : 1.0, imperial ? 3.28084 : 1.0);
      ASSERT_EQ(s.labels.size(), 1200u);
      EXPECT_EQ(s.labels.front(), "0.00");
      EXPECT_EQ(s.labels.back(), imperial ? miles : km);
    }
}

// Reads a little-endian 32-bit field; the top byte is widened to uint32_t before its 24-bit shift,
// so a byte of 0x80 or more doesn't shift into the sign bit of an int.
uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

class ReportFilesTest : public krvtest::CoreTest {};

TEST_F(ReportFilesTest, BmpHeaderRowsAndPadding) {
  // 3 x 2 pixels: rows of 9 bytes padded to 12, written bottom-up in blue, green, red order.
  const uint32_t px[] = {0xff112233, 0xff445566, 0xff778899, 0xffaabbcc, 0xffddeeff, 0xff010203};
  const fs::path file = tmp / "c.bmp";
  krvtest::WriteFile(file, std::string(500, 'x'));  // an older, longer file is replaced
  ASSERT_TRUE(WriteDibFile(file.string(), 3, 2, px, 3));
  const std::string b = krvtest::ReadFile(file);
  // 54 header bytes plus two rows of 12 give 78, the same number the file size field at offset 2
  // must hold.
  ASSERT_EQ(b.size(), 54u + 24u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(Le32(b, 2), 78u);
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), 3u);
  EXPECT_EQ(Le32(b, 22), 2u);
  EXPECT_EQ(Le32(b, 26), 1u | 24u << 16);  // planes 1, 24 bits
  EXPECT_EQ(Le32(b, 30), 0u);              // no compression
  // The image size counts the padding: 2 rows of 12 bytes.
  EXPECT_EQ(Le32(b, 34), 24u);
  EXPECT_EQ(Le32(b, 38), 0u);
  EXPECT_EQ(Le32(b, 46), 0u);  // no colour table
  // The first stored row holds the last three pixels of px and the next one the first three; each
  // drops the top byte of every pixel and ends in three zero padding bytes.
  EXPECT_EQ(b.substr(54, 12), std::string("\xcc\xbb\xaa\xff\xee\xdd\x03\x02\x01\0\0\0", 12));
  EXPECT_EQ(b.substr(66, 12), std::string("\x33\x22\x11\x66\x55\x44\x99\x88\x77\0\0\0", 12));

  // A folder that doesn't exist and a zero width both fail with false.
  EXPECT_FALSE(WriteDibFile((tmp / "missing" / "c.bmp").string(), 3, 2, px, 3));
  EXPECT_FALSE(WriteDibFile((tmp / "z.bmp").string(), 0, 2, px, 3));
  {
    // The 60-byte limit is below the 78 bytes the picture needs, so the write must fail part-way.
    krvtest::FileSizeLimit limit(60);  // a full disk: no half picture stays behind
    EXPECT_FALSE(WriteDibFile((tmp / "full.bmp").string(), 3, 2, px, 3));
  }
  // After the failed write no file remains under the target name.
  EXPECT_FALSE(fs::exists(tmp / "full.bmp"));
  {
    // A rewrite that fails (or is killed) keeps the earlier picture whole.
    krvtest::FileSizeLimit limit(60);
    const uint32_t other[] = {0, 0, 0, 0, 0, 0};
    // The rewrite goes to the existing c.bmp under the same limit.
    EXPECT_FALSE(WriteDibFile(file.string(), 3, 2, other, 3));
  }
  EXPECT_EQ(krvtest::ReadFile(file), b);
  // Only c.bmp is left in tmp: neither failed write leaves a temporary file behind, and z.bmp was
  // never made.
  EXPECT_EQ(krvtest::ListFiles(tmp.path()), std::vector<std::string>{"c.bmp"});
}

// 3725 s is 1 hour 2 minutes 5 seconds, of which 3600 moving and 125 stopped; with 10 km the total
// average is 10 / (3725 / 3600) = 9.66 km/h and the moving one 10.00.
ReportOptions Sample() {
  ReportOptions o;
  o.totalSeconds = 3725;
  o.movingSeconds = 3600;
  o.stoppedSeconds = 125;
  o.distanceKm = 10;
  o.maxSpeedKmh = 36.5;
  o.startText = "2013-03-25T10:20:30";
  o.endText = "2013-03-25T11:22:35";
  o.maxAltitude = 100;
  o.minAltitude = -3;
  o.zoneText = "+08:00";
  o.reportPageName = "REPORT2013-03-25T10-20-30.html";
  o.mapPageName = "REPGM_20130325102030.html";
  o.mapDataName = "REPGM_20130325102030.xml";
  // Every chart gets a picture name, so any item a test checks has a picture to show.
  for (int k = 0; k < kReportCharts; ++k) o.chartImageNames[k] = ReportChartBmpName(k, "2013-03-25T10-20-30");
  ComputeReportAverages(o);
  return o;
}

TEST_F(ReportFilesTest, SummaryRowsInBothUnits) {
  LoadGeoTexts(kLangEn);
  std::vector<ReportSummaryRow> rows = ReportSummaryRows(Sample(), 1234, "KRV-505");
  // The miles for the total average match the unrounded 9.6644 km/h: divided by 1.60934 it is
  // 6.005, shown 6.01, where 9.66 would give 6.00. The maximum speed 36.5 gives 22.68 miles, and
  // altitudes 100 and -3 give 328.08 and -9.84 feet.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Device Name", "KRV-505"},
      {"Track Points", "1234"},
      {"Distance", "10.00 Km(6.21 Mile)"},
      {"Total Time", "1 Hour 2 Minute 5 Second ( 2013-03-25T10:20:30 ~ 2013-03-25T11:22:35 )"},
      {"Move Time", "1 Hour 0 Minute 0 Second"},
      {"Stop Time", "0 Hour 2 Minute 5 Second"},
      {"Avg. Speed(Total)", "9.66 Km/h (6.01 Mile/h)"},
      {"Avg. Speed(Move)", "10.00 Km/h (6.21 Mile/h)"},
      {"Max. Speed", "36.50 Km/h (22.68 Mile/h)"},
      {"Max. Altitude", "100 Meters (328.08 Feets)"},
      {"Min. Altitude", "-3 Meters (-9.84 Feets)"},
      {"Zone", "+08:00"},
  };
  // Rows are compared by position, so their order is part of what is tested.
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, want[i].first);
    EXPECT_EQ(rows[i].value, want[i].second);
  }
  // 90061 s is 25 × 3600 + 61, so 25 hours, 1 minute, 1 second.
  EXPECT_EQ(ReportHoursMinutesSeconds(90061), "25 Hour 1 Minute 1 Second");  // hours do not fold into days
  // Beyond 32 bits (a section whose times jump years apart, several times).
  EXPECT_EQ(ReportHoursMinutesSeconds(5964451201LL), "1656792 Hour 0 Minute 1 Second");
  // 5964451200 s is exactly 1656792 hours; it goes through SetStatistics without being cut to 32
  // bits.
  ReportTrackStats huge;
  huge.totalSeconds = 5964451200LL;
  ReportOptions carried;
  carried.SetStatistics(huge);
  EXPECT_EQ(carried.totalSeconds, 5964451200LL);

  // A track of 0 seconds still gets both averages, shown as 0.00 in both units.
  ReportOptions still;  // a track of 0 seconds
  still.distanceKm = 0;
  ComputeReportAverages(still);
  rows = ReportSummaryRows(still, 1, "");
  // Rows 6 and 7 are the two average rows, in the order of want above.
  EXPECT_EQ(rows[6].value, "0.00 Km/h (0.00 Mile/h)");
  EXPECT_EQ(rows[7].value, "0.00 Km/h (0.00 Mile/h)");

  LoadGeoTexts(kLangDe);  // labels follow the language, value formats stay
  rows = ReportSummaryRows(Sample(), 1234, "KRV-505");
  // Row 3 is Total Time: German label, but its value keeps the English unit words.
  EXPECT_EQ(rows[3].label, "Gesamtzeit");
  EXPECT_EQ(rows[3].value.substr(0, 24), "1 Hour 2 Minute 5 Second");
}

// Each search starts one character past the last hit, so overlapping matches are counted too.
size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ReportFilesTest, PageBlocksFollowTheChoices) {
  LoadGeoTexts(kLangEn);
  ReportOptions o = Sample();
  // With no item checked the page still has the summary, and the icon base is joined as base +
  // "/img/" + file name.
  std::string page = BuildHtmlReport(o, 5, "KRV-505", "http://icons.test");
  EXPECT_NE(page.find("var desc = [];"), std::string::npos);  // no box checked
  EXPECT_NE(page.find("var imgs = [];"), std::string::npos);
  EXPECT_NE(page.find("var cTitle = [];"), std::string::npos);
  EXPECT_EQ(page.find("<iframe"), std::string::npos);
  EXPECT_NE(page.find("10.00 Km(6.21 Mile)"), std::string::npos);
  EXPECT_NE(page.find("src=\"http://icons.test/img/BTN_REW.jpg\""), std::string::npos);

  // Items 0, 2 and 5 are checked with descriptions c0, c2 and c5, and the map item is checked too.
  for (int k : {0, 2, 5}) o.items[k] = {true, "c" + std::to_string(k)};
  o.items[kReportMapItem].checked = true;
  o.chartImageNames[5].clear();  // its picture was never written: not shown
  page = BuildHtmlReport(o, 5, "KRV-505", "http://icons.test");
  // Item 5 drops out of all three arrays together, so desc, imgs and cTitle stay aligned by index:
  // c0 with the SPD picture and Speed, c2 with HEAD and Heading.
  EXPECT_NE(page.find("var desc = [\"c0\",\"c2\"];"), std::string::npos);
  EXPECT_NE(page.find("var imgs = [\"SPD2013-03-25T10-20-30.bmp\",\"HEAD2013-03-25T10-20-30.bmp\"];"),
            std::string::npos);
  EXPECT_NE(page.find("var cTitle = [\"Speed\",\"Heading\"];"), std::string::npos);
  // A checked map item adds a frame showing the map page by its name.
  EXPECT_NE(page.find("<iframe src=\"REPGM_20130325102030.html\""), std::string::npos);
  EXPECT_EQ(page.find("id=\"intro0\""), std::string::npos);  // an empty description

  o.mapDescription = "a & b\n<i>x</i>";
  page = BuildHtmlReport(o, 5, "<KRV>", "http://icons.test");
  // In the map description spaces become &#160;, & becomes &amp;, the newline becomes <br> and
  // angle brackets are escaped; the device name on the next line is escaped the same way.
  EXPECT_NE(page.find("<div id=\"intro0\">\na&#160;&amp;&#160;b<br>&lt;i&gt;x&lt;/i&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;KRV&gt;"), std::string::npos);
  // The 12 summary rows alternate, so 6 of them carry the grey class.
  EXPECT_EQ(Count(page, "\t<tr class=\"grey\">"), 6u);  // rows alternate, starting grey
  EXPECT_EQ(page.find("\r"), std::string::npos);        // CR LF comes from the text-mode file
}

TEST_F(ReportFilesTest, DescriptionsCannotLeaveTheirScriptStrings) {
  LoadGeoTexts(kLangEn);
  ReportOptions o = Sample();
  // The description holds a backslash, both quote kinds, closing script tags, a newline and the
  // UTF-8 bytes of U+2028.
  o.items[1] = {true, "back\\slash \"dq\" 'sq' </script><script>alert(1)</script> a & b\nline2 \xE2\x80\xA8"};
  const std::string page = BuildHtmlReport(o, 5, "KRV-505", "x");
  // Any stray closing tag would end the page's script early, so only the page's own may be found.
  EXPECT_EQ(Count(page, "</script>"), 1u);  // only the page's own
  // The raw U+2028 bytes are gone from the page; older JavaScript engines end a line at them even
  // inside a string.
  EXPECT_EQ(page.find("\xE2\x80\xA8"), std::string::npos);
  const size_t at = page.find("var desc = [\"");
  ASSERT_NE(at, std::string::npos);
  // The desc line is cut at its first LF; since the newline inside the description is escaped, the
  // whole array stays on this one line.
  const std::string line = page.substr(at, page.find('\n', at) - at);
  // Each backslash is doubled and each quote, double or single, gets a backslash in front.
  EXPECT_NE(line.find("back\\\\slash \\\"dq\\\" \\'sq\\'"), std::string::npos) << line;
  EXPECT_NE(line.find("\\nline2"), std::string::npos) << line;
}

TEST_F(ReportFilesTest, PageFileAndItsFailures) {
  LoadGeoTexts(kLangEn);
  const fs::path file = tmp / "REPORT.html";
  ASSERT_EQ(WriteHtmlReport(file.string(), Sample(), 3, "K", "x"), ReportPageResult::Ok);
  const std::string bytes = krvtest::ReadFile(file);
  // The written file, unlike the string BuildHtmlReport returns, ends its lines in CR LF.
  EXPECT_EQ(bytes.substr(0, 17), "<!DOCTYPE html>\r\n");
  // Every LF has a CR before it, so no bare LF is left in the file.
  EXPECT_EQ(Count(bytes, "\n"), Count(bytes, "\r\n"));
  // A target in a folder that doesn't exist gives CreateFailed.
  EXPECT_EQ(WriteHtmlReport((tmp / "no" / "R.html").string(), Sample(), 3, "K", "x"), ReportPageResult::CreateFailed);
}

class ReportSaveTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::create_directories(work);
    fs::create_directories(reports);
    o = Sample();
    // With items 0 and 3 and the map checked, the set holds the report page, the map page, its
    // data and the .js twin, and the SPD and DIS pictures.
    for (int k : {0, 3}) o.items[k].checked = true;
    o.items[kReportMapItem].checked = true;
    // Each work file holds its own name as content, so a copy can be traced back to its source.
    for (const std::string& n : ReportSetNames(o, false, "")) krvtest::WriteFile(work / n, n);
  }
  fs::path work = tmp / "work";
  fs::path reports = tmp / "Reports";
  ReportOptions o;
  const std::string stamp = "2013-03-25T10-20-30";
};

TEST_F(ReportSaveTest, NamesOfTheSet) {
  // Order: report page, map page, map data, its .js twin, then chart pictures in item order.
  EXPECT_EQ(ReportSetNames(o, false, ""),
            (std::vector<std::string>{"REPORT2013-03-25T10-20-30.html", "REPGM_20130325102030.html",
                                      "REPGM_20130325102030.xml", "REPGM_20130325102030.xml.js",
                                      "SPD2013-03-25T10-20-30.bmp", "DIS2013-03-25T10-20-30.bmp"}));
  ReportOptions pageOnly = Sample();
  // Sample checks no item, so its set is the report page alone.
  EXPECT_EQ(ReportSetNames(pageOnly, false, ""), std::vector<std::string>{"REPORT2013-03-25T10-20-30.html"});
  o.photoCount = 3;
  o.mapPageName = "PTGM_20130325102030.html";
  o.mapDataName = "PTGM_20130325102030.xml";
  const std::vector<std::string> withPhotos = ReportSetNames(o, true, "PTGM_20130325102030_Photo");
  // 6 names plus photoCount 3 give 9; photo names add the index 0 to 2 and .jpg to the given
  // prefix.
  ASSERT_EQ(withPhotos.size(), 9u);
  EXPECT_EQ(withPhotos[3], "PTGM_20130325102030.xml.js");  // the reused page's data twin goes along
  EXPECT_EQ(withPhotos[6], "PTGM_20130325102030_Photo0.jpg");
  EXPECT_EQ(withPhotos[8], "PTGM_20130325102030_Photo2.jpg");
  // With false the photo count is ignored, leaving the 6 names.
  EXPECT_EQ(ReportSetNames(o, false, "PTGM_20130325102030_Photo").size(), 6u);  // a written page has no photos
}

TEST_F(ReportSaveTest, EachSaveGetsItsOwnFolder) {
  const std::vector<std::string> names = ReportSetNames(o, false, "");
  // Only the folder of the chosen file is used: the set goes into a subfolder named by the stamp,
  // and nothing named myname.html appears.
  ReportSaveResult r = SaveReportSet((reports / "myname.html").string(), work.string(), stamp, names);
  ASSERT_TRUE(r.folderMade);
  EXPECT_EQ(r.folder, (reports / stamp).string());
  EXPECT_TRUE(r.failed.empty());
  EXPECT_EQ(krvtest::ListFiles(reports / stamp),
            (std::vector<std::string>{"DIS2013-03-25T10-20-30.bmp", "REPGM_20130325102030.html",
                                      "REPGM_20130325102030.xml", "REPGM_20130325102030.xml.js",
                                      "REPORT2013-03-25T10-20-30.html", "SPD2013-03-25T10-20-30.bmp"}));
  EXPECT_FALSE(fs::exists(reports / "myname.html"));
  EXPECT_EQ(krvtest::ReadFile(reports / stamp / "REPGM_20130325102030.xml"), "REPGM_20130325102030.xml");

  // The work page changes, so the second copy can be told apart from the first.
  krvtest::WriteFile(work / "REPORT2013-03-25T10-20-30.html", "second");
  r = SaveReportSet((reports / "x.html").string(), work.string(), stamp, names);
  ASSERT_TRUE(r.folderMade);
  // An existing stamp folder is left as it is; the save takes the next free suffix, _2 here and _3
  // after it.
  EXPECT_EQ(r.folder, (reports / (stamp + "_2")).string());
  EXPECT_EQ(krvtest::ReadFile(reports / stamp / "REPORT2013-03-25T10-20-30.html"), "REPORT2013-03-25T10-20-30.html");
  EXPECT_EQ(krvtest::ReadFile(reports / (stamp + "_2") / "REPORT2013-03-25T10-20-30.html"), "second");
  r = SaveReportSet((reports / "x.html").string(), work.string(), stamp, names);
  EXPECT_EQ(r.folder, (reports / (stamp + "_3")).string());
}

TEST_F(ReportSaveTest, FailuresAreNamed) {
  // With one source file removed, only that name is listed as failed.
  fs::remove(work / "DIS2013-03-25T10-20-30.bmp");
  ReportSaveResult r = SaveReportSet((reports / "a.html").string(), work.string(), stamp, ReportSetNames(o, false, ""));
  ASSERT_TRUE(r.folderMade);
  EXPECT_EQ(r.failed, std::vector<std::string>{"DIS2013-03-25T10-20-30.bmp"});
  EXPECT_TRUE(fs::exists(reports / stamp / "SPD2013-03-25T10-20-30.bmp"));  // the others are still copied

  // A chosen file whose folder doesn't exist gives folderMade false, even with no names to copy.
  r = SaveReportSet((tmp / "nowhere" / "a.html").string(), work.string(), stamp, {});
  EXPECT_FALSE(r.folderMade);
}

// The folder chosen to save in, reached through a folder link in a shared folder: another user's
// link is not followed (nothing is made where it points), the user's own and root's are.
TEST_F(ReportSaveTest, NoSetIsSavedThroughAnotherUsersFolderLink) {
  // chown and lchown to other owners need root, so the test is skipped otherwise.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  // tmp can be passed through by other users, and work and its files are open to all, so the other
  // user can read the sources.
  fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(work, fs::perms::all);
  for (const std::string& n : krvtest::ListFiles(work)) fs::permissions(work / n, fs::perms::all);
  const fs::path shared = tmp / "shared";
  fs::create_directories(shared);
  // shared is writable by all with the sticky bit set.
  chmod(shared.c_str(), 01777);
  // The target folder belongs to uid 65534.
  ASSERT_EQ(chown(reports.c_str(), 65534, 65534), 0);
  const std::vector<std::string> names = ReportSetNames(o, false, "");
  // Three links to the same folder, owned by uid 1000, by 65534 (the folder's owner) and by root;
  // only the first must be refused.
  for (const uid_t owner : {1000u, 65534u, 0u}) {
    SCOPED_TRACE(owner);
    const fs::path link = shared / ("reports" + std::to_string(owner));
    ASSERT_EQ(symlink(reports.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself, not of the folder it points to.
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
    // The result is 0 only when the folder was made and every file was copied.
    const int made = krvtest::RunAsOtherUser([&] {
      const ReportSaveResult r = SaveReportSet((link / "a.html").string(), work.string(), stamp, names);
      return r.folderMade && r.failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(made, owner == 1000u ? 1 : 0);
  }
  // The two followed links made a set each, side by side; the refused one none.
  EXPECT_EQ(krvtest::ListFiles(reports), (std::vector<std::string>{stamp, stamp + "_2"}));
  // Both followed saves wrote the same files.
  EXPECT_EQ(krvtest::ListFiles(reports / stamp), krvtest::ListFiles(reports / (stamp + "_2")));
}

// Without IconBaseUrl the pages take their icons from the program's own folder, which another
// computer does not have: the saved set carries copies of the pictures its pages use, and its
// pages name those copies. The pages in the work folder stay as they are.
TEST_F(ReportSaveTest, IconsOfTheProgramsFolderGoWithTheSet) {
  const fs::path program = tmp / "program";
  // The icon folder lies under a program folder inside tmp.
  const std::string iconDir = ProgramIconDir(program.string());
  fs::create_directories(fs::path(iconDir) / "img");
  std::vector<std::string> pictures = ReportPageIconNames();
  for (const std::string& n : PhotoTrackPageIconNames()) pictures.push_back(n);
  // Every picture the two pages use is present except slow2.png, and SC_0_0.png is an extra one no
  // page names.
  for (const std::string& n : pictures)
    if (n != "slow2.png") krvtest::WriteFile(fs::path(iconDir) / "img" / n, "picture " + n);  // one is missing
  krvtest::WriteFile(fs::path(iconDir) / "img" / "SC_0_0.png", "not used by these pages");

  // The pages as the program writes them with its own icon folder.
  LoadGeoTexts(kLangEn);
  g_strIconBaseUrl = EffectiveIconBase("", program.string());
  ASSERT_EQ(g_strIconBaseUrl.rfind("file://", 0), 0u);
  ASSERT_EQ(WriteHtmlReport((work / o.reportPageName).string(), o, 3, "K", g_strIconBaseUrl), ReportPageResult::Ok);
  {
    CMapFileWriter page;
    ASSERT_TRUE(page.Open((work / o.mapPageName).string()));
    page.WritePhotoTrackPage(5, "", "new google.maps.LatLng(1,2), new google.maps.LatLng(3,4)", "2,3", "ff0000",
                             o.mapDataName, "var nowPushTrack=[];\n", true, false, "", false);
    ASSERT_TRUE(page.Close());
  }
  const std::string workReport = krvtest::ReadFile(work / o.reportPageName);
  const std::string workMap = krvtest::ReadFile(work / o.mapPageName);
  // Both work pages name their icons through this base before the save.
  ASSERT_NE(workReport.find(g_strIconBaseUrl + "/img/BTN_REW.jpg"), std::string::npos);
  ASSERT_NE(workMap.find(g_strIconBaseUrl + "/img/"), std::string::npos);

  ReportSetIcons icons;
  // pageFolder is the text to find in the pages, diskFolder is where the copies are read from, and
  // pages pairs each page name with the icons it uses.
  icons.pageFolder = g_strIconBaseUrl + "/img/";
  icons.diskFolder = iconDir + "/img/";
  icons.pages = {{o.reportPageName, ReportPageIconNames()}, {o.mapPageName, PhotoTrackPageIconNames()}};
  const ReportSaveResult r =
      SaveReportSet((reports / "a.html").string(), work.string(), stamp, ReportSetNames(o, false, ""), icons);
  ASSERT_TRUE(r.folderMade);
  EXPECT_TRUE(r.failed.empty());
  EXPECT_TRUE(r.failedIcons.empty());
  const fs::path set = reports / stamp;

  std::vector<std::string> copied;
  for (const std::string& n : pictures)
    if (n != "slow2.png") copied.push_back(n);
  std::sort(copied.begin(), copied.end());
  // Only pictures the listed pages use and that exist are copied into the set's img folder;
  // SC_0_0.png stays behind.
  EXPECT_EQ(krvtest::ListFiles(set / "img"), copied);
  EXPECT_EQ(krvtest::ReadFile(set / "img" / "BTN_RUN.jpg"), "picture BTN_RUN.jpg");

  // Replaces every base + "/img/" with "img/"; the + 5 covers the five characters of "/img/".
  auto replaced = [&](std::string text) {
    for (size_t at; (at = text.find(g_strIconBaseUrl + "/img/")) != std::string::npos;)
      text.replace(at, g_strIconBaseUrl.size() + 5, "img/");
    return text;
  };
  const std::string savedReport = krvtest::ReadFile(set / o.reportPageName);
  const std::string savedMap = krvtest::ReadFile(set / o.mapPageName);
  // The saved pages equal the work pages with that swap, and no file: address is left in either.
  EXPECT_EQ(savedReport, replaced(workReport));
  EXPECT_EQ(savedMap, replaced(workMap));
  EXPECT_EQ(savedReport.find("file:"), std::string::npos);
  EXPECT_EQ(savedMap.find("file:"), std::string::npos);
  EXPECT_NE(savedReport.find("src=\"img/BTN_REW.jpg\""), std::string::npos);
  EXPECT_NE(savedMap.find("var IconFolder = \"img/\";"), std::string::npos);
  EXPECT_NE(savedMap.find("var TracerIcon = \"img/user.png\";"), std::string::npos);
  // The work folder's pages and the other files are as they were.
  EXPECT_EQ(krvtest::ReadFile(work / o.reportPageName), workReport);
  // The map data file is copied byte for byte.
  EXPECT_EQ(krvtest::ReadFile(set / o.mapDataName), krvtest::ReadFile(work / o.mapDataName));

  // Pages that name a server are copied as they are, and no picture goes with them.
  g_strIconBaseUrl = "https://icons.example";
  // A server base gives ReportSetIconsOf an empty set, so pages are copied unchanged.
  EXPECT_TRUE(ReportSetIconsOf(o).Empty());
  g_strIconBaseUrl.clear();
  // A cleared base falls back to the program's folder, with the report page listed before the map
  // page.
  const ReportSetIcons own = ReportSetIconsOf(o);
  EXPECT_EQ(own.pageFolder, CurrentIconBase() + "/img/");
  EXPECT_EQ(own.diskFolder, ProgramIconDir(ProgramDir()) + "/img/");
  ASSERT_EQ(own.pages.size(), 2u);
  EXPECT_EQ(own.pages[0].first, o.reportPageName);
  EXPECT_EQ(own.pages[1].first, o.mapPageName);
}

// The icon folder's address is replaced wherever it stands, also across the pieces a long page is
// read in.
TEST_F(ReportSaveTest, LongPagesAreRewrittenAcrossTheirReadPieces) {
  ReportSetIcons icons;
  // The folder text is 26 characters long.
  icons.pageFolder = "file:///opt/krv/icons/img/";
  // The disk folder doesn't exist, so user.png can't be copied.
  icons.diskFolder = (tmp / "none").string() + "/";
  icons.pages = {{o.mapPageName, {"user.png"}}};
  std::string page;
  // Each end places a copy of the folder text starting 9 bytes before it, at 1 MiB, 2 MiB and 3
  // MiB + 100.
  for (size_t end : {size_t{1} << 20, size_t{2} << 20, (size_t{3} << 20) + 100}) {
    // Pads with x so the page reaches end - 9 before the folder text is added.
    page.append(end - page.size() - 9, 'x');
    page += icons.pageFolder;  // straddles the end of a piece
  }
  page += "tail";
  krvtest::WriteFile(work / o.mapPageName, page);
  const ReportSaveResult r = SaveReportSet((reports / "a.html").string(), work.string(), stamp, {o.mapPageName}, icons);
  ASSERT_TRUE(r.folderMade);
  EXPECT_TRUE(r.failed.empty());
  std::string expected = page;
  // The expected page uses the same whole-string replace the save must match.
  for (size_t at; (at = expected.find(icons.pageFolder)) != std::string::npos;)
    expected.replace(at, icons.pageFolder.size(), "img/");
  EXPECT_EQ(krvtest::ReadFile(reports / stamp / o.mapPageName), expected);
  EXPECT_FALSE(fs::exists(reports / stamp / "img"));  // the picture is missing here as well
}

// A save killed half-way leaves its temporary files in the report folder it was filling; the next
// save removes them, and only them: this run's own, a user's similar names and other folders stay.
TEST_F(ReportSaveTest, TemporaryFilesOfAKilledSaveGoAtTheNextSave) {
  // The stamp folder and stamp_2 exist, so the save goes to stamp_3; the img folder below the
  // stamp and Holiday give stale files places to sit.
  fs::create_directories(reports / stamp / "img");
  fs::create_directories(reports / (stamp + "_2"));
  fs::create_directories(reports / "Holiday");
  // Stale names carry process numbers 999999 and 888888, not this run's, and lie in the reports
  // folder, its stamp folders and the img folder below one.
  const std::vector<fs::path> stale = {
      reports / stamp / OwnTempName("REPGM_20130325102030.html", 999999, 4, 0x0badf00d),
      reports / stamp / "img" / OwnTempName("BTN_RUN.jpg", 999999, 5, 0x12345678),
      reports / (stamp + "_2") / OwnTempName("SPD2013-03-25T10-20-30.bmp", 888888, 0, 0xabcdef01),
      reports / OwnTempName("REPORT2013-03-25T10-20-30.html", 999999, 1, 0x00000001),
  };
  // Kept: this process's own temporary name, made with getpid, a user's .tmp file, a real report
  // page, and a temporary name inside Holiday, a folder no save made.
  const std::vector<fs::path> kept = {
      reports / OwnTempName("REPORT2013-03-25T10-20-30.html", static_cast<long>(getpid()), 9, 0x00000002),
      reports / ".notes.tmp",
      reports / stamp / "REPORT2013-03-25T10-20-30.html",
      reports / "Holiday" / OwnTempName("beach.jpg", 999999, 1, 0x00000003),
  };
  for (const fs::path& p : stale) krvtest::WriteFile(p, "half");
  for (const fs::path& p : kept) krvtest::WriteFile(p, "kept");
  const ReportSaveResult r =
      SaveReportSet((reports / "a.html").string(), work.string(), stamp, ReportSetNames(o, false, ""));
  ASSERT_TRUE(r.folderMade);
  // stamp and stamp_2 are both taken, so the new set goes to stamp_3.
  EXPECT_EQ(r.folder, (reports / (stamp + "_3")).string());
  for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

}  // namespace
