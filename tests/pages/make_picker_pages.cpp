// Writes the position picker and mark pages of the browser tests, with the map script address the
// test server gives.   krv_make_picker_pages OUTDIR [--script-url URL]
// CPOSGM2.html: centre 24.5 N 121.25 E, preview texts "24.5" and "121.25".
// MyMark.xml + MyMark.html (zoom 1, centre 0,0, with the inline copy): marks 0 "Home" with a full
// icon path, 1 a name with commas and an icon without a backslash, 2 a name holding markup.
// "with, comma"/MyMark.xml + MyMark.html: the editor's own data file for a start folder whose path
// holds a comma, mark 0 with icon 4, mark 1 with icon 12.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/Settings.h"
#include "devicecontent/MarkEditing.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PickerPages.h"
#include "platform/OutputFile.h"

namespace {

constexpr const char* kMarks =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<params>\n"
    "<pnt name=\"Home\" lat=\"24.5\" lng=\"121.25\" alt=\"12\" icon=\"C:\\KRV505\\SYS\\ICON\\3.bmp\"/>\n"
    "<pnt name=\"Shop, north, gate\" lat=\"-33.9\" lng=\"18.4\" alt=\"0\" icon=\"7.bmp\"/>\n"
    "<pnt name=\"&lt;img src=x onerror=alert(1)&gt;\" lat=\"0\" lng=\"-0.5\" alt=\"0\" icon=\"1.bmp\"/>\n"
    "</params>\n";

bool WriteData(const std::string& path, const std::string& data) {
  OutputFile file;
  if (!file.Open(path, OutputFile::Mode::Binary)) return false;
  file.Write(data);
  return file.Close();
}

bool WriteMarkPage(const std::string& folder, const std::string& data) {
  CMapFileWriter w;
  if (!WriteData(folder + "/MyMark.xml", data) || !w.Open(folder + "/MyMark.html")) return false;
  w.WriteMarkPage(1, 0, 0, data);
  return w.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [--script-url URL]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  g_strGoogleMapsScriptUrl.clear();
  for (int i = 2; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--script-url") g_strGoogleMapsScriptUrl = argv[i + 1];
  g_strPreviewLat = "24.5";
  g_strPreviewLon = "121.25";
  CMapFileWriter w;
  if (!w.Open(out + "/CPOSGM2.html")) return 1;
  w.WritePositionPickerPage(0, "24.5,121.25", 0);
  if (!w.Close()) return 1;
  if (!WriteMarkPage(out, kMarks)) return 1;
  const std::string start = out + "/with, comma";
  std::error_code ec;
  std::filesystem::create_directories(start, ec);
  const std::string data = MarkPageData({{"4", "24.5", "121.25", "12", "Gate, east"}, {"12", "-1", "-2", "0", "B"}},
                                        start + "/KRV505/SYS/ICON");
  return WriteMarkPage(start, data) ? 0 : 1;
}
