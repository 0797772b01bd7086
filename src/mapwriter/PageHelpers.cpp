#include "mapwriter/PageHelpers.h"

#include <string_view>

#include "mapwriter/MapFileWriter.h"

namespace {

// The inline copy starts with a line end after its script tag, and an XML declaration must come
// first: leading blanks are dropped before parsing.
constexpr std::string_view kHelpers = R"PAGE(
function ShowPageMessage(text) {
var box = document.getElementById("PageMessage");
if (box == null) return;
box.textContent = text;
box.style.display = text ? "block" : "none";
}
function ShowMapUnavailable() {
ShowPageMessage("The map service is unavailable: the map script could not be loaded. Its address is the setting @SETTING@ in the settings file ~/.config/KRV_Tool/KRV_Tool.ini.");
}
function ParseXmlText(text) {
if (!text) return null;
var doc = new DOMParser().parseFromString(text.replace(/^\s+/, ""), "application/xml");
if (doc == null || doc.getElementsByTagName("parsererror").length > 0) return null;
if (doc.documentElement == null || doc.documentElement.nodeName != "params") return null;
return doc;
}
function importXML(file) {
var doc = null;
try {
var request = new XMLHttpRequest();
request.open("GET", file, false);
request.send(null);
if (request.status == 200 || request.status == 0) doc = ParseXmlText(request.responseText);
} catch (e) {
doc = null;
}
if (doc == null) {
var copy = document.getElementById(file);
if (copy != null) doc = ParseXmlText(copy.textContent);
}
if (doc == null) ShowPageMessage("The data file " + file + " could not be loaded.");
return doc;
}
)PAGE";

}  // namespace

void WritePageHelpers(CMapFileWriter& writer, unsigned indent, MapScriptSetting setting) {
  constexpr std::string_view kSettingMark = "@SETTING@";
  const std::string_view name =
      setting == MapScriptSetting::VirtualEarth ? "VirtualEarthScriptUrl" : "GoogleMapsScriptUrl";
  std::string_view block = kHelpers;
  while (!block.empty()) {
    const size_t end = block.find('\n');
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    if (line.empty()) continue;
    const size_t mark = line.find(kSettingMark);
    if (mark == std::string_view::npos) {
      writer.WriteLine(indent, line);
      continue;
    }
    std::string named(line.substr(0, mark));
    named += name;
    named += line.substr(mark + kSettingMark.size());
    writer.WriteLine(indent, named);
  }
}
