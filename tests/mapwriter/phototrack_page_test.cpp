// The photo-track viewer page as a document: the order of its pieces with and without a track,
// line ends and encoding, labels in every language, the switches, and the escaping and checking
// of what callers and data files hand the page (addresses, names, script fragments). The page
// holds no data: it loads its data file, or the file's script twin, when it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextGeo.h"
#include "common/UiTextMain.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PhotoTrackPage.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;

// Counts non-overlapping matches, because each search resumes just past the previous match: "aaa"
// holds "aa" once, not twice.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Each piece must be found at or after the end of the one before it. The ASSERT leaves only this
// helper, so once a piece is missing, the later pieces go unchecked while the test itself goes on.
void ExpectInOrder(const std::string& page, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& p : pieces) {
    const size_t found = page.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p;
    at = found + p.size();
  }
}

// The corner text in the form callers pass it: two LatLng constructors. The page turns it into the
// four-number MapBounds array seen in the track test.
constexpr const char* kBounds =
    "new google.maps.LatLng(24.9997222,121.4997222), new google.maps.LatLng(25.0083778,121.5120000)";
// The defaults describe a page with a track and two push indices. Each test changes only the
// fields it checks. The push text ends in a bare LF, yet the page writes it back with a tab and CR
// LF.
struct PageArgs {
  int lineWidth = 3;
  std::string apiKey;
  std::string bounds = kBounds;
  std::string centre = "25.000000,121.500000";
  std::string lineColor = "ff8800";
  std::string dataFile = "PTGM_20130325100000.xml";
  std::string push = "var nowPushTrack=[5,9];\n";
  bool hasTrack = true;
  std::string userIcon;
  bool filter = false;
};

class PhotoTrackPageTest : public krvtest::CoreTest {
 protected:
  // The two addresses appear in the page: the map script's src attribute, and IconFolder and
  // TracerIcon, which both end in "/img/". Language 0 supplies the English labels that the track
  // test expects.
  void SetUp() override {
    CoreTest::SetUp();
    g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
    g_strIconBaseUrl = "http://127.0.0.1:8/icons";
    LoadMainTexts(0);
    LoadGeoTexts(0);
  }
  // Writes through a real file and reads it back, so the tests see the exact bytes on disk. The
  // ninth argument is always true here. Open and Close use EXPECT, so a failed open still returns
  // whatever the file holds.
  std::string Page(const PageArgs& a = {}) {
    CMapFileWriter w;
    EXPECT_TRUE(w.Open((tmp / "page.html").string()));
    w.WritePhotoTrackPage(a.lineWidth, a.apiKey, a.bounds, a.centre, a.lineColor, a.dataFile, a.push, a.hasTrack, true,
                          a.userIcon, a.filter);
    EXPECT_TRUE(w.Close());
    return ReadFile(tmp / "page.html");
  }
};

// The function definitions, in the order both page kinds must hold them. One entry is not a
// definition but a fixed stretch of text: a call that loads DataFile with ReadDataFile as its
// callback, followed by ReadDataFile's opening, tabs and CR LF included.
const std::vector<std::string> kFunctions = {
    "function InfoControl()",
    "function TextTraceControl()",
    "function GetMap()",
    "function ClearMapOverlays()",
    "function ShowPoly()",
    "function REFF()",
    "function Tracer()",
    "function cal_distance(lat1,lon1,lat2,lon2)",
    "function cal_course(lat1, lon1, lat2, lon2)",
    "function checkPhoto()",
    "function checkPhotoTime(TrackIndex,PhotoIndex)",
    "function GETPhoto()",
    "function ShowPush()",
    "function createMarker(number,icon,strDesc)",
    "function MakePhotoMark(number)",
    "function photoMarkInfo(marker,tabtype,tabimg,tabdes,tabhtm)",
    "function AddPhotoHtmlToMap()",
    "function ChangeName()",
    "\tLoadDataFile(DataFile, ReadDataFile);\r\n\t}\r\n\tfunction ReadDataFile(doc) {\r\n",
    "function GPSLog(lat, lng, vv)",
    "function getWindowHeight()",
    "function resizeMap()",
};

TEST_F(PhotoTrackPageTest, TrackPageHasItsPiecesInOrder) {
  PageArgs a;
  // The ampersand, space and quotes must reach the URL as %26, %20 and %22. The separator before
  // sensor must appear as &amp; because the URL sits inside an attribute.
  a.apiKey = "k&y \"1\"";
  // With the filter on, the page declares PhotoTimeFilter=1. The items-only test leaves it off and
  // expects 0.
  a.filter = true;
  const std::string page = Page(a);
  std::vector<std::string> pieces = {
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">\r\n<head>\r\n"
      "\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\r\n\t<title>KRV_Tool</title>\r\n"
      "\t<script src=\"https://maps.googleapis.com/maps/api/js?key=k%26y%20%221%22&amp;sensor=false\" "
      "type=\"text/javascript\"></script>\r\n\t<script type=\"text/javascript\">\r\n\t//<![CDATA[\r\n\tvar map = "
      "null;\r\n\tvar map_bound = null;\r\n",
      "\tvar TimeOut = 500;\r\n\tvar Run = true;\r\n",
      "\tvar MapCentre = [25.000000, 121.500000];\r\n"
      "\tvar MapBounds = [24.9997222, 121.4997222, 25.0083778, 121.5120000];\r\n"
      "\tvar DataFile = \"PTGM_20130325100000.xml\";\r\n"
      "\tvar IconFolder = \"http://127.0.0.1:8/icons/img/\";\r\n"
      "\tvar TracerIcon = \"http://127.0.0.1:8/icons/img/user.png\";\r\n"
      "\tvar LineColor = \"#ff8800\";\r\n\tvar LineWidth = 3;\r\n\tvar PhotoTimeFilter=1;\r\n"
      "\tvar SpeedUnit = \" Km/h\";\r\n\tvar AltitudeUnit = \" M\";\r\n",
      "\r\nvar LabelSpeed = \"Speed\";\r\nvar LabelAltitude = \"Altitude\";\r\nvar LabelTrackTime = "
      "\"Track_time\";\r\nvar LabelTrackDistance = \"Track_Distance\";\r\nvar LabelTrackPoints = \"Track "
      "points\";\r\nvar LabelStop = \"Stop\";\r\nvar LabelRun = \"Run\";\r\nvar LabelPause = \"Pause\";\r\nvar "
      "LabelFast = \"Fast\";\r\nvar LabelSlow = \"Slow\";\r\n",
      "\tvar iconstart = MakeIcon(IconFolder + \"track_start.png\", 24, 12);\r\n",
      "\tvar iconcar = MakeIcon(TracerIcon, 32, 16);\r\n",
      "\tvar nowPushTrack=[5,9];\r\n"};
  // The functions come after the nowPushTrack line and before the CDATA end.
  pieces.insert(pieces.end(), kFunctions.begin(), kFunctions.end());
  pieces.insert(pieces.end(),
                {"\t//]]>\r\n\t</script>\r\n\t<noscript><b>JavaScript must be enabled in order for you to use Google "
                 "Maps.</b>\r\n\tHowever, it seems JavaScript is either disabled or not supported by your "
                 "browser.\r\n\tTo view the map, enable JavaScript by changing your browser options, and then try "
                 "again.\r\n\t</noscript>\r\n\t<style type=\"text/css\">\r\n\t<!--\r\n\tbody {margin: 0; padding: 0;}",
                 "\t</style>\r\n</head>\r\n<body onload=\"GetMap()\" onresize=\"resizeMap()\">\r\n"
                 "\t<form name=\"Myform\" id=\"Myform\" method=\"post\" action=\"\">\r\n"
                 "\t<div id=\"myMap\" style=\"position: relative; width: 100%; height: 500px;\"></div>\r\n"
                 "\t</form>\r\n\t<div id=\"PageMessage\" class=\"message\" style=\"display: none;\"></div>\r\n"
                 "</body>\r\n</html>\r\n"});
  ExpectInOrder(page, pieces);
  // "</html>\r\n" is nine bytes, so this holds only when nothing follows the last closing tag.
  EXPECT_EQ(page.size(), page.rfind("</html>\r\n") + 9);
  // The calls that only a page with a track makes.
  for (const char* call :
       {"\tTextTraceControl();\r\n", "\tInfoControl();\r\n", "\tShowPoly();\r\n", "\tGETPhoto();\r\n",
        "\tTracer();\r\n", "getElementsByTagName(\"param\")", "getElementsByTagName(\"tttj\")",
        "addListener(marker, \"dragend\"", "PhotoMark.push(marker);", "if (Run) PausePlayback();"})
    EXPECT_GE(Count(page, call), 1) << call;
}

// A push text is still passed, but a page without a track must not declare nowPushTrack at all.
// Every function is still defined, so the script stays whole.
TEST_F(PhotoTrackPageTest, ItemsOnlyPageDefinesEveryFunctionButMakesNoTrackCalls) {
  PageArgs a;
  a.hasTrack = false;
  a.push = "var nowPushTrack=[5];\n";
  const std::string page = Page(a);
  ExpectInOrder(page, kFunctions);
  for (const char* call : {"var nowPushTrack", "\tTextTraceControl();\r\n", "\tInfoControl();\r\n", "\tShowPoly();\r\n",
                           "getElementsByTagName(\"param\")", "getElementsByTagName(\"tttj\")",
                           "addListener(marker, \"dragend\"", "PhotoMark.push(marker);"})
    EXPECT_EQ(Count(page, call), 0) << call;
  // REFF neither draws the track nor starts the playback (whose own functions call Tracer).
  ExpectInOrder(page, {"function REFF() {\r\n\tClearMapOverlays();\r\n\tAddPhotoHtmlToMap();\r\n\t}\r\n"});
  // Photo links are still read from the data file when there is no track.
  EXPECT_GE(Count(page, "getElementsByTagName(\"photolink\")"), 1);
  EXPECT_NE(page.find("var PhotoTimeFilter=0;"), std::string::npos);
}

// The checks run for every UI language. A doubled CR would show a CR LF text that gained another
// CR. A "%%" would show format escaping that was never undone.
TEST_F(PhotoTrackPageTest, LinesEndInCrLfWithoutBomAndLabelsReachThePageAsUtf8) {
  // Pointers to the global text pointers, so each pass reads the texts that the current language
  // load just set.
  const char* const* slots[] = {
      &g_txtRepTabSpeed, &g_txtRepTabAltitude, &g_txtPageTrackTime, &g_txtPageTrackDistance, &g_txtPageTrackPoints,
      &g_txtPlayerStop,  &g_txtPlayerRun,      &g_txtPlayerPause,   &g_txtPlayerFast,        &g_txtPlayerSlow};
  for (int language = 0; language < kUiLanguageCount; ++language) {
    LoadMainTexts(language);
    LoadGeoTexts(language);
    std::string page = Page();
    EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(Count(page, "\n"), Count(page, "\r\n"));
    EXPECT_EQ(Count(page, "\r\r"), 0);
    EXPECT_EQ(Count(page, "%%"), 0);
    for (const char* const* slot : slots) {
      // An empty label would turn the check below into a count of every empty quoted value ending
      // a line.
      ASSERT_NE(**slot, '\0');
      // Each label must appear exactly once, as a whole quoted value at the end of its line.
      EXPECT_EQ(Count(page, "\"" + std::string(*slot) + "\";\r\n"), 1) << language << ": " << *slot;
    }
    // Remove the label lines: all that is left is ASCII.
    for (size_t at = page.find("\r\nvar Label"); at != std::string::npos; at = page.find("\r\nvar Label", at))
      page.erase(at + 2, page.find("\r\n", at + 2) - at - 2);
    // Every byte left outside the label lines must be below 0x80. So non-ASCII UTF-8 may appear
    // only in labels.
    for (unsigned char c : page) ASSERT_LT(c, 0x80) << "language " << language;
  }
  // The main texts are still those of the last language in the loop. Only the geo texts change
  // here. The pause label must arrive as these exact multibyte UTF-8 bytes.
  LoadGeoTexts(4);
  EXPECT_NE(Page().find("\r\nvar LabelPause = \"\xE4\xB8\x80\xE6\x99\x82\xE5\x81\x9C\xE6\xAD\xA2\";\r\n"),
            std::string::npos);
}

TEST_F(PhotoTrackPageTest, ImperialPagesShowImperialUnits) {
  g_bImperial = true;
  // Imperial mode changes the speed and altitude units and adds the distance settings: 5280 small
  // units to a big unit, miles and feet.
  ExpectInOrder(Page(), {"\tvar SpeedUnit = \" Mile/h\";\r\n\tvar AltitudeUnit = \" Ft\";\r\n\tvar DistanceStep = "
                         "5280;\r\n\tvar DistanceBigUnit = \" Mile \";\r\n\tvar DistanceSmallUnit = \" Ft\";\r\n"});
}

// One outside text and where it lands: the strings the page must contain, and the ones it must
// not.
struct TextCase {
  const char* what;
  PageArgs args;
  std::vector<std::string> present, absent;
};

TEST_F(PhotoTrackPageTest, OutsideTextIsEscapedForWhereItLands) {
  // Builds the default arguments with exactly one change applied, so each case differs from the
  // track page in a single input.
  auto with = [](auto set) {
    PageArgs a;
    set(a);
    return a;
  };
  // Text inside a script string has quotes escaped with a backslash, < and > written as \x3C and
  // \x3E, and & written as \x26. The API key is percent-encoded instead. An icon with a
  // javascript: scheme falls back to the default user.png. Push, bounds and centre texts that fail
  // to parse are replaced whole: the push by an empty array, the others by null.
  const TextCase cases[] = {
      {"no key", {}, {"maps/api/js?sensor=false\""}, {"key="}},
      {"key",
       with([](PageArgs& a) { a.apiKey = "\"><script>x</script>"; }),
       {"maps/api/js?key=%22%3E%3Cscript%3Ex%3C%2Fscript%3E&amp;sensor=false\""},
       {"<script>x"}},
      {"data file name",
       with([](PageArgs& a) { a.dataFile = "a\"b</script>'.xml"; }),
       {"var DataFile = \"a\\\"b\\x3C/script\\x3E\\'.xml\";"},
       {"a\"b</script>"}},
      {"line colour",
       with([](PageArgs& a) { a.lineColor = "00ff00\";alert(1);//"; }),
       {"var LineColor = \"#00ff00\\\";alert(1);//\";"},
       {}},
      {"own tracer icon",
       with([](PageArgs& a) { a.userIcon = "https://h.example/me.png?a=1&b=2"; }),
       {"var TracerIcon = \"https://h.example/me.png?a=1\\x26b=2\";"},
       {"user.png"}},
      {"relative tracer icon",
       with([](PageArgs& a) { a.userIcon = "icons/me.png"; }),
       {"var TracerIcon = \"icons/me.png\";"},
       {}},
      {"script tracer icon",
       with([](PageArgs& a) { a.userIcon = "javascript:alert(1)"; }),
       {"var TracerIcon = \"http://127.0.0.1:8/icons/img/user.png\";"},
       {"javascript:"}},
      {"push script with a statement",
       with([](PageArgs& a) { a.push = "var nowPushTrack=[1];alert(1);"; }),
       {"\tvar nowPushTrack=[];\r\n"},
       {"alert(1)"}},
      {"empty push script",
       with([](PageArgs& a) { a.push = "var nowPushTrack=[];\n"; }),
       {"\tvar nowPushTrack=[];\r\n"},
       {}},
      {"bounds with a statement",
       with([](PageArgs& a) { a.bounds = "new google.maps.LatLng(1,2)), alert(1), (new google.maps.LatLng(3,4)"; }),
       {"\tvar MapBounds = null;\r\n"},
       {"alert(1)"}},
      {"centre with a statement",
       with([](PageArgs& a) { a.centre = "1,2];alert(1);//"; }),
       {"\tvar MapCentre = null;\r\n"},
       {"alert(1)"}},
  };
  for (const TextCase& c : cases) {
    const std::string page = Page(c.args);
    for (const std::string& p : c.present) EXPECT_NE(page.find(p), std::string::npos) << c.what << ": " << p;
    for (const std::string& p : c.absent) EXPECT_EQ(page.find(p), std::string::npos) << c.what << ": " << p;
  }
}

TEST_F(PhotoTrackPageTest, WithoutAScriptAddressThePageLoadsNoMapScript) {
  // With no script address there is no script element. The page defines ShowMapUnavailable
  // instead.
  g_strGoogleMapsScriptUrl.clear();
  const std::string page = Page();
  EXPECT_EQ(page.find("<script src="), std::string::npos);
  EXPECT_NE(page.find("function ShowMapUnavailable()"), std::string::npos);
}

TEST(PhotoTrackPageFragments, CallerFragmentsParseOnlyInTheirOwnForm) {
  std::string lat, lng;
  // Spaces around either number are trimmed, and each number is kept as the text it was written
  // in.
  EXPECT_TRUE(ParseCoordinatePair(" -25.5 , 121.25 ", lat, lng));
  EXPECT_EQ(lat + "|" + lng, "-25.5|121.25");
  // Rejected: one number, an empty second part, words, an overflowing 1e999, three parts, hex, and
  // anything trailing.
  for (const char* bad : {"25.5", "25.5,", "a,b", "1e999,2", "1,2,3", "0x10,2", "1,2;x"})
    EXPECT_FALSE(ParseCoordinatePair(bad, lat, lng)) << bad;
  std::string corners[4];
  EXPECT_TRUE(ParseBoundsText(kBounds, corners));
  EXPECT_EQ(corners[0] + "|" + corners[1] + "|" + corners[2] + "|" + corners[3],
            "24.9997222|121.4997222|25.0083778|121.5120000");
  // Bounds need exactly two LatLng corners, with nothing after them.
  EXPECT_FALSE(ParseBoundsText("new google.maps.LatLng(1,2)", corners));
  EXPECT_FALSE(ParseBoundsText(std::string(kBounds) + ";x", corners));
  std::vector<long> push;
  EXPECT_TRUE(ParsePushIndexScript("var nowPushTrack=[5,9];\n", push));
  EXPECT_EQ(push, (std::vector<long>{5, 9}));
  // An empty list is accepted and leaves the vector empty, even though it held 5 and 9 from the
  // call before.
  EXPECT_TRUE(ParsePushIndexScript("var nowPushTrack=[];\n", push));
  EXPECT_TRUE(push.empty());
  // Rejected: index 0, an empty slot, a missing semicolon, another variable name, and a fraction.
  for (const char* bad : {"var nowPushTrack=[0];", "var nowPushTrack=[1,,2];", "var nowPushTrack=[1]", "var x=[1];",
                          "var nowPushTrack=[1.5];"})
    EXPECT_FALSE(ParsePushIndexScript(bad, push)) << bad;
}

TEST_F(PhotoTrackPageTest, TheScriptsAreValidJavaScript) {
  // Skips when node is not installed.
  if (!krvtest::HaveTool("node")) GTEST_SKIP() << "node is not installed";
  for (bool track : {true, false}) {
    PageArgs a;
    a.hasTrack = track;
    const std::string page = Page(a);
    // The slice runs from the CDATA opener up to the closer. The opener is itself a script
    // comment, so the slice is plain script for node --check.
    const size_t from = page.find("//<![CDATA[");
    const size_t to = page.find("//]]>");
    ASSERT_LT(from, to);
    krvtest::WriteFile(tmp / "script.js", page.substr(from, to - from));
    const krvtest::ToolResult r = krvtest::RunTool({"node", "--check", (tmp / "script.js").string()});
    EXPECT_EQ(r.exitCode, 0) << (track ? "with track: " : "items only: ") << r.err;
  }
}

}  // namespace
