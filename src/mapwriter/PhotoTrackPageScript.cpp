// The drawing and loading half of the photo-track page script: start-up, the track line and its
// markers, the item markers with their information windows, and the data-file loader.
// Item texts come from the data file, which carries user text: titles, descriptions and video
// addresses are escaped as HTML text in the page, and pictures and links pass SafeUrl first.
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "mapwriter/PhotoTrackPage.h"

namespace {

// GetMap's opening stops inside its try, and everything up to the catch in kGetMapTail runs there,
// so a failure while building the map leaves map null and the page shows ShowMapUnavailable. A
// null MapCentre centres the map on 0,0, and bounds are fitted only once map_bound is set.
constexpr std::string_view kGetMapHead = R"PAGE(
function GetMap() {
  if (MapReady) {
    try {
      var centre = MapCentre != null ? new google.maps.LatLng(MapCentre[0], MapCentre[1]) : new google.maps.LatLng(0, 0);
      map = new google.maps.Map(document.getElementById("myMap"), {zoom: 12, center: centre, mapTypeId: google.maps.MapTypeId.ROADMAP, scaleControl: true});
      if (MapBounds != null) map_bound = new google.maps.LatLngBounds(new google.maps.LatLng(MapBounds[0], MapBounds[1]), new google.maps.LatLng(MapBounds[2], MapBounds[3]));
      if (map_bound != null) map.fitBounds(map_bound);
)PAGE";

// Adds the button bar and the information panel to the map while still inside GetMap's try, so a
// failure here also leaves map null.
constexpr std::string_view kGetMapControls = R"PAGE(
      TextTraceControl();
      InfoControl();
)PAGE";

// Closes GetMap and ends by opening REFF, whose body the writer continues line by line and closes
// with its own "}". ChangeName, which starts the data-file load, runs only when the map was built,
// while resizeMap runs either way. ClearMapOverlays cancels the pending step before it removes the
// tracer marker. ShowPoly draws nothing for an empty track and puts the end marker at nowtotal -
// 1, which for a single point is the start point.
constexpr std::string_view kGetMapTail = R"PAGE(
      google.maps.event.addListener(map, "click", function() { infoWindow.close(); });
    } catch (e) {
      map = null;
    }
  }
  if (map == null) {
    ShowMapUnavailable();
  } else {
    ChangeName();
  }
  resizeMap();
}
function ClearMapOverlays() {
  if (t2 != null) clearTimeout(t2);
  t2 = null;
  infoWindow.close();
  for (var i = 0; i < Marks.length; i++) Marks[i].setMap(null);
  for (var k = 0; k < PhotoMark.length; k++) PhotoMark[k].setMap(null);
  Marks = [];
  PhotoMark = [];
  if (nowCurrentPolyline != null) nowCurrentPolyline.setMap(null);
  nowCurrentPolyline = null;
  if (Tracer_marker != null) Tracer_marker.setMap(null);
  Tracer_marker = null;
}
function ShowPoly() {
  if (nowtotal == 0) return;
  createMarker(0, iconstart, "(Start Point)");
  createMarker(nowtotal - 1, iconend, "(End Point)");
  nowCurrentPolyline = new google.maps.Polyline({path: track_polyline, strokeColor: LineColor, strokeOpacity: 1, strokeWeight: LineWidth});
  nowCurrentPolyline.setMap(map);
  ShowPush();
}
function REFF() {
  ClearMapOverlays();
)PAGE";

// ShowPush walks the ascending 1-based numbers in nowPushTrack with one cursor against inner
// points 1 to nowtotal - 2, so each point gets at most one push marker. For example, with nowtotal
// 10 and [1,5,5,12], 1 is index 0 (the start) and is skipped, 5 marks index 4, the repeated 5 is
// passed by the while, and 12 is never reached. MakePhotoMark sets kind 1 for an item with a
// picture and 4 for one with only HTML. The size attributes appear only when both width and height
// are nonzero.
constexpr std::string_view kMarkers = R"PAGE(
function ShowPush() {
  if (typeof nowPushTrack == "undefined" || nowPushTrack.length == 0) return;
  // The first and last points have their own markers; the list is ascending.
  var c = 0;
  for (var pinID = 1; pinID <= nowtotal - 2 && c < nowPushTrack.length; pinID++) {
    while (c < nowPushTrack.length && parseInt(nowPushTrack[c], 10) - 1 < pinID) c++;
    if (c < nowPushTrack.length && parseInt(nowPushTrack[c], 10) - 1 == pinID) {
      createMarker(pinID, iconpush, "(Push LOG Point)");
      c++;
    }
  }
}
function createMarker(number,icon,strDesc) {
  var pos = track_polyline[number];
  var marker = new google.maps.Marker({position: pos, icon: icon, map: map});
  Marks.push(marker);
  google.maps.event.addListener(marker, "click", function() {
    infoWindow.setContent("<p align=\"left\">" + strDesc + "<br>Latitude: " + pos.lat() + "<br>Longitude: " + pos.lng() + "<br>Time: " + LinesHtml(nowTime[number]) + "</p>");
    infoWindow.open(map, marker);
    map.panTo(pos);
  });
  return marker;
}
function MakePhotoMark(number) {
  var img = imgs[number];
  var icon = MakeIcon(img != "" ? img : IconFolder + "movies.png", 32, 16);
  var marker = new google.maps.Marker({position: photo_location[number], icon: icon, map: map, draggable: false});
  var kind = 0;
  var tabimg = "";
  var tabhtm = "";
  var tabdes = "<div>" + LinesHtml(dess[number]) + "</div>";
  var table = "<table width=\"99%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><th align=\"left\" width=\"50%\">";
  var dataCell = "</th><td align=\"left\" valign=\"top\">" + tabdes + "</td></tr></table><hr/>";
  if (img != "") {
    kind = 1;
    var target = HtmlText(imglinkers[number] != "" ? imglinkers[number] : img);
    var size = imgsw[number] != 0 && imgsh[number] != 0 ? " width=\"" + imgsw[number] + "\" height=\"" + imgsh[number] + "\"" : "";
    tabimg = "<a href=\"" + target + "\" target=\"_blank\">" + HtmlText(titles[number]) + "</a><hr/>" + table +
      "<a href=\"" + target + "\" target=\"_blank\"><img src=\"" + HtmlText(img) + "\"" + size + " alt=\"\" border=\"0\"/></a>" + dataCell;
  } else if (htmls[number] != "") {
    kind = 4;
    tabhtm = "<a>" + HtmlText(titles[number]) + "</a><hr/>" + table + "<div>" + AddressHtml(htmls[number]) + "</div>" + dataCell;
  }
  google.maps.event.addListener(marker, "click", function() {
    photoMarkInfo(marker, kind, tabimg, tabdes, tabhtm);
)PAGE";

// With a track, a click also pauses playback. The marker is not draggable, so its dragend event
// comes only from checkPhoto's trigger, which opens the item's window as the tracer passes.
// Pushing the marker to PhotoMark lets GETPhoto copy it into the list of items still to reveal.
constexpr std::string_view kMakePhotoMarkTrack = R"PAGE(
    if (Run) PausePlayback();
  });
  google.maps.event.addListener(marker, "dragend", function() {
    photoMarkInfo(marker, kind, tabimg, tabdes, tabhtm);
  });
  PhotoMark.push(marker);
  return marker;
}
)PAGE";

// Without a track, this only closes the click handler and the function, and the marker is not kept
// in PhotoMark.
constexpr std::string_view kMakePhotoMarkItemsOnly = R"PAGE(
  });
  return marker;
}
)PAGE";

// ChangeName empties every array that the data file fills before it loads the file again, so a
// reload never appends to the previous points or items. It stays open here and is closed by
// kImportXml.
constexpr std::string_view kItemWindows = R"PAGE(
function photoMarkInfo(marker,tabtype,tabimg,tabdes,tabhtm) {
  if (tabtype == 1) infoWindow.setContent(tabimg);
  else if (tabtype == 4) infoWindow.setContent(tabhtm);
  infoWindow.open(map, marker);
}
function AddPhotoHtmlToMap() {
  for (var k = 0; k < photo_location.length; k++) MakePhotoMark(k);
}
function ChangeName() {
  ClearMapOverlays();
  ShowPageMessage("");
  track_polyline = [];
  nowTime = [];
  gpsLogs = [];
  nowtotal = 0;
  photo_location = [];
  titles = [];
  imgs = [];
  imgsw = [];
  imgsh = [];
  imglinkers = [];
  dess = [];
  htmls = [];
  URLs = [];
  PhTimes = [];
)PAGE";

// The points and items are read once the data file is loaded: at once, or later from its twin.
constexpr std::string_view kImportXml = R"PAGE(
LoadDataFile(DataFile, ReadDataFile);
}
function ReadDataFile(doc) {
)PAGE";

// A point whose lat or lng is not a finite number is dropped entirely, which keeps track_polyline,
// nowTime and gpsLogs the same length and lets them share one index. The totals come from the
// first tttj element, and a missing or unreadable one gives 0. The running counters are reset
// because UpdatePanel adds to them at each point.
constexpr std::string_view kReadTrack = R"PAGE(
  if (doc == null) return;
  var points = doc.getElementsByTagName("param");
  for (var i = 0; i < points.length; i++) {
    var lat = parseFloat(points[i].getAttribute("lat"));
    var lng = parseFloat(points[i].getAttribute("lng"));
    if (!isFinite(lat) || !isFinite(lng)) continue;
    var vv = points[i].getAttribute("vv") || "";
    track_polyline.push(new google.maps.LatLng(lat, lng));
    nowTime.push(vv);
    gpsLogs.push(new GPSLog(lat, lng, vv));
  }
  nowtotal = track_polyline.length;
  var totals = doc.getElementsByTagName("tttj");
  var T = 0;
  var J = 0.0;
  if (totals.length > 0) {
    T = parseInt(totals[0].getAttribute("ESTime"), 10) || 0;
    J = parseFloat(totals[0].getAttribute("ESJourney")) || 0.0;
  }
  strESTTime = FormatSeconds(T);
  strESTJourney = FormatDistance(J);
  ESTTime = 0;
  ESTJourney = 0.0;
  if (nowtotal == 0) ShowPageMessage("No track points were loaded from " + DataFile + ".");
)PAGE";

// An item with bad coordinates is skipped before anything is pushed, so every item array stays
// aligned with photo_location. REFF then clears and redraws everything. GPSLog splits vv on "<br>"
// into date, speed, altitude, ESTime, ESJounery and PtTime fields, and any missing field gives 0
// or "". The date keeps the first 10 characters with "-" turned to "/", plus characters 11 to 18.
// resizeMap leaves the height alone when the window height is unknown, because 0 - 5 is not
// positive.
constexpr std::string_view kReadItems = R"PAGE(
  if (doc == null) return;
  var items = doc.getElementsByTagName("photolink");
  for (var k = 0; k < items.length; k++) {
    var item = items[k];
    var ilat = parseFloat(item.getAttribute("lat"));
    var ilng = parseFloat(item.getAttribute("lng"));
    if (!isFinite(ilat) || !isFinite(ilng)) continue;
    titles.push(item.getAttribute("lable") || "");
    imgs.push(SafeUrl(item.getAttribute("img")));
    imgsw.push(parseInt(item.getAttribute("imgw"), 10) || 0);
    imgsh.push(parseInt(item.getAttribute("imgh"), 10) || 0);
    imglinkers.push(SafeUrl(item.getAttribute("imglinker")));
    dess.push(item.getAttribute("des") || "");
    htmls.push(item.getAttribute("html") || "");
    photo_location.push(new google.maps.LatLng(ilat, ilng));
    URLs.push(parseInt(item.getAttribute("URL"), 10) || 0);
    PhTimes.push(parseInt(item.getAttribute("PhTime"), 10) || 0);
  }
  REFF();
  map.setCenter(MapCentre != null ? new google.maps.LatLng(MapCentre[0], MapCentre[1]) : new google.maps.LatLng(0, 0));
  if (map_bound != null) map.fitBounds(map_bound);
}
function GPSLog(lat, lng, vv) {
  this.latlng = new google.maps.LatLng(lat, lng);
  var fields = vv.split("<br>");
  var when = fields[0] || "";
  this.date = when.substring(0, 10).replace(/-/g, "/") + " " + when.substring(11, 19);
  this.speed = parseFloat((fields[1] || "").replace("Speed:", "")) || 0;
  this.altitude = parseInt((fields[2] || "").replace("Altitude:", ""), 10) || 0;
  this.esTime = parseInt((fields[3] || "").replace("ESTime:", ""), 10) || 0;
  this.esJourney = parseFloat((fields[4] || "").replace("ESJounery:", "")) || 0;
  this.PtTime = parseInt((fields[5] || "").replace("PtTime:", ""), 10) || 0;
}
function getWindowHeight() {
  if (window.innerHeight) return window.innerHeight;
  if (document.documentElement && document.documentElement.clientHeight) return document.documentElement.clientHeight;
  return 0;
}
function resizeMap() {
  var height = getWindowHeight() - 5;
  if (height > 0) document.getElementById("myMap").style.height = height + "px";
}
)PAGE";

}  // namespace

// The blocks are fragments whose functions open and close across block boundaries, so this order
// is required. GetMap spans the head, controls and tail blocks, REFF runs from the tail to the "}"
// line, MakePhotoMark is closed by one of two tails, ChangeName is closed by kImportXml, and
// ReadDataFile ends in kReadItems.
void WritePhotoTrackFunctions(CMapFileWriter& w, bool hasTrack) {
  WritePhotoTrackControls(w);  // defined on every page, called only with a track
  WritePageBlock(w, 1, kGetMapHead, BlockIndent::Flat);
  if (hasTrack) WritePageBlock(w, 1, kGetMapControls, BlockIndent::Flat);
  WritePageBlock(w, 1, kGetMapTail, BlockIndent::Flat);
  // This is REFF's body. GETPhoto must follow AddPhotoHtmlToMap, because it copies PhotoMark,
  // which the item markers have just filled.
  if (hasTrack) w.WriteLine(1, "ShowPoly();");
  w.WriteLine(1, "AddPhotoHtmlToMap();");
  if (hasTrack) {
    // GETPhoto sets nowTracerPoint to 0, so every reload restarts the tracer chain at the first
    // point.
    w.WriteLine(1, "GETPhoto();");
    w.WriteLine(1, "Tracer();");
  }
  w.WriteLine(1, "}");
  WritePhotoTrackPlayback(w);
  WritePageBlock(w, 1, kMarkers, BlockIndent::Flat);
  // The tail decides whether item clicks pause playback and whether markers are kept for the
  // reveal list.
  WritePageBlock(w, 1, hasTrack ? kMakePhotoMarkTrack : kMakePhotoMarkItemsOnly, BlockIndent::Flat);
  WritePageBlock(w, 1, kItemWindows, BlockIndent::Flat);
  WritePageBlock(w, 1, kImportXml, BlockIndent::Flat);
  // Without a track, ReadDataFile goes straight to the items.
  if (hasTrack) WritePageBlock(w, 1, kReadTrack, BlockIndent::Flat);
  WritePageBlock(w, 1, kReadItems, BlockIndent::Flat);
}
