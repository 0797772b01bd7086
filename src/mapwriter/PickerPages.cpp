// The position picker page (one draggable marker whose position the page reports as text) and
// the mark page (the device's point marks from MyMark.xml, each draggable, a drag reported as text).
// Both run without the map script, saying the map service is unavailable, and show outside text
// (mark names, icon paths, preview texts) only escaped for where it lands.
#include "mapwriter/PickerPages.h"

#include <cmath>
#include <string>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"

std::string g_strPreviewLat;
std::string g_strPreviewLon;

namespace {

[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset([] {
  g_strPreviewLat.clear();
  g_strPreviewLon.clear();
});

constexpr std::string_view kDocType =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
constexpr std::string_view kHtml =
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">";
constexpr std::string_view kMeta = "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>";

// Shared by both pages; nothing here touches the map API unless it loaded. Positions are reported
// as the script prints numbers (the shortest form that reads back the same), but never with the
// exponent it uses below 1e-6: the windows read them as typed decimals, which have none.
constexpr std::string_view kHelpers = R"PAGE(
function MapApiLoaded() {
  return typeof google == "object" && google != null && typeof google.maps == "object" && typeof google.maps.Map == "function";
}
function FixedNumber(x) {
  var s = String(x), e = s.indexOf("e");
  if (e < 0) return s;
  var sign = s.charAt(0) == "-" ? "-" : "";
  var digits = s.substring(sign.length, e).replace(".", ""), exponent = Number(s.substring(e + 1));
  return exponent < 0 ? sign + "0." + "0".repeat(-exponent - 1) + digits : s;
}
)PAGE";

// The picker's script, after its centre. The report text is what the geotagging window parses:
// single blanks between the words, absolute values with the hemisphere letter.
constexpr std::string_view kPickerScript = R"PAGE(
var infoWindow = MapApiLoaded() ? new google.maps.InfoWindow() : null;
var Shape_ModifyPoint = null;
function PositionText(lat, lng) {
  return "Latitude:" + FixedNumber(Math.abs(lat)) + (lat >= 0 ? " N deg." : " S deg.") + " Longitude:" + FixedNumber(Math.abs(lng)) + (lng >= 0 ? " E deg." : " W deg.");
}
function ReportPosition(lat, lng) {
  var box = document.getElementById("pLatiLong");
  if (box != null) box.textContent = PositionText(lat, lng);
}
function load() {
  if (PageCentre == null) {
    ShowPageMessage("No position was given.");
    return;
  }
  ReportPosition(PageCentre[0], PageCentre[1]);
  if (!MapApiLoaded()) {
    ShowMapUnavailable();
    return;
  }
  var point = new google.maps.LatLng(PageCentre[0], PageCentre[1]);
  var map = new google.maps.Map(document.getElementById("map"), {zoom: 9, center: point, mapTypeId: google.maps.MapTypeId.ROADMAP, scaleControl: true});
  google.maps.event.addListener(map, "click", function() { infoWindow.close(); });
  Shape_ModifyPoint = new google.maps.Marker({position: point, map: map, draggable: true});
  google.maps.event.addListener(Shape_ModifyPoint, "click", function() {
    infoWindow.setContent("This position is:<br><b>[Lat/Long] " + point.lat() + "  ," + point.lng() + "</b>");
    infoWindow.open(map, Shape_ModifyPoint);
  });
  google.maps.event.addListener(Shape_ModifyPoint, "dragstart", function() { infoWindow.close(); });
  google.maps.event.addListener(Shape_ModifyPoint, "dragend", function() {
    point = Shape_ModifyPoint.getPosition();
    map.setCenter(point);
    ReportPosition(point.lat(), point.lng());
  });
}
)PAGE";

constexpr std::string_view kMarkState = R"PAGE(
var map = null;
var Pntnum = 0;
var PntVec = [];
var IconVec = [];
var NameVec = [];
var MarkVec = [];
var infoWindow = MapApiLoaded() ? new google.maps.InfoWindow() : null;
var MarkFile = "MyMark.xml";
)PAGE";

// The drag report is what the mark editor parses: index, icon file, latitude, longitude from the
// first four fields, the name (which may hold commas) up to ",Drag]]]]]". The icon file is the
// name after the last "\" or "/" of the path: a folder may hold commas too.
constexpr std::string_view kMarkScript = R"PAGE(
function IconFileName(icon) {
  var path = String(icon == null ? "" : icon);
  return path.substring(Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/")) + 1);
}
function GetMap() {
  if (!MapApiLoaded()) {
    ShowMapUnavailable();
    return;
  }
  map = new google.maps.Map(document.getElementById("myMap"), {zoom: MapZoom, center: new google.maps.LatLng(MapCentre[0], MapCentre[1]), mapTypeId: google.maps.MapTypeId.ROADMAP, scaleControl: true});
  GetPoint();
}
function GetPoint() {
  LoadDataFile(MarkFile, ShowMarks);
}
function ShowMarks(doc) {
  if (doc == null) return;
  var pnts = doc.getElementsByTagName("pnt");
  for (var i = 0; i < pnts.length; i++) {
    var lat = parseFloat(pnts[i].getAttribute("lat")), lng = parseFloat(pnts[i].getAttribute("lng"));
    NameVec.push(pnts[i].getAttribute("name") || "");
    PntVec.push(isFinite(lat) && isFinite(lng) ? new google.maps.LatLng(lat, lng) : null);
    IconVec.push(pnts[i].getAttribute("icon") || "");
  }
  Pntnum = pnts.length;
  for (var k = 0; k < Pntnum; k++) {
    if (PntVec[k] != null) MakeMark(PntVec[k], IconVec[k], k);
    else MarkVec.push(null);
  }
}
function MarkCard(id, pos, state) {
  return "<p align=\"left\"><br>Index:" + id + "<br>Icon:" + HtmlText(IconFileName(IconVec[id])) + "<br>Latitude: " + pos.lat() +
      "<br>Longitude: " + pos.lng() + "<br>Name:" + HtmlText(NameVec[id]) + "<br>State: " + state + "</p>";
}
function DragReport(id, pos) {
  return "[[[[[Index=" + id + "," + IconFileName(IconVec[id]) + "," + FixedNumber(pos.lat()) + "," + FixedNumber(pos.lng()) + "," + NameVec[id] + ",Drag]]]]]";
}
function MakeMark(markpoint, iconimg, id) {
  var url = SafeUrl(iconimg);
  var icon = url == "" ? null : {url: url, scaledSize: new google.maps.Size(16, 16), origin: new google.maps.Point(0, 0), anchor: new google.maps.Point(8, 8)};
  var marker = new google.maps.Marker({position: markpoint, icon: icon, draggable: true, title: String(id)});
  marker.setMap(map);
  MarkVec.push(marker);
  google.maps.event.addListener(marker, "click", function() {
    infoWindow.close();
    infoWindow.setContent(MarkCard(id, marker.getPosition(), "Click"));
    infoWindow.open(map, marker);
  });
  google.maps.event.addListener(marker, "mouseout", function() { infoWindow.close(); });
  google.maps.event.addListener(marker, "dragstart", function() { infoWindow.close(); });
  google.maps.event.addListener(marker, "dragend", function() {
    infoWindow.setContent(MarkCard(id, marker.getPosition(), "Drag"));
    infoWindow.open(map, marker);
    var box = document.getElementById("Active");
    if (box != null) box.textContent = DragReport(id, marker.getPosition());
  });
}
)PAGE";

constexpr std::string_view kMarkStyle = R"PAGE(
body {font-family: Arial; font-size: small; background-color: #CCCCFF; margin: 0; padding: 0;}
a:hover {color: red; text-decoration: underline;}
)PAGE";

void WriteScriptTag(CMapFileWriter& w, unsigned indent) {
  const std::string url = TrackPageScriptUrl(true, w.Addresses());
  if (!url.empty())
    w.WriteLine(indent, "<script src=\"" + EscapeXmlText(url) + "\" type=\"text/javascript\"></script>");
}

void AppendCoordinate(std::string& line, double value) {
  AppendFixed(line, std::isfinite(value) ? value : 0.0, 6);  // nan/inf would break the script
}

}  // namespace

void CMapFileWriter::WritePositionPickerPage(int /*width*/, std::string_view centre, int /*height*/) {
  WriteLine(0, kDocType);
  WriteLine(0, kHtml);
  WriteLine(0, "<head>");
  WriteLine(1, kMeta);
  WriteLine(1, "<title>KRV_Tool</title>");
  WriteScriptTag(*this, 1);
  WriteLine(1, "<script type=\"text/javascript\">");
  WriteLine(1, "//<![CDATA[");
  std::string lat, lng;
  WriteLine(1, ParseCoordinatePair(centre, lat, lng) ? "var PageCentre = [" + lat + ", " + lng + "];"
                                                     : std::string("var PageCentre = null;"));
  WritePageBlock(*this, 1, kHelpers, BlockIndent::Nested);
  WritePageHelpers(*this, 1, MapScriptSetting::GoogleMaps);
  WritePageBlock(*this, 1, kPickerScript, BlockIndent::Nested);
  WriteLine(1, "//]]>");
  WriteLine(1, "</script>");
  // The window shows the page narrow: the message line in the mark page's smaller type, and a long
  // word of it (the settings file's path) broken where it must rather than run out of sight.
  WritePageStyleSheet(*this, 1,
                      "body {margin: 0; padding: 0;}\n"
                      "#PageMessage {font-family: Arial, sans-serif; font-size: small; overflow-wrap: anywhere;}");
  WriteLine(1, "<basefont size=\"3\" color=\"#7d7d7d\"/>");
  WriteLine(0, "</head>");
  WriteLine(0, "<body onload=\"load()\">");
  WriteLine(1, "<div id=\"map\" style=\"position:relative; width:300px; height: 275px\"></div>");
  WriteLine(1, "<div id=\"pLatiLong\" style=\"display: none; text-align: left;\">Latitude:" +
                   EscapeHtmlText(g_strPreviewLat) + " deg. Longitude:" + EscapeHtmlText(g_strPreviewLon) +
                   " deg.</div>");
  WritePageMessageElement(*this, 1);
  WriteLine(0, "</body>");
  WriteLine(0, "</html>");
}

void CMapFileWriter::WriteMarkPage(int zoom, double centreLat, double centreLon, std::string_view dataCopy) {
  WriteLine(1, kDocType);
  WriteLine(1, kHtml);
  WriteLine(1, "<head>");
  WriteLine(1, kMeta);
  WriteLine(1, "<title>Mark</title>");
  WriteScriptTag(*this, 1);
  WriteLine(1, "<script type=\"text/javascript\">");
  WriteLine(1, "//<![CDATA[");
  WritePageBlock(*this, 1, kMarkState, BlockIndent::Flat);
  std::string line = "var MapZoom = ";
  AppendInt(line, zoom);
  line += ';';
  WriteLine(1, line);
  line = "var MapCentre = [";
  AppendCoordinate(line, centreLat);
  line += ", ";
  AppendCoordinate(line, centreLon);
  line += "];";
  WriteLine(1, line);
  WritePageBlock(*this, 1, kHelpers, BlockIndent::Flat);
  WritePageHelpers(*this, 1, MapScriptSetting::GoogleMaps);
  WritePageBlock(*this, 1, kMarkScript, BlockIndent::Flat);
  WriteLine(1, "//]]>");
  WriteLine(1, "</script>");
  WritePageStyleSheet(*this, 1, kMarkStyle);
  WriteLine(1, "</head>");
  WriteLine(1, "<body onload=\"GetMap()\">");
  WriteLine(1, "<div id=\"myMap\" style=\"position: relative; width: 100%; height: 380px;\"></div>");
  WriteLine(1, "<div id=\"Active\" style=\"display: none;\"></div>");
  WritePageMessageElement(*this, 1);
  if (!dataCopy.empty()) {
    WriteTrackPageDataCopyHead("MyMark.xml");
    if (OutputFile* file = File()) {
      file->Write(ScriptDataText(dataCopy));
      if (dataCopy.back() != '\n') file->Write("\n");
    }
    WriteTrackPageDataCopyTail();
  }
  WriteLine(1, "</body>");
  WriteLine(1, "</html>");
}
