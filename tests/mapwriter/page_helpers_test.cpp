// The message line, data loader and script escapers that every map page carries come from one
// block: each page writer emits it exactly once, whole, and defines none of its functions a second
// time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "support/TestSupport.h"

namespace {
using krvtest::ReadFile;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Lines without their leading tabs, so blocks written at different depths compare alike.
std::string Untabbed(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && c == '\t') continue;
    lineStart = c == '\n';
    out += c;
  }
  return out;
}

class PageHelpersTest : public krvtest::CoreTest {
 protected:
  std::string Write(const std::function<void(CMapFileWriter&)>& body) {
    CMapFileWriter w;
    EXPECT_TRUE(w.Open((tmp / "page.html").string()));
    body(w);
    EXPECT_TRUE(w.Close());
    return ReadFile(tmp / "page.html");
  }
};

TEST_F(PageHelpersTest, EveryPageWriterEmitsTheOneHelperBlockOnce) {
  g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  const auto block = [this](MapScriptSetting setting) {
    return Untabbed(Write([setting](CMapFileWriter& w) { WritePageHelpers(w, 0, setting); }));
  };
  ASSERT_NE(block(MapScriptSetting::GoogleMaps).find("function LoadDataFile(file, done)"), std::string::npos);
  // Without its map script a page names the setting that gives its address.
  EXPECT_NE(block(MapScriptSetting::GoogleMaps)
                .find("\"The map service is unavailable: the map script could not be loaded. Its address is the "
                      "setting GoogleMapsScriptUrl in the settings file ~/.config/KRV_Tool/KRV_Tool.ini.\""),
            std::string::npos);
  EXPECT_NE(block(MapScriptSetting::VirtualEarth).find("the setting VirtualEarthScriptUrl in the settings file"),
            std::string::npos);

  const struct {
    const char* page;
    MapScriptSetting setting;
    std::function<void(CMapFileWriter&)> write;
  } kPages[] = {
      {"track page (Google Maps)", MapScriptSetting::GoogleMaps,
       [](CMapFileWriter& w) { w.WriteTrackPageHead(true, "25,121", false); }},
      {"track page (Virtual Earth)", MapScriptSetting::VirtualEarth,
       [](CMapFileWriter& w) { w.WriteTrackPageHead(false, "25,121", false); }},
      {"photo-track page", MapScriptSetting::GoogleMaps,
       [](CMapFileWriter& w) {
         w.WritePhotoTrackPage(5, "", "", "25,121", "00ff00", "PGM_Photo1.xml", "", false, false, "", false);
       }},
      {"position picker", MapScriptSetting::GoogleMaps,
       [](CMapFileWriter& w) { w.WritePositionPickerPage(0, "25,121", 0); }},
      {"mark page", MapScriptSetting::GoogleMaps, [](CMapFileWriter& w) { w.WriteMarkPage(9, 25, 121); }},
  };
  for (const auto& p : kPages) {
    const std::string page = Untabbed(Write(p.write));
    EXPECT_EQ(Count(page, block(p.setting)), 1) << p.page;
    for (const char* name : {"function ShowPageMessage(", "function ShowMapUnavailable(", "function ParseXmlText(",
                             "function DataFileText(", "function LoadDataFile(", "function HtmlText(",
                             "function LinesHtml(", "function SafeUrl("})
      EXPECT_EQ(Count(page, name), 1) << p.page << ": " << name;
  }
}

// The message without a map script names the settings file the program read, as a text of the
// script string it stands in: no name can end the string, the script or the line.
TEST_F(PageHelpersTest, TheMapUnavailableMessageNamesTheSettingsFileInItsScriptString) {
  const struct {
    const char* fileName;  // null: as before the file is read
    const char* inScript;
  } cases[] = {
      {nullptr, "~/.config/KRV_Tool/KRV_Tool.ini"},
      {"/srv/cfg/KRV_Tool/KRV_Tool.ini", "/srv/cfg/KRV_Tool/KRV_Tool.ini"},
      {"/tmp/a \"b\" </script> & 'c'\n\\/KRV_Tool.ini",
       "/tmp/a \\\"b\\\" \\x3C/script\\x3E \\x26 \\'c\\'\\n\\\\/KRV_Tool.ini"},
  };
  const std::string plain = Write([](CMapFileWriter& w) { WritePageHelpers(w, 0, MapScriptSetting::GoogleMaps); });
  for (const auto& c : cases) {
    if (c.fileName) g_strSettingsFileName = c.fileName;
    const std::string block = Write([](CMapFileWriter& w) { WritePageHelpers(w, 0, MapScriptSetting::GoogleMaps); });
    EXPECT_NE(block.find(std::string("GoogleMapsScriptUrl in the settings file ") + c.inScript + ".\");\r\n"),
              std::string::npos)
        << c.inScript;
    EXPECT_EQ(Count(block, "\n"), Count(plain, "\n")) << c.inScript;
  }
}

// Every page shows its messages in one message line: the same element and style rule, once each.
TEST_F(PageHelpersTest, EveryPageHasTheOneMessageLine) {
  const std::string element = Untabbed(Write([](CMapFileWriter& w) { WritePageMessageElement(w, 0); }));
  const std::string sheet = Untabbed(Write([](CMapFileWriter& w) { WritePageStyleSheet(w, 0, ""); }));
  const std::string rule = sheet.substr(sheet.find(".message {"), sheet.find("-->") - sheet.find(".message {"));
  const struct {
    const char* page;
    std::function<void(CMapFileWriter&)> write;
  } kPages[] = {
      {"track page", [](CMapFileWriter& w) { w.WriteTrackPageBodyHead(1, "KRV", 10, true); }},
      {"photo-track page",
       [](CMapFileWriter& w) {
         w.WritePhotoTrackPage(5, "", "", "25,121", "00ff00", "PGM_Photo1.xml", "", false, false, "", false);
       }},
      {"position picker", [](CMapFileWriter& w) { w.WritePositionPickerPage(0, "25,121", 0); }},
      {"mark page", [](CMapFileWriter& w) { w.WriteMarkPage(9, 25, 121); }},
  };
  for (const auto& p : kPages) {
    const std::string page = Untabbed(Write(p.write));
    EXPECT_EQ(Count(page, element), 1) << p.page;
    EXPECT_EQ(Count(page, "id=\"PageMessage\""), 1) << p.page;
    EXPECT_EQ(Count(page, rule), 1) << p.page;
    EXPECT_EQ(Count(page, ".message"), 1) << p.page;
  }
}

}  // namespace
