// The script half of the track viewer page: document head, global state, the page functions,
// the case statements, the data-file loader and the bounds variables.
// No statement at the top level touches the map API: when the map script did not load, the page
// still runs, says so, and every handler returns quietly instead of throwing.
#include <string>

#include "common/Escape.h"
#include "common/Format.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "mapwriter/TrackPage.h"

namespace {

// Doctype of Google pages; the other kind uses the Transitional doctype below.
constexpr std::string_view kGoogleDocType =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";
constexpr std::string_view kEarthDocType =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

// Globals both kinds share: nowTrack, nowTime and gpsLogs hold the shown entry's points, nowtotal
// their count and nowShapeID the current point. FirstFlag stays 1 until GetMap finishes, so
// ChangeColor draws nothing before the first load. When allPushFlag is 1, descriptions,
// ChangeColor, ShowAllShapes and REF take their push-log paths. nowxml and cname, cpoint, ctime
// and cdis are set by the selected case.
constexpr std::string_view kCommonState = R"PAGE(
    var map = null;
    var nowShapeID = 0;
    var nowtotal = 0;
    var FirstFlag = 1;
    var nowConnectTrack = null;
    var nowPushTrack = null;
    var nowTrack = [];
    var nowTime = [];
    var nowCurrentPoint = null;
    var allPushFlag = 0;
    var gpsLogs = [];
    var nowxml = "";
    var cname = "";
    var cpoint = "";
    var ctime = "";
    var cdis = "";
)PAGE";

// Google-only overlay handles: the drawn polyline, the bounds REF fits when they are set, and
// every marker placed through createMarker, which ClearMapOverlays removes.
constexpr std::string_view kGoogleState = R"PAGE(
    var nowCurrentPolyline = null;
    var nowBounds = null;
    var Marks = [];
)PAGE";

// MapReady is computed before any icon is made, so when the API is absent MakeIcon and infoWindow
// are null instead of throwing; icons are 24-pixel squares anchored at their centre, 12 by 12.
constexpr std::string_view kGoogleIcons = R"PAGE(
    var MapReady = MapApiLoaded();
    var iconstart = MakeIcon("track_start.png");
    var iconend = MakeIcon("track_end.png");
    var iconpower = MakeIcon("marker.png");
    var iconcurrent = MakeIcon("center.png");
    var iconpush = MakeIcon("push_to_log.png");
    var infoWindow = MapReady ? new google.maps.InfoWindow() : null;
    var SpeedIcons = {};
    function MapApiLoaded() {
      return typeof google == "object" && google != null && typeof google.maps == "object" && typeof google.maps.Map == "function";
    }
    function MakeIcon(file) {
      if (!MapReady) return null;
      return {url: IconFolder + file, scaledSize: new google.maps.Size(24, 24), origin: new google.maps.Point(0, 0), anchor: new google.maps.Point(12, 12)};
    }
)PAGE";

// The VEMap page needs only the API check; nowid is the polyline id given to VEPolyline, and the
// loader resets it.
constexpr std::string_view kEarthIcons = R"PAGE(
    var nowid = null;
    var MapReady = MapApiLoaded();
    function MapApiLoaded() {
      return typeof VEMap == "function";
    }
)PAGE";

// Helpers both kinds share: the point descriptions and the 1-based point lists.
constexpr std::string_view kCommonHelpers = R"PAGE(
    function IsListed(list, number) {
      return list != null && list.indexOf(number) >= 0;
    }
    function PointDescription(number) {
      var strDes = "";
      if (allPushFlag == 1) strDes = "(Push LOG)";
      else if (number == 0) strDes = "(Start)";
      else if (number == nowtotal - 1) strDes = "(End)";
      else if (IsListed(nowConnectTrack, number + 1)) strDes = "(Shake Power on)";
      else if (IsListed(nowPushTrack, number + 1)) strDes = "(Push LOG)";
      var time = LinesHtml(nowTime[number]);
      return "<p align=\"left\">" + strDes + "Point number #" + (number + 1) + "<br>Latitude: " + PointLat(number) + "<br>Longitude: " + PointLng(number) + "<br>Time: " + time + "</p>";
    }
    function MarkListedPoints(list, icon) {
      var k = 0;
      for (var n = 2; n <= nowtotal - 1 && k < list.length; n++) {
        while (k < list.length && list[k] < n) k++;
        if (k < list.length && list[k] == n) {
          AddPointMarker(n - 1, icon);
          k++;
        }
      }
    }
)PAGE";

// GetMap is built from this head, the kind's map construction line, the kind's tail and then the
// shared end. Any exception while building sets map to null, so later handlers return quietly.
constexpr std::string_view kGoogleGetMapHead = R"PAGE(
    function GetMap() {
      if (MapReady) {
        try {
)PAGE";

// Adds the speed bar image as a bottom-left legend and closes the info window on any click on the
// map.
constexpr std::string_view kGoogleGetMapTail = R"PAGE(
          var legend = document.createElement("div");
          legend.style.padding = "10px";
          var bar = document.createElement("img");
          bar.src = IconFolder + "SPEEDBAR.gif";
          bar.alt = "";
          legend.appendChild(bar);
          legend.index = 1;
          map.controls[google.maps.ControlPosition.BOTTOM_LEFT].push(legend);
          google.maps.event.addListener(map, "click", function() { infoWindow.close(); });
        } catch (e) {
          map = null;
        }
      }
)PAGE";

constexpr std::string_view kEarthGetMapHead = R"PAGE(
    function GetMap() {
      if (MapReady) {
        try {
          map = new VEMap("myMap");
)PAGE";

constexpr std::string_view kEarthGetMapTail = R"PAGE(
        } catch (e) {
          map = null;
        }
      }
)PAGE";

// Steps 2 to 4 of GetMap, the same on both kinds.
constexpr std::string_view kGetMapEnd = R"PAGE(
      if (map == null) {
        ShowMapUnavailable();
        return;
      }
      document.getElementById("colorselect").value = "#0000ff";
      document.getElementById("Widthselect").value = "5";
      ChangeColor();
      var list = document.getElementById("alltrack");
      var last = list.options.length - 1;
      if (hasPushPoints == 1 && last > 0) last = last - 1;
      if (last >= 0) {
        list.selectedIndex = last;
        ChangeName(list.options[last].value);
      }
      FirstFlag = 0;
    }
)PAGE";

// ClearMapOverlays removes every marker in Marks, the polyline and the current-point marker.
// ShowPoly redraws the track from nowTrack in the selected colour and width, replacing any earlier
// line.
constexpr std::string_view kGoogleDrawing = R"PAGE(
    function ClearMapOverlays() {
      for (var i = 0; i < Marks.length; i++) Marks[i].setMap(null);
      Marks = [];
      if (nowCurrentPolyline != null) {
        nowCurrentPolyline.setMap(null);
        nowCurrentPolyline = null;
      }
      if (nowCurrentPoint != null) {
        nowCurrentPoint.setMap(null);
        nowCurrentPoint = null;
      }
    }
    function ShowPoly() {
      if (map == null || nowTrack.length == 0) return;
      if (nowCurrentPolyline != null) nowCurrentPolyline.setMap(null);
      var color = document.getElementById("colorselect").value;
      var width = parseInt(document.getElementById("Widthselect").value, 10);
      nowCurrentPolyline = new google.maps.Polyline({path: nowTrack, strokeColor: color, strokeOpacity: 1, strokeWeight: width});
      nowCurrentPolyline.setMap(map);
    }
)PAGE";

// The colour select holds #rrggbb; its three hex pairs become VEColor parts with opacity 1, so
// #0000ff gives 0, 0, 255. All polylines are deleted first, so only the current track's line
// remains.
constexpr std::string_view kEarthDrawing = R"PAGE(
    function ShowPoly() {
      if (map == null || nowTrack.length == 0) return;
      map.DeleteAllPolylines();
      var value = document.getElementById("colorselect").value;
      var color = new VEColor(parseInt(value.substr(1, 2), 16), parseInt(value.substr(3, 2), 16), parseInt(value.substr(5, 2), 16), 1);
      var width = parseInt(document.getElementById("Widthselect").value, 10);
      map.AddPolyline(new VEPolyline(nowid, nowTrack, color, width));
    }
)PAGE";

// Tints the select with its own value. In push mode it only clears the status text, and before
// GetMap finishes it does not draw. Blurring both selects hands keyboard focus back to the window.
constexpr std::string_view kChangeColor = R"PAGE(
    function ChangeColor() {
      var colorList = document.getElementById("colorselect");
      colorList.style.backgroundColor = colorList.value;
      if (allPushFlag == 1) {
        window.status = "";
        return;
      }
      if (FirstFlag == 0) ShowPoly();
      colorList.blur();
      document.getElementById("Widthselect").blur();
      window.focus();
    }
)PAGE";

// createMarker records each marker in Marks for clearing, while ShowShape uses PlaceMarker alone
// and tracks the current point itself. A marker click shows the point's description, makes it
// current and puts its 1-based number in ToPoint. SpeedIcon picks SC_band_tenths.png: the band is
// 0 to 5 for each step of 20 in speed below 120, otherwise 6, so speed 45 and course 87 give
// SC_2_9.png. Icons are cached by file name.
constexpr std::string_view kGoogleMarkers = R"PAGE(
    function GETConnectPoint() {
      if (nowConnectTrack == null || nowConnectTrack.length == 0) return;
      MarkListedPoints(nowConnectTrack, iconpower);
    }
    function ShowPush() {
      if (nowPushTrack == null || nowPushTrack.length == 0) {
        alert("No Push LOG Points.");
        return;
      }
      MarkListedPoints(nowPushTrack, iconpush);
    }
    function PointLat(number) {
      return nowTrack[number].lat();
    }
    function PointLng(number) {
      return nowTrack[number].lng();
    }
    function PlaceMarker(number, icon) {
      var marker = new google.maps.Marker({position: nowTrack[number], icon: icon, map: map});
      google.maps.event.addListener(marker, "click", function() {
        infoWindow.setContent(PointDescription(number));
        infoWindow.open(map, marker);
        nowShapeID = number;
        document.getElementById("ToPoint").value = number + 1;
      });
      return marker;
    }
    function createMarker(number, icon) {
      var marker = PlaceMarker(number, icon);
      Marks.push(marker);
      return marker;
    }
    function AddPointMarker(number, icon) {
      createMarker(number, icon);
    }
    function SpeedIcon(log) {
      var s = log.speed;
      var sc = 6;
      if (s < 20) sc = 0;
      else if (s < 40) sc = 1;
      else if (s < 60) sc = 2;
      else if (s < 80) sc = 3;
      else if (s < 100) sc = 4;
      else if (s < 120) sc = 5;
      var course = log.course;
      if (course >= 360) course = course % 360;
      var file = "SC_" + sc + "_" + Math.round(course / 10) + ".png";
      if (!SpeedIcons[file]) SpeedIcons[file] = MakeIcon(file);
      return SpeedIcons[file];
    }
    function GETStartPoint() {
      createMarker(0, iconstart);
    }
    function GETEndPoint() {
      createMarker(nowtotal - 1, iconend);
    }
)PAGE";

// VEMap markers are shapes that carry their own description; the gif icon path under IconFolder
// passes through HtmlText into the custom icon markup.
constexpr std::string_view kEarthMarkers = R"PAGE(
    function GETConnectPoint() {
      if (nowConnectTrack == null || nowConnectTrack.length == 0) return;
      MarkListedPoints(nowConnectTrack, "marker.gif");
    }
    function ShowPush() {
      if (nowPushTrack == null || nowPushTrack.length == 0) {
        alert("No Push LOG Points.");
        return;
      }
      MarkListedPoints(nowPushTrack, "push_to_log.gif");
    }
    function PointLat(number) {
      return nowTrack[number].Latitude;
    }
    function PointLng(number) {
      return nowTrack[number].Longitude;
    }
    function createShape(number, icon) {
      var shape = new VEShape(VEShapeType.Pushpin, nowTrack[number]);
      shape.SetCustomIcon("<img src=\"" + HtmlText(IconFolder + icon) + "\" width=\"24\" height=\"24\" alt=\"\"/>");
      shape.SetTitle("Point");
      shape.SetDescription(PointDescription(number));
      return shape;
    }
    function AddPointMarker(number, icon) {
      map.AddShape(createShape(number, icon));
    }
    function GETStartPoint() {
      map.AddShape(createShape(0, "track_start.gif"));
    }
    function GETEndPoint() {
      map.AddShape(createShape(nowtotal - 1, "track_end.gif"));
    }
)PAGE";

// Clamps the typed 1-based number. A value within 1 to nowtotal selects that point and a larger
// one selects the last. Anything else, including non-numbers (NaN fails both tests), selects the
// first, and the box is rewritten to match.
constexpr std::string_view kGoToPoint = R"PAGE(
    function GoToPoint() {
      var box = document.getElementById("ToPoint");
      var n = parseInt(box.value, 10);
      if (n >= 1 && n <= nowtotal) {
        nowShapeID = n - 1;
      } else if (n > nowtotal) {
        nowShapeID = nowtotal - 1;
        box.value = String(nowtotal);
      } else {
        nowShapeID = 0;
        box.value = "1";
      }
      ShowShape();
    }
)PAGE";

// The select's value is an interval: 0 shows only start and end, and 2 means push points, so 2
// never serves as an interval. Any other value marks every percent-th inner index, up to
// showpoints = floor(nowtotal / percent), which the user may cap at 2000. For example, 1000 points
// at interval 10 give showpoints 100 and markers at indexes 10, 20 and so on to 990.
constexpr std::string_view kShowAllShapesHead = R"PAGE(
    function ShowAllShapes() {
      if (map == null || nowtotal == 0) return;
      var list = document.getElementById("show_point_select");
      if (allPushFlag == 1) {
        list.value = "2";
        list.blur();
        window.focus();
        return;
      }
      var percent = parseInt(list.value, 10);
      if (percent == 2) {
        ShowPush();
        list.blur();
        window.focus();
        return;
      }
      if (percent == 0) {
        nowShapeID = 0;
        ClearPointMarkers();
        GETStartPoint();
        GETEndPoint();
        list.blur();
        window.focus();
        return;
      }
      var showpoints = Math.floor(nowtotal / percent);
      if (showpoints == 0) {
        alert("Show Points interval too large. No points show up.");
        return;
      }
      if (showpoints > 2000 && confirm(TooManyPoints)) showpoints = 2000;
      nowShapeID = 0;
      ClearPointMarkers();
      GETStartPoint();
      GETEndPoint();
      GETConnectPoint();
      var count = 0;
      for (var i = 1; i <= nowtotal - 2; i++) {
        if (i % percent != 0) continue;
)PAGE";

// ClearPointMarkers removes every overlay, the polyline included, and then redraws the polyline.
// ShowShape centres on the first or last point without a marker. For an inner point it places the
// centre icon and pans only when the point lies outside the current view.
constexpr std::string_view kGoogleShowAllShapesTail = R"PAGE(
        createMarker(i, SpeedIcon(gpsLogs[i]));
        count++;
        if (count >= showpoints) return;
      }
      list.blur();
      window.focus();
    }
    function ClearPointMarkers() {
      ClearMapOverlays();
      ShowPoly();
    }
    function ShowShape() {
      if (map == null || nowtotal == 0) return;
      if (nowCurrentPoint != null) {
        nowCurrentPoint.setMap(null);
        nowCurrentPoint = null;
      }
      var pos = nowTrack[nowShapeID];
      if (nowShapeID == 0 || nowShapeID == nowtotal - 1) {
        map.setCenter(pos);
        return;
      }
      nowCurrentPoint = PlaceMarker(nowShapeID, iconcurrent);
      var bounds = map.getBounds();
      if (bounds == null || !bounds.contains(pos)) map.panTo(pos);
    }
    function ShowAllPushShapes() {
      var showpoints = nowtotal;
      if (showpoints > 2000 && confirm(TooManyPoints)) showpoints = 2000;
      for (var i = 0; i < nowtotal && i < showpoints; i++) createMarker(i, iconpush);
    }
)PAGE";

// Centres on the first point, then fits the entry's bounds when they have been set.
constexpr std::string_view kGoogleRefMiddle = R"PAGE(
      map.setCenter(nowTrack[0]);
      if (nowBounds != null) map.fitBounds(nowBounds);
)PAGE";

// After the point markers, the view is fitted to the whole track. DeleteAllShapes also drops the
// current point's shape, so its handle is reset. ShowShape here always pans to an inner point.
constexpr std::string_view kEarthShowAllShapesTail = R"PAGE(
        map.AddShape(createShape(i, "track_point.gif"));
        count++;
        if (count >= showpoints) return;
      }
      map.SetMapView(nowTrack);
      list.blur();
      window.focus();
    }
    function ClearPointMarkers() {
      map.DeleteAllShapes();
      nowCurrentPoint = null;
    }
    function ShowShape() {
      if (map == null || nowtotal == 0) return;
      if (nowCurrentPoint != null) {
        map.DeleteShape(nowCurrentPoint);
        nowCurrentPoint = null;
      }
      var pos = nowTrack[nowShapeID];
      if (nowShapeID == 0 || nowShapeID == nowtotal - 1) {
        map.SetCenter(pos);
        return;
      }
      nowCurrentPoint = createShape(nowShapeID, "center.gif");
      map.AddShape(nowCurrentPoint);
      map.PanToLatLong(pos);
    }
    function ShowAllPushShapes() {
      var showpoints = nowtotal;
      if (showpoints > 2000 && confirm(TooManyPoints)) showpoints = 2000;
      for (var i = 0; i < nowtotal && i < showpoints; i++) map.AddShape(createShape(i, "push_to_log.gif"));
    }
)PAGE";

constexpr std::string_view kEarthRefMiddle = R"PAGE(
      map.SetMapView(nowTrack);
)PAGE";

// REF, the reload of a track, around each map's own view change.
constexpr std::string_view kRefHead = R"PAGE(
    function REF() {
      if (allPushFlag == 0) {
        GETStartPoint();
        GETEndPoint();
        GETConnectPoint();
      }
)PAGE";

// In push mode, REF skips the start, end and connect markers and instead marks every point with
// the push icon, capped at 2000 if the user agrees; otherwise it redraws the polyline.
constexpr std::string_view kRefTail = R"PAGE(
      window.status = "Reloading new track; please wait!!.....60%";
      if (allPushFlag == 0) {
        ShowPoly();
      } else {
        document.getElementById("show_point_select").value = "2";
        ShowAllPushShapes();
      }
      window.focus();
    }
)PAGE";

// The switch opened here holds one case per entry, written between this head and
// WriteTrackPageLoader. Each case sets nowxml and the shown text fields.
constexpr std::string_view kChangeNameHead = R"PAGE(
    function ChangeName(index) {
      if (map == null) {
        ShowMapUnavailable();
        return;
      }
      switch (index) {
)PAGE";

// Piece 3 up to the point loop; the loop body differs by kind.
constexpr std::string_view kLoaderHead = R"PAGE(
        default:
          nowxml = "";
          cname = "";
          cpoint = "";
          ctime = "";
          cdis = "";
)PAGE";

// Closes the switch and shows the entry's fields; nowtotal is taken from the count text until the
// points are read, and a non-number gives 0.
constexpr std::string_view kLoaderBody = R"PAGE(
      }
      document.getElementById("CName").textContent = cname;
      document.getElementById("CPoint").textContent = cpoint;
      document.getElementById("CTime").textContent = ctime;
      document.getElementById("CDis").textContent = cdis;
      nowtotal = parseInt(cpoint, 10) || 0;
      document.getElementById("show_point_select").value = "0";
      nowShapeID = 0;
)PAGE";

// Empties the point arrays before LoadDataFile hands the parsed document, or null, to
// ShowTrackPoints; the count is reset here and later recomputed from the points actually read.
constexpr std::string_view kLoaderRead = R"PAGE(
      window.status = "Reloading new track; please wait!!.....20%";
      nowTrack = [];
      nowTime = [];
      gpsLogs = [];
      nowtotal = 0;
      ShowPageMessage("");
      LoadDataFile(nowxml, ShowTrackPoints);
    }
    // The shown entry's points, once its data file is loaded (at once, or later from its twin).
    function ShowTrackPoints(xml) {
      if (xml == null) return;
      var points = xml.getElementsByTagName("param");
      for (var i = 0; i < points.length; i++) {
        var lat = parseFloat(points[i].getAttribute("lat"));
        var lng = parseFloat(points[i].getAttribute("lng"));
        var vv = points[i].getAttribute("vv") || "";
)PAGE";

// nowtotal becomes the number of points read, overriding the count text; when none were read, a
// message replaces drawing and REF does not run.
constexpr std::string_view kLoaderTail = R"PAGE(
      }
      nowtotal = nowTrack.length;
      if (nowtotal == 0) {
        ShowPageMessage("No points were loaded from " + nowxml + ": nothing is drawn.");
        return;
      }
      REF();
      document.getElementById("ToPoint").value = "1";
      window.status = "Reloading new track; please wait!!.....40%";
      window.status = "";
    }
)PAGE";

// Splits a point's vv text on <br> into time, speed, altitude and course. The date is the first
// ten characters with dashes turned to slashes, and characters 11 to 18 follow as the time.
// Missing or non-numeric number fields give 0.
constexpr std::string_view kGpsLog = R"PAGE(
    function GPSLog(lat, lng, vv) {
      this.latlng = new google.maps.LatLng(lat, lng);
      var fields = vv.split("<br>");
      var when = fields[0] || "";
      this.date = when.substring(0, 10).replace(/-/g, "/") + " " + when.substring(11, 19);
      this.speed = parseInt((fields[1] || "").replace("Speed:", ""), 10) || 0;
      this.altitude = parseInt((fields[2] || "").replace("Altitude:", ""), 10) || 0;
      this.course = parseInt((fields[3] || "").replace("Course:", ""), 10) || 0;
    }
)PAGE";

}  // namespace

// Writes everything from the doctype to the opening of ChangeName's switch, in the order the
// script reads it: state, icons, helpers, GetMap, drawing, markers, navigation and REF. The switch
// left open here gets its case lines next and is closed by WriteTrackPageLoader.
void CMapFileWriter::WriteTrackPageHead(bool googleMaps, std::string_view centre, bool hasPushPoints) {
  // An empty script address leaves out the map script tag; the page then runs with MapReady false.
  const std::string scriptUrl = TrackPageScriptUrl(googleMaps, Addresses());
  const std::string mapScript =
      scriptUrl.empty() ? std::string()
                        : "<script src=\"" + EscapeXmlText(scriptUrl) + "\" type=\"text/javascript\"></script>";
  if (googleMaps) {
    WriteLine(0, kGoogleDocType);
    WriteLine(0, "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">");
    WriteLine(0, "<head>");
    WriteLine(1, "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>");
    WriteLine(1, "<title>KRV_Tool</title>");
  } else {
    WriteLine(0, kEarthDocType);
    WriteLine(0, "<html>");
    WriteLine(0, "<head>");
    WriteLine(1, "<title>KRV_Tool</title>");
    WriteLine(1, "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>");
  }
  if (!mapScript.empty()) WriteLine(1, mapScript);
  WriteLine(1, "<script type=\"text/javascript\">");
  WriteLine(1, "//<![CDATA[");
  WriteTrackPageBlock(*this, kCommonState);
  if (googleMaps) WriteTrackPageBlock(*this, kGoogleState);
  // When this is 1 and the list has more than one entry, GetMap starts on the second-to-last entry
  // instead of the last.
  WriteLine(2, hasPushPoints ? "var hasPushPoints = 1;" : "var hasPushPoints = 0;");
  // Escaped as a script string so the address stays inside the literal; icon paths become
  // iconBase, then /img/, then the file name.
  WriteLine(2, "var IconFolder = \"" + EscapeJsString(Addresses().iconBase + "/img/") + "\";");
  WriteLine(2,
            "var TooManyPoints = \"WayPoints too much, may led browser lag; \\\"OK\\\" Only show first 2000 "
            "points. \\\"Cancel\\\" Show all points.\";");
  WriteTrackPageBlock(*this, googleMaps ? kGoogleIcons : kEarthIcons);
  WriteTrackPageBlock(*this, kCommonHelpers);
  WritePageHelpers(*this, 2, googleMaps ? MapScriptSetting::GoogleMaps : MapScriptSetting::VirtualEarth);
  const std::string centreText(centre);
  if (googleMaps) {
    WriteTrackPageBlock(*this, kGoogleGetMapHead);
    // centre is pasted unescaped between the LatLng parentheses, so it must already be latitude,
    // longitude text; the map starts at zoom 12 on roads.
    WriteLine(5,
              "map = new google.maps.Map(document.getElementById(\"myMap\"), {zoom: 12, center: new "
              "google.maps.LatLng(" +
                  centreText + "), mapTypeId: google.maps.MapTypeId.ROADMAP, scaleControl: true});");
    WriteTrackPageBlock(*this, kGoogleGetMapTail);
  } else {
    WriteTrackPageBlock(*this, kEarthGetMapHead);
    // As for Google pages, centre is pasted raw into VELatLong and the map starts at zoom 12.
    WriteLine(5, "map.LoadMap(new VELatLong(" + centreText + "), 12, VEMapStyle.Road, false);");
    WriteTrackPageBlock(*this, kEarthGetMapTail);
  }
  WriteTrackPageBlock(*this, kGetMapEnd);
  WriteTrackPageBlock(*this, googleMaps ? kGoogleDrawing : kEarthDrawing);
  WriteTrackPageBlock(*this, kChangeColor);
  WriteTrackPageBlock(*this, googleMaps ? kGoogleMarkers : kEarthMarkers);
  WriteTrackPageBlock(*this, kGoToPoint);
  WriteTrackPageBlock(*this, kShowAllShapesHead);
  WriteTrackPageBlock(*this, googleMaps ? kGoogleShowAllShapesTail : kEarthShowAllShapesTail);
  WriteTrackPageBlock(*this, kRefHead);
  WriteTrackPageBlock(*this, googleMaps ? kGoogleRefMiddle : kEarthRefMiddle);
  WriteTrackPageBlock(*this, kRefTail);
  WriteTrackPageBlock(*this, kChangeNameHead);
}

// Case lines are indented to the switch's case depth inside ChangeName.
void CMapFileWriter::WriteTrackPageCase(std::string_view caseLine) {
  WriteLine(4, caseLine);
}

// Closes ChangeName and writes the point reader. The VEMap page also resets nowid in the default
// case, and each kind clears its own overlays before loading. Google pages also build a GPSLog per
// point for the speed icons, which is why GPSLog is written only for them.
void CMapFileWriter::WriteTrackPageLoader(bool googleMaps) {
  WriteTrackPageBlock(*this, kLoaderHead);
  if (!googleMaps) WriteLine(5, "nowid = null;");
  WriteTrackPageBlock(*this, kLoaderBody);
  if (googleMaps) {
    WriteLine(3, "ClearMapOverlays();");
  } else {
    WriteLine(3, "map.DeleteAllPolylines();");
    WriteLine(3, "map.DeleteAllShapes();");
    WriteLine(3, "nowCurrentPoint = null;");
  }
  WriteTrackPageBlock(*this, kLoaderRead);
  if (googleMaps) {
    WriteLine(4, "nowTrack.push(new google.maps.LatLng(lat, lng));");
    WriteLine(4, "nowTime.push(vv);");
    WriteLine(4, "gpsLogs.push(new GPSLog(lat, lng, vv));");
  } else {
    WriteLine(4, "nowTrack.push(new VELatLong(lat, lng));");
    WriteLine(4, "nowTime.push(vv);");
  }
  WriteTrackPageBlock(*this, kLoaderTail);
  if (googleMaps) WriteTrackPageBlock(*this, kGpsLog);
}

// Writes a global BoundsN; LatLngBounds takes the south-west corner first, so the arguments are
// swapped from the parameter order. For example, index 2 gives Bounds2 = new
// google.maps.LatLngBounds(new google.maps.LatLng(SW), new google.maps.LatLng(NE));
void CMapFileWriter::WriteTrackPageBounds(int boundsIndex, std::string_view northEast, std::string_view southWest) {
  std::string line = "Bounds";
  AppendInt(line, boundsIndex);
  line += " = new google.maps.LatLngBounds(new google.maps.LatLng(";
  line += southWest;
  line += "), new google.maps.LatLng(";
  line += northEast;
  line += "));";
  WriteLine(2, line);
}
