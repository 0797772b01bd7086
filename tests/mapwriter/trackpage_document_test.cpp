// The track viewer page as a document: the order of its pieces on both kinds, line ends, labels
// in every language, the device name, the map script and icon addresses, and the escaping of
// outside text for markup and script.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/Escape.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextMain.h"
#include "convert/Dispatcher.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/TrackPage.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;
using krvtest::Rec;

// Counts matches that do not overlap, because each search resumes after the end of the last match:
// "aaaa" holds "aa" twice, not three times.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

namespace fs = std::filesystem;

// Each test gets fixed script and icon addresses, the language-0 texts and a chosen zone of "+8".
// Page() converts a small LOG into a whole page, and Built() captures what a single builder call
// writes.
class TrackPageTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // These fixed addresses are the values that the order and script tests search for in the page.
    g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
    g_strVirtualEarthScriptUrl = "http://127.0.0.1:8/mapcontrol/mapcontrol.ashx";
    g_strIconBaseUrl = "http://127.0.0.1:8/icons";
    // Language 0 gives the English labels that the order test expects, such as
    // "Track&#160;Information".
    LoadMainTexts(0);
    // With the zone at +8, the record at 02:20:30 becomes 10:20:30 in the file name and in the
    // first track option, and 03:00:00 becomes 11:00:00.
    g_bZoneChosen = true;
    g_strZoneText = "+8";
  }
  // The page of a LOG with two tracks and a push point, converted with the current settings.
  std::string Page(bool googleMaps) {
    // The first record opens a track, the second is a push point in that track ten seconds later,
    // and the third opens a second track. This yields two track options plus the push option.
    krvtest::WriteLog(tmp / "in.TES", {Rec(2013, 3, 25, 2, 20, 30, 25.0339640, 121.5644680, 10, TES_FLAG_NEW_TRACK),
                                       Rec(2013, 3, 25, 2, 20, 40, 25.0340640, 121.5645680, 11, TES_FLAG_PUSH),
                                       Rec(2013, 3, 25, 3, 0, 0, 24.0, 120.0, 12, TES_FLAG_NEW_TRACK)});
    // EXPECT rather than ASSERT, so a failed conversion still goes on to read and report the page.
    EXPECT_EQ(krvtest::ConvertNow(googleMaps ? FMT_GOOGLE_MAPS : FMT_VIRTUAL_EARTH, (tmp / "in.TES").string(), 0),
              CONV_OK);
    // The name comes from the first record in zone time, with a GM_ prefix and .html for Google
    // Maps, or VE_ and .htm for Virtual Earth.
    return ReadFile(tmp / (googleMaps ? "GM_20130325102030.html" : "VE_20130325102030.htm"));
  }
  // What one builder writes on its own.
  template <typename Fn>
  std::string Built(Fn fn) {
    // The file holds only what fn wrote between Open and Close, so the tests can compare whole
    // strings exactly.
    CMapFileWriter w;
    EXPECT_TRUE(w.Open((tmp / "piece.html").string()));
    fn(w);
    EXPECT_TRUE(w.Close());
    return ReadFile(tmp / "piece.html");
  }
};

// Each text must follow the previous one in the page.
void ExpectInOrder(const std::string& page, const std::vector<std::string>& pieces) {
  // The search starts after the end of the previous match, so two pieces can never match the same
  // text.
  size_t at = 0;
  for (const std::string& p : pieces) {
    const size_t found = page.find(p, at);
    // A fatal failure here only leaves this helper, so the pieces after the first missing one go
    // unchecked.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p;
    at = found + p.size();
  }
}

// Options 0 and 1 are the two tracks in zone time, and option 2 gathers all push points. This
// matches Bounds0 to Bounds2 and the three case lines of ChangeName.
TEST_F(TrackPageTest, GoogleMapsPageHasItsPiecesInOrder) {
  ExpectInOrder(
      Page(true),
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n",
       "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">\r\n<head>\r\n",
       "\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\r\n\t<title>KRV_Tool</title>\r\n",
       "\t<script src=\"https://maps.googleapis.com/maps/api/js?sensor=false\" type=\"text/javascript\"></script>\r\n",
       "\t<script type=\"text/javascript\">\r\n\t//<![CDATA[\r\n\t\tvar map = null;\r\n",
       "\t\tfunction ShowPageMessage(text) {\r\n",
       "\t\tfunction LoadDataFile(file, done) {\r\n",
       "function GetMap()",
       "new google.maps.LatLng(25.0339640,121.5644680)",
       "function ClearMapOverlays()",
       "function ShowPoly()",
       "function ChangeColor()",
       "function GETConnectPoint()",
       "function ShowPush()",
       "function createMarker(number, icon)",
       "function GETStartPoint()",
       "function GETEndPoint()",
       "function GoToPoint()",
       "function ShowAllShapes()",
       "function ShowShape()",
       "function ShowAllPushShapes()",
       "function REF()",
       "function ChangeName(index)",
       "switch (index) {\r\n",
       "\t\t\t\tcase \"0\":",
       "\t\t\t\tcase \"1\":",
       "\t\t\t\tcase \"2\":nowxml=\"GPH_",
       "\t\t\t\tdefault:\r\n",
       "LoadDataFile(nowxml, ShowTrackPoints);",
       "function ShowTrackPoints(xml)",
       "function GPSLog(lat, lng, vv)",
       "\t\tif (MapReady) {\r\n\t\tBounds0 = ",
       "\t\tBounds1 = ",
       "\t\tBounds2 = ",
       "\t\t}\r\n\t\tvar ConnectTrack0=[",
       "var ConnectTrack1=[",
       "var PushTrack0=[",
       "var PushTrack1=[",
       "\t //]]>\r\n\t</script>\r\n",
       "\t<noscript><b>JavaScript must be enabled in order for you to use Google Maps.</b>\r\n",
       "<style type=\"text/css\">",
       "</style>\r\n\t<basefont size=\"3\" color=\"#7d7d7d\"/>\r\n</head>\r\n",
       "<body onload=\"GetMap()\">\r\n\t<form name=\"Myform\" id=\"Myform\" method=\"post\" action=\"\">\r\n",
       "<font color=\"#ffffff\">Google Maps</font>",
       "id=\"myMap\"",
       "<H6>Track&#160;Information</H6>",
       "id=\"CName\"",
       "id=\"CPoint\"",
       "id=\"CTime\"",
       "id=\"CDis\"",
       "var mapHeight",
       "<H6>Selected&#160;Track</H6>",
       "<select name=\"alltrack\" id=\"alltrack\"",
       "\t\t\t\t<option value=\"0\">2013_03_25 10:20:30</option>\r\n",
       "\t\t\t\t<option value=\"1\">2013_03_25 11:00:00</option>\r\n",
       "\t\t\t\t<option value=\"2\">All Push LOG points</option>\r\n",
       "</select>",
       "<H6>Track&#160;Point&#160;Tour</H6>",
       "id=\"gotopoint\"",
       "id=\"ToPoint\" size=\"6\" value=\"1\"",
       "<H6>Track&#160;Points&#160;Manager</H6>",
       "id=\"show_point_select\"",
       "<option value=\"0\">Hide&#160;all&#160;track",
       "<option value=\"2\">Show&#160;Push&#160;LOG",
       "<option value=\"1\">1</option>",
       "<option value=\"5000\">5000</option>",
       "<H6>Track&#160;Line&#160;Manager</H6>",
       "id=\"colorselect\"",
       "<option value=\"#000000\">Black</option>",
       "<option value=\"#a020f0\">Purple</option>",
       "id=\"Widthselect\"",
       "<option value=\"15\">15</option>",
       "\t</form>\r\n",
       "</body>\r\n</html>\r\n"});
}

TEST_F(TrackPageTest, VirtualEarthPageDiffersOnlyWhereItShould) {
  const std::string page = Page(false);
  ExpectInOrder(
      page,
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<html>\r\n<head>\r\n",
       "\t<title>KRV_Tool</title>\r\n\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\r\n",
       "\t<script src=\"http://127.0.0.1:8/mapcontrol/mapcontrol.ashx?v=6.1\" type=\"text/javascript\"></script>\r\n",
       "map = new VEMap(\"myMap\");", "map.LoadMap(new VELatLong(25.0339640,121.5644680), 12, VEMapStyle.Road, false);",
       "function createShape(number, icon)", "\t\t\t\tcase \"2\":nowxml=\"VPH_", "\t\t\t\tdefault:\r\n",
       "\t\t\t\t\tnowid = null;\r\n", "LoadDataFile(nowxml, ShowTrackPoints);", "var ConnectTrack0=[", "\t //]]>\r\n",
       "JavaScript must be enabled in order for you to use Virtual Earth.",
       "<font color=\"#ffffff\">Virtual Earth</font>", "</html>\r\n"});
  // None of these Google-Maps-only strings may appear anywhere in the Virtual Earth page.
  for (const char* gmOnly : {"google", "Bounds", "GPSLog", "SC_", "SPEEDBAR", ".png", "Marks"})
    EXPECT_EQ(Count(page, gmOnly), 0) << gmOnly;
  // The Virtual Earth page names its icons as quoted gif files, each at least once.
  for (const char* gif : {"\"track_start.gif\"", "\"track_end.gif\"", "\"marker.gif\"", "\"push_to_log.gif\"",
                          "\"track_point.gif\"", "\"center.gif\""})
    EXPECT_GE(Count(page, gif), 1) << gif;
}

TEST_F(TrackPageTest, BothPagesEndLinesWithCrLfHaveNoBomAndSinglePercentSigns) {
  for (bool gm : {true, false}) {
    const std::string page = Page(gm);
    // The page must not start with a UTF-8 byte order mark.
    EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");
    // Every "\n" must be part of a "\r\n", and no "\r" may be doubled.
    EXPECT_EQ(Count(page, "\n"), Count(page, "\r\n"));
    EXPECT_EQ(Count(page, "\r\r"), 0);
    // A percent sign in the markup must be written once, so the single 99% table and 43% cell are
    // each found exactly once.
    EXPECT_EQ(Count(page, "%%"), 0);
    EXPECT_EQ(Count(page, "<table width=\"99%\""), 1);
    EXPECT_EQ(Count(page, "<td width=\"43%\">"), 1);
  }
}

TEST_F(TrackPageTest, TheScriptsAreValidJavaScript) {
  // node --check only parses the file, so a syntax error fails the test without running any
  // script.
  if (!krvtest::HaveTool("node")) GTEST_SKIP() << "node is not installed";
  for (bool gm : {true, false}) {
    const std::string page = Page(gm);
    // The slice runs from the CDATA opener to just before its closer. Both markers are script
    // comments, so the slice is plain script.
    const size_t from = page.find("//<![CDATA[");
    const size_t to = page.find("//]]>");
    ASSERT_LT(from, to);
    krvtest::WriteFile(tmp / "script.js", page.substr(from, to - from));
    const krvtest::ToolResult r = krvtest::RunTool({"node", "--check", (tmp / "script.js").string()});
    EXPECT_EQ(r.exitCode, 0) << (gm ? "Google Maps: " : "Virtual Earth: ") << r.err;
  }
}

TEST_F(TrackPageTest, LabelsReachThePageAsUtf8InEveryLanguageAndTheRestIsAscii) {
  // All 21 label slots, compared in the escaped form that the page writes.
  const char* const* slots[] = {&g_txtPageTrackInfo,   &g_txtPageDeviceName,    &g_txtPageTotalTrack,
                                &g_txtPageTotalPoints, &g_txtPageTrackName,     &g_txtPageTrackPoints,
                                &g_txtPageTrackTime,   &g_txtPageTrackDistance, &g_txtPageSelectedTrack,
                                &g_txtPagePointTour,   &g_txtPageGoTo,          &g_txtPageNumberSign,
                                &g_txtPagePoint,       &g_txtPagePointsManager, &g_txtPageShowEvery,
                                &g_txtPagePoints,      &g_txtPageHideAll,       &g_txtPageShowPush,
                                &g_txtPageLineManager, &g_txtPageColor,         &g_txtPageWidth};
  // Every language is loaded in turn, and both kinds of page are rebuilt for each one.
  for (int language = 0; language < kUiLanguageCount; ++language) {
    LoadMainTexts(language);
    for (bool gm : {true, false}) {
      std::string page = Page(gm);
      for (const char* const* slot : slots) {
        const std::string label = EscapeHtmlText(*slot);
        // An empty label would match everywhere and prove nothing, so it fails the test.
        ASSERT_FALSE(label.empty());
        EXPECT_GE(Count(page, label), 1) << "language " << language << ": " << *slot;
      }
      // Longest first, so a label inside another is not cut out of it.
      std::vector<std::string> labels;
      for (const char* const* slot : slots) labels.push_back(EscapeHtmlText(*slot));
      std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
      // After each erase the search restarts at the same position, because the text has shifted
      // left into it.
      for (const std::string& label : labels)
        for (size_t at = page.find(label); at != std::string::npos; at = page.find(label, at))
          page.erase(at, label.size());
      // Once every label is removed, any byte of 0x80 or above could only come from page text
      // outside the labels.
      for (unsigned char c : page) ASSERT_LT(c, 0x80) << "language " << language << ": non-ASCII outside the labels";
    }
  }
  // Language 2 is spot-checked against the exact UTF-8 bytes of the track information header row,
  // which shows that labels are not written as character entities.
  LoadMainTexts(2);
  EXPECT_NE(
      Page(true).find("<tr><td colspan=\"2\"><H6>\xE8\xBD\xA8\xE8\xBF\xB9\xE4\xBF\xA1\xE6\x81\xAF</H6></td></tr>"),
      std::string::npos);
}

// name is what the writer receives, and shown is what the device name cell must hold.
struct NameCase {
  std::string name, shown;
};

TEST_F(TrackPageTest, DeviceNameIsEscapedAndAnEmptyOneShowsTheModel) {
  // An empty name or a single space falls back to KRV-505, but two spaces stay as two &#160;.
  // Markup characters are escaped, spaces become &#160;, and UTF-8 passes through unchanged.
  const NameCase cases[] = {{"", "KRV-505"},
                            {" ", "KRV-505"},
                            {"  ", "&#160;&#160;"},
                            {"A & B <c>", "A&#160;&amp;&#160;B&#160;&lt;c&gt;"},
                            {"\"x\"</td><script>", "&quot;x&quot;&lt;/td&gt;&lt;script&gt;"},
                            {"\xE5\xBC\xB5", "\xE5\xBC\xB5"}};
  for (const NameCase& c : cases) {
    // With 2 and 10 passed here, the expected rows read Total Track 2 and Total points 10.
    const std::string page = Built([&](CMapFileWriter& w) { w.WriteTrackPageBodyHead(2, c.name, 10, true); });
    EXPECT_NE(page.find("Device&#160;Name</td><td width=\"57%\">" + c.shown +
                        "</td></tr><tr class=\"grey\"><td>Total&#160;"
                        "Track</td><td>2</td></tr><tr><td>Total&#160;points</td><td>10</td></tr>"),
              std::string::npos)
        << c.name;
  }
}

struct ScriptCase {
  const char* what;
  bool gm;
  std::string url, key, expected;  // expected: the script line, "" for none
};

// Lets gtest print a failing case by its short name instead of its raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) {
  *os << c.what;
}

// Reuses the page fixture's setup, with one ScriptCase per instance.
class TrackPageScriptAddress : public TrackPageTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(TrackPageScriptAddress, ComesFromTheSettingsEscaped) {
  const ScriptCase& c = GetParam();
  (c.gm ? g_strGoogleMapsScriptUrl : g_strVirtualEarthScriptUrl) = c.url;
  g_strGoogleMapsApiKey = c.key;
  const std::string head = Built([&](CMapFileWriter& w) { w.WriteTrackPageHead(c.gm, "1,2", false); });
  // With no address, no external script tag is written, but the inline script block still appears
  // once.
  if (c.expected.empty()) {
    EXPECT_EQ(Count(head, "<script src="), 0);
    EXPECT_EQ(Count(head, "<script type=\"text/javascript\">"), 1);
  } else {
    // The whole line must match, including the CRLF and tab before it and the CRLF after it.
    EXPECT_EQ(Count(head, "\r\n\t<script src=\"" + c.expected + "\" type=\"text/javascript\"></script>\r\n"), 1)
        << head.substr(0, 600);
  }
}

// sensor=false follows "?", or "&amp;" if the address already has a query. The key is
// percent-encoded, for example "a b&c/é" becomes a%20b%26c%2F%C3%A9. Quotes and angle brackets in
// the address are escaped for markup. An empty address turns the script off even when a key is
// set. Virtual Earth ignores the key and appends v=6.1.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackPageScriptAddress,
    ::testing::Values(
        ScriptCase{"default", true, "https://maps.googleapis.com/maps/api/js", "",
                   "https://maps.googleapis.com/maps/api/js?sensor=false"},
        ScriptCase{"key_encoded", true, "https://maps.googleapis.com/maps/api/js", "a b&c/\xC3\xA9",
                   "https://maps.googleapis.com/maps/api/js?sensor=false&amp;key=a%20b%26c%2F%C3%A9"},
        ScriptCase{"address_with_query", true, "http://h/js?v=3", "K", "http://h/js?v=3&amp;sensor=false&amp;key=K"},
        ScriptCase{"quote_in_address", true, "http://h/\"><x", "", "http://h/&quot;&gt;&lt;x?sensor=false"},
        ScriptCase{"empty_turns_off", true, "", "K", ""},
        ScriptCase{"virtual_earth", false, "http://v/mapcontrol/mapcontrol.ashx", "K",
                   "http://v/mapcontrol/mapcontrol.ashx?v=6.1"},
        ScriptCase{"virtual_earth_off", false, "", "", ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TrackPageTest, IconFolderIsTheSettingOrTheProgramsOwnAndIsEscapedForTheScript) {
  // A trailing slash on the setting is dropped. An empty setting yields a file URL of the program
  // folder plus /icons, percent-encoded, and two empty inputs give an empty result.
  EXPECT_EQ(EffectiveIconBase("http://h/icons/", "/opt/x"), "http://h/icons");
  EXPECT_EQ(EffectiveIconBase("", "/opt/krv tool/bin"), "file:///opt/krv%20tool/bin/icons");
  EXPECT_EQ(EffectiveIconBase("", "/opt/\xC3\xA9/"), "file:///opt/%C3%A9/icons");
  EXPECT_EQ(EffectiveIconBase("", ""), "");
  // The head checks below build their expected folder from ProgramDir, so it must not be empty.
  ASSERT_FALSE(ProgramDir().empty());
  // Beside the program in the build tree; under share/ when installed; beside wins.
  fs::create_directories(tmp / "prefix" / "bin");
  fs::create_directories(tmp / "prefix" / "share" / "krv_tool" / "icons" / "img");
  const std::string bin = (tmp / "prefix" / "bin").string();
  // With only the share folder present, that folder is chosen.
  EXPECT_EQ(ProgramIconDir(bin), (tmp / "prefix" / "share" / "krv_tool" / "icons").string());
  // A trailing slash on the program folder still finds the share folder, which is then turned into
  // a file URL.
  EXPECT_EQ(EffectiveIconBase("", bin + "/"), FileUrl((tmp / "prefix" / "share" / "krv_tool" / "icons").string()));
  fs::create_directories(tmp / "prefix" / "bin" / "icons");
  // Once bin/icons exists, it takes precedence over the share folder.
  EXPECT_EQ(ProgramIconDir(bin), bin + "/icons");

  // With no setting, the script's IconFolder is the program's own icons folder as a file URL,
  // escaped for a script string, with /img/ appended.
  g_strIconBaseUrl = "";
  std::string head = Built([](CMapFileWriter& w) { w.WriteTrackPageHead(true, "1,2", false); });
  EXPECT_EQ(Count(head, "\t\tvar IconFolder = \"" + EscapeJsString(FileUrl(ProgramDir() + "/icons")) + "/img/\";\r\n"),
            1);
  // This address holds a quote, an apostrophe, a closing script tag and a backslash.
  g_strIconBaseUrl = "http://h/i\"'</script>\\";
  head = Built([](CMapFileWriter& w) { w.WriteTrackPageHead(true, "1,2", false); });
  // These come out as \", \', \x3C, \x3E and \\, so the string stays closed and no tag can form.
  EXPECT_EQ(Count(head, "\t\tvar IconFolder = \"http://h/i\\\"\\'\\x3C/script\\x3E\\\\/img/\";\r\n"), 1);
  EXPECT_EQ(Count(head.substr(head.find("//<![CDATA[")), "</script"), 0) << "the address cannot end the script";
}

// The builders write their text arguments verbatim, framed by fixed tab indentation and a CRLF.
TEST_F(TrackPageTest, CaseBoundsAndOptionLinesAreWrittenAsGiven) {
  EXPECT_EQ(Built([](CMapFileWriter& w) { w.WriteTrackPageCase("case \"0\":x=1;break;"); }),
            "\t\t\t\tcase \"0\":x=1;break;\r\n");
  // The third argument becomes the first corner of the bounds and the second argument the other
  // corner, with the numbers copied as given.
  EXPECT_EQ(Built([](CMapFileWriter& w) { w.WriteTrackPageBounds(3, "2.500000,3.000000", "0.000000,-1.000000"); }),
            "\t\tBounds3 = new google.maps.LatLngBounds(new google.maps.LatLng(0.000000,-1.000000), "
            "new google.maps.LatLng(2.500000,3.000000));\r\n");
  EXPECT_EQ(Built([](CMapFileWriter& w) { w.WriteTrackPageOption(7, "2013_03_25 10:20:30"); }),
            "\t\t\t\t<option value=\"7\">2013_03_25 10:20:30</option>\r\n");
}

}  // namespace
