/*
 * Checks the KML text that CMapFileWriter's element writers produce, line by line. Before each
 * test the fixture sets a fixed icon base address and opens the writer on a temporary file.
 * Written closes it, demands CR LF line ends, and splits the bytes into (tab count, text) pairs,
 * so each expected element is stated with its indent. Helpers such as StyleMapLines and TrackStart
 * build the expected layouts, which are compared whole or in slices. The last two tests pass
 * forbidden bytes and markup as text arguments, then check with xmllint and pugixml that the
 * document stays well-formed and reads back as given.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"
#include "support/TestSupport.h"

namespace {
using Line = std::pair<int, std::string>;  // indent (tabs), text
using Lines = std::vector<Line>;

class KmlElementsTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_strIconBaseUrl = "https://icons.example";
    ASSERT_TRUE(w.Open(Path()));
  }
  std::string Path() const { return (tmp / "doc.kml").string(); }
  // Closes the writer and returns the file as (indent, text) lines; every line must end in CR LF.
  Lines Written() {
    // The file is read only after Close, because the written bytes need not be under the path
    // before then.
    EXPECT_TRUE(w.Close());
    const std::string bytes = krvtest::ReadFile(Path());
    // The size test comes first so the compare never runs on a file under two bytes: there size()
    // - 2 would wrap round and compare would throw out_of_range.
    EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0);
    Lines lines;
    for (const std::string& l : krvtest::SplitLines(bytes)) {
      // Any '\n' still inside a split line is a line feed that came without its CR, so it is
      // reported with the line that holds it.
      EXPECT_EQ(l.find('\n'), std::string::npos) << "bare line feed in: " << l;
      size_t tabs = l.find_first_not_of('\t');
      // An empty or all-tab line has no other character, so npos becomes the length: "\t\t" gives
      // (2, "") and "" gives (0, "").
      if (tabs == std::string::npos) tabs = l.size();
      lines.emplace_back(static_cast<int>(tabs), l.substr(tabs));
    }
    return lines;
  }
  // Takes count lines starting at index from; callers keep from + count within the size, which the
  // head test guards with its ASSERT_EQ on the total.
  static Lines Slice(const Lines& all, size_t from, size_t count) {
    return Lines(all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(from + count));
  }
  // Shared by SetUp, Written and the test bodies; each test writes into this one open writer.
  CMapFileWriter w;
};

// A multi-line style map exactly as the layout gives it (indents do not follow the nesting).
Lines StyleMapLines(const std::string& id, const std::string& icon, const std::string& scale, bool video) {
  // The base is the address set in SetUp followed by "/img/".
  const std::string base = "https://icons.example/img/";
  // The first 20 lines run from the map's start to the highlight IconStyle; the indents follow the
  // writer's fixed layout, so <Style> drops back to 3 inside a <Pair> at 4.
  Lines l = {{3, "<StyleMap id=\"" + id + "\">"},
             {4, "<Pair>"},
             {5, "<key>"},
             {6, "normal"},
             {5, "</key>"},
             {3, "<Style>"},
             {4, "<IconStyle>"},
             {5, "<scale>" + scale + "</scale>"},
             {5, "<Icon>"},
             {6, "<href>" + base + icon + "</href>"},
             {5, "</Icon>"},
             {4, "</IconStyle>"},
             {3, "</Style>"},
             {4, "</Pair>"},
             {4, "<Pair>"},
             {5, "<key>"},
             {6, "highlight"},
             {5, "</key>"},
             {3, "<Style>"},
             {4, "<IconStyle>"}};
  // Only the video map carries a scale in its highlight style, so it has 28 lines against 27 for
  // the others: 20 before this point and 7 in the tail.
  if (video) l.push_back({5, "<scale>1</scale>"});
  Lines tail = {{5, "<Icon>"},     {6, "<href>" + base + "highlight.png</href>"},
                {5, "</Icon>"},    {4, "</IconStyle>"},
                {3, "</Style>"},   {4, "</Pair>"},
                {3, "</StyleMap>"}};
  l.insert(l.end(), tail.begin(), tail.end());
  return l;
}

// The head has 8 fixed lines: declaration, kml, Document, the name over three lines, visibility,
// and the photo style map on one line. Then come five 27-line maps and the 28-line video map: 8 +
// 5×27 + 28 = 171, stated here as 8 + 163.
TEST_F(KmlElementsTest, HeadWritesDeclarationNameAndSevenStyleMaps) {
  w.WriteKmlHead("GE_20130325081530", false);
  const Lines l = Written();
  ASSERT_EQ(l.size(), 8u + 163u);
  const Lines start = {{0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
                       {1, "<kml xmlns=\"http://earth.google.com/kml/2.2\">"},
                       {2, "<Document>"},
                       {3, "<name>"},
                       {4, "GE_20130325081530"},
                       {3, "</name>"},
                       {3, "<visibility>1</visibility>"},
                       {3,
                        "<StyleMap id=\"StyleMap_Photo\"><Pair><key>normal</key><Style><IconStyle><scale>0.5</scale>"
                        "<Icon><href>https://icons.example/img/camera.png</href></Icon></IconStyle></Style></Pair>"
                        "<Pair><key>highlight</key><Style><IconStyle><Icon><href>https://icons.example/img/"
                        "highlight.png</href></Icon></IconStyle></Style></Pair></StyleMap><visibility>1</visibility>"}};
  EXPECT_EQ(Slice(l, 0, 8), start);
  struct Map {
    const char *id, *icon, *scale;
  };
  // These five multi-line maps follow the one-line photo map in this order; only StartTrackPoint
  // has scale 0.7.
  const Map maps[] = {{"StyleMap_PushToLogPoint", "push_to_log.png", "0.5"},
                      {"StyleMap_ConnectTrack", "marker.png", "0.5"},
                      {"StyleMap_StartTrackPoint", "track_start.png", "0.7"},
                      {"StyleMap_TrackPoint", "track_point.png", "0.5"},
                      {"StyleMap_EndTrackPoint", "track_end.png", "0.5"}};
  // at walks 8, 35, 62, 89, 116, and stops at 143, where the 28-line video map starts and runs up
  // to index 170.
  size_t at = 8;
  for (const Map& m : maps) {
    EXPECT_EQ(Slice(l, at, 27), StyleMapLines(m.id, m.icon, m.scale, false)) << m.id;
    at += 27;
  }
  EXPECT_EQ(Slice(l, at, 28), StyleMapLines("video", "movies.png", "0.9", true));
}

// The speed bar adds its 7 overlay lines after the same 171 head lines, so the overlay starts at
// index 171. Every overlay line after the first ends in a space, and the expected lines keep it.
TEST_F(KmlElementsTest, HeadWithSpeedBarEndsWithTheSevenOverlayLines) {
  w.WriteKmlHead("doc", true);
  const Lines l = Written();
  ASSERT_EQ(l.size(), 171u + 7u);
  const Lines overlay = {{3, "<ScreenOverlay><name>SpeedBar</name>"},
                         {3, "<visibility>1</visibility> "},
                         {3, "<Icon><href>https://icons.example/img/GESPDBAR.GIF</href></Icon> "},
                         {3, "<overlayXY x=\"0\" y=\"0.1\" xunits=\"fraction\" yunits=\"fraction\"/> "},
                         {3, "<screenXY x=\"0\" y=\"0.1\" xunits=\"fraction\" yunits=\"fraction\"/> "},
                         {3, "<size x=\"160\" y=\"30\" xunits=\"pixels\" yunits=\"pixels\"/> "},
                         {3, "</ScreenOverlay> "}};
  EXPECT_EQ(Slice(l, 171, 7), overlay);
}

TEST_F(KmlElementsTest, NamespaceFollowsTheApiVersionSetting) {
  g_strGeApiVersion = "2.1";
  w.WriteKmlHead("doc", false);
  EXPECT_EQ(Written()[1], Line(1, "<kml xmlns=\"http://earth.google.com/kml/2.1\">"));
}

TEST_F(KmlElementsTest, TailEndsTheDocumentAndCloses) {
  // WriteKmlTail closes the writer itself, so the bytes are read directly and not through Written.
  EXPECT_TRUE(w.WriteKmlTail());
  EXPECT_FALSE(w.IsOpen());
  EXPECT_EQ(krvtest::ReadFile(Path()), "\t\t</Document>\r\n\t</kml>\r\n");
}

// Builds a track placemark's opening up to its <coordinates> line. The altitudeMode line appears
// only for a relative track, which gives 22 lines instead of 21.
Lines TrackStart(const std::string& color, int width, bool relative) {
  Lines l = {{2, "<Folder>"},
             {2, "<name>Track</name>"},
             {3, "<Placemark>"},
             {4, "<name>"},
             {5, "This track information as below"},
             {4, "</name>"},
             {4, "<Style>"},
             {5, "<Icon>"},
             {6, "<href>root://icons/palette-2.png</href>"},
             {6, "<y>128</y><w>32</w><h>32</h>"},
             {5, "</Icon>"},
             {5, "<LineStyle>"},
             {6, "<color>"},
             {7, color},
             {6, "</color>"},
             {6, "<width>" + std::to_string(width) + "</width>"},
             {5, "</LineStyle>"},
             {4, "</Style>"},
             {4, "<LineString>"}};
  if (relative) l.push_back({5, "<altitudeMode>relativeToGround</altitudeMode>"});
  l.push_back({5, "<tessellate>1</tessellate>"});
  l.push_back({5, "<coordinates>"});
  return l;
}

TEST_F(KmlElementsTest, TrackBeginsWithDefaultColourAndNoAltitudeMode) {
  // An empty colour leaves ff7733cc in the line style, and without the relative flag no
  // altitudeMode line is written.
  w.BeginTrack(0, 5, false, "");
  EXPECT_EQ(Written(), TrackStart("ff7733cc", 5, false));
}

TEST_F(KmlElementsTest, TrackBeginsWithOwnColourWidthAndRelativeAltitude) {
  // A given colour replaces the default, the width goes into <width>, and the relative flag puts
  // altitudeMode before tessellate.
  w.BeginTrack(1, 3, true, "ff0000ff");
  EXPECT_EQ(Written(), TrackStart("ff0000ff", 3, true));
}

TEST_F(KmlElementsTest, TrackEndsWithDescriptionInCdataAndClosesTheFolder) {
  // EndTrack closes what BeginTrack opened: coordinates, LineString, Placemark and Folder. The
  // description sits on its own line inside CDATA, so its markup stays text.
  w.EndTrack("<br>Total</br>");
  const Lines want = {{5, "</coordinates>"}, {4, "</LineString>"},     {4, "<description><![CDATA["},
                      {5, "<br>Total</br>"}, {4, "]]></description>"}, {3, "</Placemark>"},
                      {2, "</Folder>"}};
  EXPECT_EQ(Written(), want);
}

TEST_F(KmlElementsTest, FoldersWriteNameVisibilityAndOpen) {
  // BeginFolder writes only the name; BeginFolderEx adds visibility and open from its strings as
  // given. Every folder line sits at indent 2 whatever the nesting.
  w.BeginFolder("Track Point");
  w.BeginFolderEx("Journey_Posts", "0", "1");
  w.EndFolder();
  const Lines want = {{2, "<Folder>"},
                      {2, "<name>Track Point</name>"},
                      {2, "<Folder>"},
                      {2, "<name>Journey_Posts</name>"},
                      {2, "<visibility>0</visibility>"},
                      {2, "<open>1</open>"},
                      {2, "</Folder>"}};
  EXPECT_EQ(Written(), want);
}

TEST_F(KmlElementsTest, PointPlacemarkWithoutIconHasLabelColourOnly) {
  // The description's own line feed splits it into two lines: the second part starts at column 0
  // and gets CR LF, since Written rejects a bare LF. Without an icon the style holds only a
  // LabelStyle colour.
  w.WritePointPlacemark(false, "Point 2", "Track End Point:\n<br>x</br>", "#StyleMap_TrackPoint", "121.5,25.0,10", 0,
                        "ffd355ba", "");
  const Lines want = {{3, "<Placemark>"},
                      {4, "<name>"},
                      {5, "Point 2"},
                      {4, "</name>"},
                      {4, "<description><![CDATA["},
                      {5, "Track End Point:"},
                      {0, "<br>x</br>"},
                      {4, "]]></description>"},
                      {4, "<visibility>0</visibility>"},
                      {4, "<styleUrl>"},
                      {5, "#StyleMap_TrackPoint"},
                      {4, "</styleUrl>"},
                      {4, "<Style><LabelStyle><color>"},
                      {5, "ffd355ba"},
                      {4, "</color></LabelStyle>"},
                      {4, "</Style>"},
                      {4, "<Point>"},
                      {5, "<tessellate>1</tessellate>"},
                      {5, "<extrude>1</extrude>"},
                      {5, "<coordinates>"},
                      {6, "121.5,25.0,10"},
                      {5, "</coordinates>"},
                      {4, "</Point>"},
                      {3, "</Placemark>"}};
  EXPECT_EQ(Written(), want);
}

TEST_F(KmlElementsTest, PointPlacemarkWithIconAndRelativeAltitude) {
  w.WritePointPlacemark(true, "n", "d", "#s", "1,2,3", 1, "ff0000ff", "http://x/i.png");
  const Lines l = Written();
  // Expected positions: visibility at index 7, the four-line icon block at 14–17 ending the Style,
  // and relativeToGround at 21 inside Point.
  ASSERT_EQ(l.size(), 27u);
  EXPECT_EQ(l[7], Line(4, "<visibility>1</visibility>"));
  const Lines icon = {{4, "<IconStyle><scale>0.5</scale><Icon><href>"},
                      {5, "http://x/i.png"},
                      {4, "</href></Icon></IconStyle>"},
                      {4, "</Style>"}};
  EXPECT_EQ(Slice(l, 14, 4), icon);
  EXPECT_EQ(l[21], Line(5, "<altitudeMode>relativeToGround</altitudeMode>"));
}

TEST_F(KmlElementsTest, LinePlacemarkHoldsTheCoordinateBlockAsGiven) {
  // The coordinate block is written as one text. The first point keeps indent 5, later points
  // start at column 0, and the block's trailing "\n" leaves an empty line before </coordinates>.
  w.WriteLinePlacemark(1, "Segment 1", "ffff0000", "1,2,3\n4,5,6\n");
  const Lines want = {{3, "<Placemark>"},
                      {4, "<name>"},
                      {5, "Segment 1"},
                      {4, "</name>"},
                      {4, "<Style><LineStyle><color>"},
                      {5, "ffff0000"},
                      {4, "</color><colorMode>normal</colorMode><width>5</width></LineStyle></Style>"},
                      {4, "<LineString>"},
                      {5, "<altitudeMode>relativeToGround</altitudeMode>"},
                      {5, "<tessellate>1</tessellate><coordinates>"},
                      {5, "1,2,3"},
                      {0, "4,5,6"},
                      {0, ""},
                      {4, "</coordinates></LineString>"},
                      {3, "</Placemark>"}};
  EXPECT_EQ(Written(), want);
}

TEST_F(KmlElementsTest, HiddenPointPlacemarkHasNoStyleNorDescription) {
  // A hidden point has only name, visibility and Point; it has no style, description or altitude
  // mode.
  w.WriteHiddenPointPlacemark(0, "1 Km", "121.0000000,25.0000000");
  const Lines want = {{3, "<Placemark>"},
                      {4, "<name>"},
                      {5, "1 Km"},
                      {4, "</name>"},
                      {4, "<visibility>0</visibility>"},
                      {4, "<Point>"},
                      {5, "<coordinates>"},
                      {6, "121.0000000,25.0000000"},
                      {5, "</coordinates>"},
                      {4, "</Point>"},
                      {3, "</Placemark>"}};
  EXPECT_EQ(Written(), want);
}

TEST_F(KmlElementsTest, PhotoPlacemarkFallsBackToSourceAndWritesOnlyTheGivenSize) {
  // The img src falls back to the file name photo.jpg. Only the width 320 is given, so only a
  // width attribute is written; the img tag spans three lines at indent 8, and #StyleMap_Photo is
  // the style.
  w.WritePhotoPlacemark(true, "photo.jpg", "Taken here", "1,2,3", "", "320", "", false, "");
  const Lines want = {{3, "<Placemark>"},
                      {4, "<name>"},
                      {5, "photo.jpg"},
                      {4, "</name>"},
                      {4, "<description><![CDATA["},
                      {8, "Taken here<br><img src='photo.jpg' "},
                      {8, " width='320' "},
                      {8, "></br>"},
                      {4, "]]></description>"},
                      {4, "<styleUrl>"},
                      {5, "#StyleMap_Photo"},
                      {4, "</styleUrl>"},
                      {4, "<Point>"},
                      {5, "<altitudeMode>relativeToGround</altitudeMode>"},
                      {5, "<coordinates>"},
                      {6, "1,2,3"},
                      {5, "</coordinates>"},
                      {4, "</Point>"},
                      {3, "</Placemark>"}};
  EXPECT_EQ(Written(), want);
}

TEST_F(KmlElementsTest, VideoPlacemarkPutsTheSourceOnAnUnindentedLine) {
  // For this video the display name Clip takes the name line and the style is #video. The file
  // name stands alone at column 0 after the description text, and coordinates follow Point
  // directly with no altitude mode.
  w.WritePhotoPlacemark(false, "clip.avi", "Video", "1,2", "240", "320", "", true, "Clip");
  const Lines l = Written();
  ASSERT_EQ(l.size(), 17u);
  EXPECT_EQ(l[2], Line(5, "Clip"));
  EXPECT_EQ(l[5], Line(8, "Video"));
  EXPECT_EQ(l[6], Line(0, "clip.avi"));
  EXPECT_EQ(l[9], Line(5, "#video"));
  EXPECT_EQ(l[11], Line(4, "<Point>"));
  EXPECT_EQ(l[12], Line(5, "<coordinates>"));
}

TEST_F(KmlElementsTest, BinaryWriterEndsElementLinesWithLineFeed) {
  // Reopening the writer from SetUp in binary mode makes line ends plain LF. The bytes are read
  // directly because Written would reject them.
  ASSERT_TRUE(w.OpenBinary(Path()));
  w.EndFolder();
  w.BeginFolder("x");
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(krvtest::ReadFile(Path()), "\t\t</Folder>\n\t\t<Folder>\n\t\t<name>x</name>\n");
}

// Names, descriptions and file names come from outside the fixed layout (photo names, user
// text): whatever they hold, the document stays well-formed and reads back as written.
TEST_F(KmlElementsTest, ForbiddenCharactersAndInvalidUtf8AreRepairedWhereTheyEnter) {
  // The explicit length 9 keeps the NUL, which would otherwise end the string. The literal is
  // split so that "e" is not read as one more hex digit of \xC3.
  const std::string bad(
      "N\0a\x01m\xFF\xC3"
      "e",
      9);  // NUL, U+0001, a stray byte, a cut sequence
  // Every call here takes bad in each text slot it has. The tail closes the document, so Written
  // is not used.
  w.WriteKmlHead(bad, false);
  w.BeginFolder(bad);
  w.WritePointPlacemark(true, bad, bad, bad, bad, 0, bad, bad);
  w.WriteHiddenPointPlacemark(0, bad, "121,25,0");
  w.WritePhotoPlacemark(false, bad, bad, "121,25,0", bad, bad, bad, false, "");
  w.EndFolder();
  ASSERT_TRUE(w.WriteKmlTail());

  // xmllint exits non-zero on a malformed document, and its error text is shown with the failure.
  const krvtest::ToolResult lint = krvtest::RunTool({"xmllint", "--noout", Path()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(Path().c_str()));
  // In each placemark name, NUL and U+0001 are dropped, and the stray byte and the cut sequence
  // each become U+FFFD (EF BF BD).
  const std::string repaired =
      "Nam\xEF\xBF\xBD\xEF\xBF\xBD"
      "e";
  for (pugi::xpath_node n : doc.select_nodes("//Placemark/name")) {
    std::string text = n.node().text().get();
    // Strips the tabs, CR and LF the layout puts around a name. An empty result stays empty,
    // because find_last_not_of gives npos and npos + 1 is 0.
    text.erase(0, text.find_first_not_of("\t\r\n"));
    text.erase(text.find_last_not_of("\t\r\n") + 1);
    EXPECT_EQ(text, repaired);
  }
}

TEST_F(KmlElementsTest, OutsideTextKeepsTheDocumentWellFormed) {
  // evil holds the XML specials, both quote kinds and a CDATA end. html adds markup, a "]]]]>" and
  // a lone "]]", all of which a CDATA section must carry.
  const std::string evil = "A & B <c> \"q\" 'a' ]]> end";
  const std::string html = "<b>x</b> ]]> & ]]]]> ]]";
  w.WriteKmlHead(evil, true);
  w.BeginTrack(0, 5, true, evil);
  w.WriteLine(6, "121,25,0");
  w.EndTrack(html);
  w.BeginFolderEx(evil, evil, evil);
  w.WritePointPlacemark(true, evil, html, evil, evil, 1, evil, "http://h/i.png?a=1&b=<2>");
  w.WriteLinePlacemark(0, evil, evil, evil);
  w.WriteHiddenPointPlacemark(0, evil, evil);
  w.WritePhotoPlacemark(false, "it's <a>&]]>.jpg", html, evil, "1'", "2>", "", false, "");
  w.WritePhotoPlacemark(false, "v]]>.avi", html, evil, "", "", evil, true, "");
  w.EndFolder();
  ASSERT_TRUE(w.WriteKmlTail());

  const krvtest::ToolResult lint = krvtest::RunTool({"xmllint", "--noout", Path()});
  EXPECT_EQ(lint.exitCode, 0) << lint.err;

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(Path().c_str()));
  const pugi::xml_node document = doc.child("kml").child("Document");
  // A split CDATA section reads back as several nodes: join them.
  auto trimmed = [](pugi::xml_node n) {
    std::string s;
    for (pugi::xml_node c : n.children()) s += c.value();
    const size_t a = s.find_first_not_of("\t\r\n");
    const size_t b = s.find_last_not_of("\t\r\n");
    // An all-whitespace or empty value gives an empty string instead of a substr from npos.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  // The parser undoes the escaping, so the name must match evil byte for byte.
  EXPECT_EQ(trimmed(document.child("name")), evil);
  std::vector<std::string> descriptions;
  for (pugi::xpath_node n : doc.select_nodes("//Placemark/description")) descriptions.push_back(trimmed(n.node()));
  // The four descriptions are the track's from EndTrack, the point placemark's and the two photo
  // placemarks'. The line and hidden placemarks write none.
  ASSERT_EQ(descriptions.size(), 4u);
  EXPECT_EQ(descriptions[0], html);
  EXPECT_EQ(descriptions[1], html);
  // The CDATA text comes back raw, so the entity-escaped file name inside the img src stays as
  // written.
  EXPECT_EQ(descriptions[2].rfind(html + "<br><img src='it&#39;s &lt;a&gt;&amp;]]&gt;.jpg' ", 0), 0u)
      << descriptions[2];
  // The video's file name follows a line end in the description and is escaped the same way.
  EXPECT_EQ(descriptions[3], html + "\nv]]&gt;.avi");  // the parser folds CR LF
  std::vector<std::string> names;
  for (pugi::xpath_node n : doc.select_nodes("//Placemark/name")) names.push_back(trimmed(n.node()));
  // Six names: the track placemark's fixed name at index 0, then point, line and hidden at 1–3,
  // then the photo and the video.
  ASSERT_EQ(names.size(), 6u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(names[i], evil);
  EXPECT_EQ(names[4], "it's <a>&]]>.jpg");
  EXPECT_EQ(names[5], evil);
  // The icon address with & and angle brackets must read back whole from the point placemark's own
  // IconStyle.
  EXPECT_EQ(trimmed(doc.select_node("//Point/../Style/IconStyle/Icon/href").node()), "http://h/i.png?a=1&b=<2>");
}
}  // namespace
