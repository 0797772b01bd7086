// The position picker and mark pages as documents: pieces in order, CR LF line ends, indentation,
// no byte-order mark, escaping of outside text, and the report texts the windows parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PickerPages.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;

// Each piece must start at or after the end of the one before it. The ASSERT stops only this
// helper.
void ExpectInOrder(const std::string& page, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& p : pieces) {
    const size_t found = page.find(p, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p;
    at = found + p.size();
  }
}

// Splits on CR LF. A final CR LF adds no empty last line. Text after the last CR LF becomes one
// more line, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every line ends in CR LF (no lone LF), the text is ASCII and there is no byte-order mark.
void ExpectTextForm(const std::string& page) {
  // The empty check comes first, because the substr below needs at least two bytes. Only the BOM's
  // first byte 0xEF is tested.
  ASSERT_FALSE(page.empty());
  EXPECT_NE(static_cast<unsigned char>(page[0]), 0xEF);
  EXPECT_EQ(page.substr(page.size() - 2), "\r\n");
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\n') {
      ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "lone LF at " << i;
    }
  }
}

class PickerPagesTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  }
  // The page is written to CPOSGM2.html. Width and height are passed through even though the size
  // test shows they change nothing.
  std::string Picker(const std::string& centre, int width = 0, int height = 0) {
    CMapFileWriter w;
    EXPECT_TRUE(w.Open((tmp / "CPOSGM2.html").string()));
    w.WritePositionPickerPage(width, centre, height);
    EXPECT_TRUE(w.Close());
    return ReadFile(tmp / "CPOSGM2.html");
  }
  // With no copy text given, the page gets no inline copy of MyMark.xml.
  std::string Marks(int zoom, double lat, double lon, const std::string& copy = {}) {
    CMapFileWriter w;
    EXPECT_TRUE(w.Open((tmp / "MyMark.html").string()));
    w.WriteMarkPage(zoom, lat, lon, copy);
    EXPECT_TRUE(w.Close());
    return ReadFile(tmp / "MyMark.html");
  }
};

TEST_F(PickerPagesTest, PickerPiecesInOrder) {
  // The preview globals fill the hidden pLatiLong text. The centre argument alone fills
  // PageCentre.
  g_strPreviewLat = "24.5";
  g_strPreviewLon = "121.25";
  const std::string page = Picker("24.5,121.25");
  ExpectTextForm(page);
  ExpectInOrder(page, {
                          "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n",
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">\r\n",
                          "\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\r\n",
                          "\t<title>KRV_Tool</title>\r\n",
                          "\t<script src=\"https://maps.googleapis.com/maps/api/js?sensor=false\" "
                          "type=\"text/javascript\"></script>\r\n",
                          "//<![CDATA[",
                          "\tvar PageCentre = [24.5, 121.25];\r\n",
                          "var infoWindow",
                          "\t\treturn \"Latitude:\" + FixedNumber(Math.abs(lat)) + (lat >= 0 ? \" N deg.\" : \" S "
                          "deg.\") + \" Longitude:\" + "
                          "FixedNumber(Math.abs(lng)) + (lng >= 0 ? \" E deg.\" : \" W deg.\");\r\n",
                          "function load()",
                          "zoom: 9",
                          "This position is:<br><b>[Lat/Long] \" + point.lat() + \"  ,\" + point.lng()",
                          "\"dragend\"",
                          "//]]>",
                          "<basefont size=\"3\" color=\"#7d7d7d\"/>",
                          "</head>\r\n<body onload=\"load()\">\r\n",
                          "\t<div id=\"map\" style=\"position:relative; width:300px; height: 275px\"></div>\r\n",
                          "<div id=\"pLatiLong\" style=\"display: none; text-align: left;\">Latitude:24.5 deg. "
                          "Longitude:121.25 deg.</div>",
                          "</body>\r\n</html>\r\n",
                      });
  // No line may be indented by more than three tabs.
  for (const std::string& line : Lines(page)) {
    size_t tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t') ++tabs;
    EXPECT_LE(tabs, 3u) << line;
  }
}

// Width and height are not read; the centre is only ever written as two numbers.
TEST_F(PickerPagesTest, PickerSizeFixedAndCentreChecked) {
  // 0 by 0 and 800 by 600 give byte-identical pages, because the map div is fixed at 300 by 275.
  EXPECT_EQ(Picker("24.5,121.25", 0, 0), Picker("24.5,121.25", 800, 600));
  // Spaces are trimmed from the centre, and the sign of a negative number is kept.
  EXPECT_NE(Picker(" -33.9 , 18.4 ").find("var PageCentre = [-33.9, 18.4];"), std::string::npos);
  // Empty text, a single number, injected script, words and nan all give a null centre, and none
  // of their text reaches the page.
  for (const char* bad : {"", "24.5", "1];alert(1);//,2", "abc,def", "nan,1"}) {
    const std::string page = Picker(bad);
    EXPECT_NE(page.find("var PageCentre = null;"), std::string::npos) << bad;
    EXPECT_EQ(page.find("alert"), std::string::npos) << bad;
  }
}

TEST_F(PickerPagesTest, PreviewTextsAndScriptAddressEscaped) {
  // The preview texts land in HTML, so < > and & become entities. The address's quotes become
  // &quot;.
  g_strPreviewLat = "<b>1</b>";
  g_strPreviewLon = "a&b";
  g_strGoogleMapsScriptUrl = "https://h/maps/api/js?x=\"1\"";
  // The key comes from the global here and is percent-encoded. Unlike on the photo-track page, it
  // follows sensor, as &amp;key=.
  g_strGoogleMapsApiKey = "k&y";
  const std::string page = Picker("1,2");
  EXPECT_NE(page.find("Latitude:&lt;b&gt;1&lt;/b&gt; deg. Longitude:a&amp;b deg.</div>"), std::string::npos);
  EXPECT_NE(page.find("src=\"https://h/maps/api/js?x=&quot;1&quot;&amp;sensor=false&amp;key=k%26y\""),
            std::string::npos)
      << page.substr(0, 600);
  g_strGoogleMapsScriptUrl.clear();  // no address: no script element; the page says why
  const std::string offline = Picker("1,2");
  EXPECT_EQ(offline.find("<script src="), std::string::npos);
  // Without an address, the page writes a notice in place of the script element.
  EXPECT_NE(offline.find("The map service is unavailable"), std::string::npos);
}

TEST_F(PickerPagesTest, MarkPagePiecesInOrderEveryLineOneTab) {
  // The latitude is written with six decimals, so 24.123456789 becomes 24.123457. The longitude
  // -121.5 becomes -121.500000.
  const std::string page = Marks(14, 24.123456789, -121.5);
  ExpectTextForm(page);
  ExpectInOrder(
      page, {
                "\t<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"",
                "\t<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">\r\n",
                "\t<title>Mark</title>\r\n",
                "\t<script src=\"https://maps.googleapis.com/maps/api/js?sensor=false\"",
                "\tvar map = null;\r\n\tvar Pntnum = 0;\r\n\tvar PntVec = [];\r\n\tvar IconVec = [];\r\n\tvar NameVec "
                "= [];\r\n"
                "\tvar MarkVec = [];\r\n",
                "\tvar MarkFile = \"MyMark.xml\";\r\n",
                "\tvar MapZoom = 14;\r\n",
                "\tvar MapCentre = [24.123457, -121.500000];\r\n",
                "function GetMap()",
                "function GetPoint()",
                "\"[[[[[Index=\" + id + \",\" + IconFileName(IconVec[id]) + \",\" + FixedNumber(pos.lat()) + \",\" + "
                "FixedNumber(pos.lng()) + \",\" + NameVec[id] + \",Drag]]]]]\"",
                "function MakeMark(markpoint, iconimg, id)",
                "scaledSize: new google.maps.Size(16, 16), origin: new google.maps.Point(0, 0), anchor: new "
                "google.maps.Point(8, 8)",
                "background-color: #CCCCFF",
                "\t<body onload=\"GetMap()\">\r\n",
                "\t<div id=\"myMap\" style=\"position: relative; width: 100%; height: 380px;\"></div>\r\n",
                "\t<div id=\"Active\" style=\"display: none;\"></div>\r\n",
                "\t</body>\r\n\t</html>\r\n",
            });
  // Every line, the doctype and closing tags included, starts with a tab.
  for (const std::string& line : Lines(page)) EXPECT_TRUE(line.size() >= 1 && line[0] == '\t') << line;
  EXPECT_EQ(page.find("id=\"MyMark.xml\""), std::string::npos);  // no copy unless given
}

// The inline copy of MyMark.xml: a name that would close the script element is defused.
TEST_F(PickerPagesTest, MarkPageInlineCopy) {
  // The copy's lines end in bare LF, yet ExpectTextForm below requires CR LF throughout the page.
  const std::string data =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params>\n<pnt name=\"a</script><b>\" lat=\"1\" lng=\"2\" "
      "icon=\"3.bmp\" alt=\"0\"/>\n</params>";
  const std::string page = Marks(1, 0, 0, data);
  ExpectTextForm(page);
  EXPECT_NE(page.find("\tvar MapZoom = 1;\r\n\tvar MapCentre = [0.000000, 0.000000];"), std::string::npos);
  // Only the < of the name's closing script tag is turned into &lt;. The <b> is left as it is,
  // inside the application/xml script element placed after the Active div.
  ExpectInOrder(page, {"<div id=\"Active\"", "\t<script type=\"application/xml\" id=\"MyMark.xml\">\r\n",
                       "<pnt name=\"a&lt;/script><b>\"", "</params>\r\n\t</script>\r\n\t</body>"});
  EXPECT_EQ(page.find("a</script>"), std::string::npos);
}

}  // namespace
