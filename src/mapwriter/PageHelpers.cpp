#include "mapwriter/PageHelpers.h"

#include <string>
#include <string_view>

#include "common/Escape.h"
#include "mapwriter/MapFileWriter.h"

namespace {

// The mark page's inline copy starts with a line end after its script tag, and an XML
// declaration must come first: leading blanks are dropped before parsing.
// A script twin runs DataFileText(file, text); its text is either a string or, as the twins of
// long files are written, a function whose source holds the text as its comment. A load by
// script element finishes after the page's script has gone on, so only the newest load of a
// page counts: an older one that finishes later is dropped.
constexpr std::string_view kMessageRule =
    ".message {position: fixed; left: 0; right: 0; bottom: 0; z-index: 1000; padding: 4px; background: #ffffff; "
    "border: 1px solid #b22222; color: #b22222; font-weight: bold;}";

constexpr std::string_view kHelpers = R"PAGE(
function ShowPageMessage(text) {
var box = document.getElementById("PageMessage");
if (box == null) return;
box.textContent = text;
box.style.display = text ? "block" : "none";
}
function ShowMapUnavailable() {
ShowPageMessage("The map service is unavailable: the map script could not be loaded. Its address is the setting @SETTING@ in the settings file @SETTINGS_FILE@.");
}
function ParseXmlText(text) {
if (!text) return null;
var doc = new DOMParser().parseFromString(text.replace(/^\s+/, ""), "application/xml");
if (doc == null || doc.getElementsByTagName("parsererror").length > 0) return null;
if (doc.documentElement == null || doc.documentElement.nodeName != "params") return null;
return doc;
}
var DataTexts = {};
var DataLoads = 0;
function DataFileText(file, text) {
if (typeof text == "function") {
var source = String(text);
var start = source.indexOf("/*"), end = source.lastIndexOf("*/");
text = start >= 0 && end >= start + 2 ? source.substring(start + 2, end) : "";
}
DataTexts[file] = String(text);
}
function RequestText(file) {
try {
var request = new XMLHttpRequest();
request.open("GET", file, false);
request.send(null);
if (request.status == 200 || request.status == 0) return request.responseText;
} catch (e) {
}
return null;
}
function LoadDataFile(file, done) {
var load = ++DataLoads;
var doc = ParseXmlText(RequestText(file));
if (doc == null) {
var copy = document.getElementById(file);
if (copy != null) doc = ParseXmlText(copy.textContent);
}
if (doc != null) {
done(doc);
return;
}
var script = document.createElement("script");
var finish = function(loaded) {
var text = DataTexts[file];
delete DataTexts[file];
if (script.parentNode != null) script.parentNode.removeChild(script);
if (load != DataLoads) return;
var twin = loaded ? ParseXmlText(text) : null;
if (twin == null) ShowPageMessage("The data file " + file + " could not be loaded.");
done(twin);
};
script.onload = function() { finish(true); };
script.onerror = function() { finish(false); };
script.src = file + ".js";
(document.head || document.documentElement).appendChild(script);
}
function HtmlText(text) {
return String(text == null ? "" : text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}
function LinesHtml(text) {
return HtmlText(text).split("&lt;br&gt;").join("<br>");
}
function SafeUrl(text) {
var url = String(text == null ? "" : text).replace(/^[ ]+|[ ]+$/g, "");
if (/[\u0000-\u001f\u007f]/.test(url)) return "";
if (/^https?:\/\//i.test(url)) return url;
if (/^[^\/?#]*:/.test(url) || /^[\/\\][\/\\]/.test(url)) return "";
return url;
}
)PAGE";

}  // namespace

void WritePageBlock(CMapFileWriter& writer, unsigned depth, std::string_view block, BlockIndent indent) {
  while (!block.empty()) {
    const size_t end = block.find('\n');
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    size_t blanks = 0;
    while (blanks < line.size() && line[blanks] == ' ') ++blanks;
    if (blanks == line.size()) continue;
    const unsigned deeper = indent == BlockIndent::Nested ? static_cast<unsigned>(blanks / 2) : 0;
    writer.WriteLine(depth + deeper, line.substr(blanks));
  }
}

void WritePageStyleSheet(CMapFileWriter& writer, unsigned depth, std::string_view rules) {
  writer.WriteLine(depth, "<style type=\"text/css\">");
  writer.WriteLine(depth, "<!--");
  WritePageBlock(writer, depth, rules, BlockIndent::Flat);
  writer.WriteLine(depth, kMessageRule);
  writer.WriteLine(depth, "-->");
  writer.WriteLine(depth, "</style>");
}

void WritePageMessageElement(CMapFileWriter& writer, unsigned depth) {
  writer.WriteLine(depth, "<div id=\"PageMessage\" class=\"message\" style=\"display: none;\"></div>");
}

void WritePageHelpers(CMapFileWriter& writer, unsigned indent, MapScriptSetting setting) {
  // Both marks stand inside one double-quoted script string, the setting's before the file's.
  constexpr std::string_view kSettingMark = "@SETTING@", kFileMark = "@SETTINGS_FILE@";
  const std::string_view name =
      setting == MapScriptSetting::VirtualEarth ? "VirtualEarthScriptUrl" : "GoogleMapsScriptUrl";
  const size_t mark = kHelpers.find(kSettingMark);
  const size_t fileMark = kHelpers.find(kFileMark);
  std::string helpers(kHelpers.substr(0, mark));
  helpers += name;
  helpers += kHelpers.substr(mark + kSettingMark.size(), fileMark - mark - kSettingMark.size());
  helpers += EscapeJsString(writer.Addresses().settingsFileName);
  helpers += kHelpers.substr(fileMark + kFileMark.size());
  WritePageBlock(writer, indent, helpers, BlockIndent::Flat);
}
