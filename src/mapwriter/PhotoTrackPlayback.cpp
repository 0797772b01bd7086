// The playback half of the photo-track page script: the information panel, the four player
// buttons, one playback step (Tracer) and the reveal of items as the tracer passes them.
// The playback is one chain of one-shot timers with at most one step pending (t2); every path
// that stops or pauses cancels it first, so two chains can never run at once.
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "mapwriter/PhotoTrackPage.h"

namespace {

// Panel update, pause, run and stop, shared by the buttons, the tracer and the item markers.
constexpr std::string_view kPlayerHelpers = R"PAGE(
function TwoDigits(v) {
  return v < 10 ? "0" + v : String(v);
}
function UpdatePanel(n) {
  var log = gpsLogs[n];
  if (log == null || DateNode == null) return;
  var when = new Date(log.date);
  if (isNaN(when.getTime())) {
    DateNode.nodeValue = "Date: ";
    TimeNode.nodeValue = "Time: ";
  } else {
    DateNode.nodeValue = "Date: " + TwoDigits(when.getMonth() + 1) + "/" + TwoDigits(when.getDate()) + "/" + when.getFullYear();
    TimeNode.nodeValue = "Time: " + TwoDigits(when.getHours()) + ":" + TwoDigits(when.getMinutes()) + ":" + TwoDigits(when.getSeconds());
  }
  SpeedNode.nodeValue = LabelSpeed + ": " + log.speed + SpeedUnit;
  var s = Math.floor(log.speed);
  var colour = "#ff0000";
  if (s < 20) colour = "#ba55d3";
  else if (s < 40) colour = "#0000ff";
  else if (s < 60) colour = "#87ceff";
  else if (s < 80) colour = "#7fff00";
  else if (s < 100) colour = "#ffff00";
  else if (s < 120) colour = "#ff7f00";
  SpeedNode.parentNode.style.color = colour;  // the panel may not be in the document yet
  AltiNode.nodeValue = LabelAltitude + ": " + log.altitude + AltitudeUnit;
  ESTTime += log.esTime;
  ESTimeNode.nodeValue = LabelTrackTime + ": " + FormatSeconds(ESTTime) + " / " + strESTTime;
  ESTJourney += log.esJourney;
  ESJourneyNode.nodeValue = LabelTrackDistance + ": " + FormatDistance(ESTJourney) + " / " + strESTJourney;
  PointNode.nodeValue = LabelTrackPoints + ": " + (n + 1) + "/" + nowtotal;
}
function SetRunButton(running) {
  if (Runcell == null) return;
  Runcell.title = running ? LabelPause : LabelRun;
  RunImage.src = IconFolder + (running ? "pause.png" : "run.png");
}
function CancelStep() {
  if (t2 != null) clearTimeout(t2);
  t2 = null;
}
function PausePlayback() {
  CancelStep();
  Run = false;
  SetRunButton(false);
}
function ResumePlayback() {
  if (nowTracerPoint >= nowtotal) {
    ESTTime = 0;
    ESTJourney = 0.0;
    nowTracerPoint = 0;
  }
  Tracer();
  Run = true;
  SetRunButton(true);
}
function StopPlayback() {
  infoWindow.close();
  Run = false;
  ESTTime = 0;
  ESTJourney = 0.0;
  CancelStep();
  if (Tracer_marker != null) Tracer_marker.setMap(null);
  GETPhoto();
  SetRunButton(false);
  if (nowtotal > 0) {
    UpdatePanel(0);
    map.panTo(track_polyline[0]);
  }
}
)PAGE";

// Builds a top-left panel of seven lines and keeps each line's text node in a page global, which
// UpdatePanel rewrites in place. UpdatePanel returns while DateNode is still null, before this has
// run. Only the speed line has an id, SPDDiv, and its div is the one UpdatePanel colours.
constexpr std::string_view kInfoControl = R"PAGE(
function InfoControl() {
  var panel = document.createElement("div");
  panel.id = "InfoPanel";
  panel.style.color = "#0000cc";
  panel.style.font = "italic bolder 20px arial,serif";
  panel.style.border = "0px";
  panel.style.padding = "0px";
  panel.style.marginBottom = "0px";
  panel.style.textAlign = "left";
  function Line(text, id) {
    var div = document.createElement("div");
    if (id) div.id = id;
    div.style.border = "0px";
    div.style.padding = "0px";
    div.style.marginBottom = "0px";
    var node = document.createTextNode(text);
    div.appendChild(node);
    panel.appendChild(div);
    return node;
  }
  DateNode = Line("Date");
  TimeNode = Line("Time");
  SpeedNode = Line(LabelSpeed, "SPDDiv");
  AltiNode = Line(LabelAltitude);
  ESTimeNode = Line(LabelTrackTime);
  ESJourneyNode = Line(LabelTrackDistance);
  PointNode = Line(LabelTrackPoints);
  panel.index = 1;
  map.controls[google.maps.ControlPosition.TOP_LEFT].push(panel);
}
)PAGE";

// Each hover event asks its cell's image function for the name afresh, so the run cell shows pause
// or run as Run stands at that moment, with "2.png" for the highlighted form. Fast and slow change
// TimeOut, the delay before an ordinary step, by 50 ms; starting from 500, the delay stays between
// 150 and 5000. Runcell and RunImage are set before SetRunButton, which returns while Runcell is
// null.
constexpr std::string_view kTextTraceControl = R"PAGE(
function TextTraceControl() {
  var bar = document.createElement("div");
  bar.id = "TraceControl";
  function Cell(id, label, image) {
    var cell = document.createElement("div");
    cell.id = id;
    cell.style.padding = "0px";
    cell.style.cursor = "pointer";
    cell.title = label;
    var img = document.createElement("img");
    img.src = IconFolder + image + ".png";
    img.alt = "";
    cell.appendChild(img);
    bar.appendChild(cell);
    return cell;
  }
  function Highlight(cell, image, on) {
    cell.firstChild.src = IconFolder + image() + (on ? "2.png" : ".png");
  }
  function Hover(cell, image) {
    cell.onmouseover = function() { Highlight(cell, image, true); };
    cell.onmouseup = function() { Highlight(cell, image, true); };
    cell.onmouseout = function() { Highlight(cell, image, false); };
    cell.onmousedown = function() { Highlight(cell, image, false); };
  }
  var stop = Cell("TraceStop", LabelStop, "stop");
  var run = Cell("TraceRun", LabelRun, "run");
  var fast = Cell("TraceFast", LabelFast, "fast");
  var slow = Cell("TraceSlow", LabelSlow, "slow");
  Hover(stop, function() { return "stop"; });
  Hover(run, function() { return Run ? "pause" : "run"; });
  Hover(fast, function() { return "fast"; });
  Hover(slow, function() { return "slow"; });
  stop.onclick = function() { StopPlayback(); };
  run.onclick = function() {
    if (Run) PausePlayback();
    else ResumePlayback();
  };
  fast.onclick = function() {
    if (TimeOut > 150) TimeOut -= 50;
  };
  slow.onclick = function() {
    if (TimeOut < 5000) TimeOut += 50;
  };
  Runcell = run;
  RunImage = run.firstChild;
  SetRunButton(true);
  bar.index = 1;
  map.controls[google.maps.ControlPosition.RIGHT_TOP].push(bar);
}
)PAGE";

// Tracer takes one step at nowTracerPoint. It clears t2 first because it runs from that timer, and
// with fewer than two points it returns without scheduling, which ends the chain. The tracer
// marker is made once, and its click shows the last point passed (nowTracerPoint - 1). checkPhoto
// runs before nowTracerPoint advances, so it tests the point just shown. A reveal stretches the
// next delay to 5000 ms. Past the last point, GETPhoto sets nowTracerPoint to 0 and refills the
// items still to reveal.
constexpr std::string_view kTracer = R"PAGE(
function Tracer() {
  t2 = null;
  if (nowtotal < 2) return;
  var n = nowTracerPoint;
  if (Tracer_marker == null) {
    Tracer_marker = new google.maps.Marker({position: track_polyline[0], icon: iconcar, map: map});
    google.maps.event.addListener(Tracer_marker, "click", function() {
      var m = nowTracerPoint > 0 ? nowTracerPoint - 1 : 0;
      infoWindow.setContent("<p align=\"left\">Latitude: " + track_polyline[m].lat() + "<br>Longitude: " + track_polyline[m].lng() + "<br>Time: " + LinesHtml(nowTime[m]) + "</p>");
      infoWindow.open(map, Tracer_marker);
      if (Run) PausePlayback();
    });
  }
  Tracer_marker.setPosition(track_polyline[n]);
  Tracer_marker.setMap(map);
  UpdatePanel(n);
  infoWindow.close();
  var view = map.getBounds();
  if (view != null && !view.contains(track_polyline[n])) map.panTo(track_polyline[n]);
  var revealed = checkPhoto();
  nowTracerPoint = n + 1;
  if (nowTracerPoint < nowtotal) {
    t2 = setTimeout(Tracer, revealed ? 5000 : TimeOut);
    return;
  }
  // The pass is over: the next one starts from the first point, after the usual delay, so the
  // last point (and an item revealed there) is shown like any other.
  ESTTime = 0;
  ESTJourney = 0.0;
  GETPhoto();
  t2 = setTimeout(Tracer, revealed ? 5000 : TimeOut);
}
function cal_distance(lat1,lon1,lat2,lon2) {
  var r = Math.PI / 180;
  var a = Math.sin(lat1 * r) * Math.sin(lat2 * r) + Math.cos(lat1 * r) * Math.cos(lat2 * r) * Math.cos((lon2 - lon1) * r);
  // Rounding can carry the cosine of a tiny angle past 1.
  if (a > 1) a = 1;
  if (a < -1) a = -1;
  return Math.acos(a) * 6378137;
}
function cal_course(lat1, lon1, lat2, lon2) {
  var r = Math.PI / 180;
  var dLon = (lon2 - lon1) * r;
  var y = Math.sin(dLon) * Math.cos(lat2 * r);
  var x = Math.cos(lat1 * r) * Math.sin(lat2 * r) - Math.sin(lat1 * r) * Math.cos(lat2 * r) * Math.cos(dLon);
  return (Math.atan2(y, x) * 180 / Math.PI + 360) % 360;
}
function checkPhoto() {
  if (Showphoto.length == 0) return false;
  var n = nowTracerPoint;
  var P = track_polyline[n];
  var Q = n + 1 < nowtotal ? track_polyline[n + 1] : null;
  for (var i = 0; i < Showphoto.length; i++) {
    var item = Showphoto[i];
    var onPoint = item.lat() == P.lat() && item.lng() == P.lng();
    var candidate = onPoint;
    if (!candidate) {
      var dP = cal_distance(item.lat(), item.lng(), P.lat(), P.lng());
      if (Q != null) {
        var dQ = cal_distance(item.lat(), item.lng(), Q.lat(), Q.lng());
        if (dP < 50 && dP < dQ) {
          candidate = true;
        } else {
          var dPQ = cal_distance(P.lat(), P.lng(), Q.lat(), Q.lng());
          var dec = cal_course(P.lat(), P.lng(), Q.lat(), Q.lng()) - cal_course(item.lat(), item.lng(), Q.lat(), Q.lng());
          if (dec > 180) dec = 360 - dec;
          if (dec < -180) dec = 360 + dec;
          if (dec < 0) dec = -dec;
          candidate = dec < 10 && dPQ > dP && dPQ > dQ;
        }
      } else {
        candidate = dP < 50;
      }
    }
    if (!candidate) continue;
    if (PhotoTimeFilter == 1 && !checkPhotoTime(n, i)) continue;
    if (!onPoint) Tracer_marker.setPosition(item);
    google.maps.event.trigger(ShowPhotoMark[i], "dragend");
    Showphoto.splice(i, 1);
    ShowphotoTime.splice(i, 1);
    ShowphotoURL.splice(i, 1);
    ShowPhotoMark.splice(i, 1);
    return true;
  }
  return false;
}
function checkPhotoTime(TrackIndex,PhotoIndex) {
  if (ShowphotoURL[PhotoIndex] == 1) return true;
  if (TrackIndex + 1 < nowtotal) {
    var t = ShowphotoTime[PhotoIndex];
    return gpsLogs[TrackIndex].PtTime <= t && t < gpsLogs[TrackIndex + 1].PtTime;
  }
  return true;
}
function GETPhoto() {
  nowTracerPoint = 0;
  Showphoto = photo_location.slice();
  ShowphotoTime = PhTimes.slice();
  ShowphotoURL = URLs.slice();
  ShowPhotoMark = PhotoMark.slice();
}
)PAGE";

}  // namespace

// Written on every page, so the functions that the button and marker handlers call always exist.
void WritePhotoTrackControls(CMapFileWriter& writer) {
  // UpdatePanel adds each point's esTime and esJourney to the running totals, so the totals are
  // right only when points are shown in order from a reset to 0. StopPlayback, ResumePlayback at
  // the end and Tracer at the end of a pass all reset them. The colour comes from the whole part
  // of the speed: 45.7 gives 45, which is under 60, so #87ceff, while 120 and above stays #ff0000.
  WritePageBlock(writer, 1, kPlayerHelpers, BlockIndent::Flat);
  WritePageBlock(writer, 1, kInfoControl, BlockIndent::Flat);
  WritePageBlock(writer, 1, kTextTraceControl, BlockIndent::Flat);
}

// cal_distance uses the spherical law of cosines with a radius of 6378137 m. cal_course gives the
// initial course in degrees from 0 up to 360; for example, (0,0) to (0,1) gives 90.
void WritePhotoTrackPlayback(CMapFileWriter& writer) {
  // checkPhoto reveals at most one item per step. An item counts when it lies exactly on the
  // current point P. With a next point Q, it also counts when it is under 50 m from P and nearer P
  // than Q, or when the courses P→Q and item→Q differ by under 10 degrees and P–Q is longer than
  // both item distances. At the last point, only the 50 m test applies. With PhotoTimeFilter 1,
  // checkPhotoTime also requires URL flag 1 or an item time within [PtTime of P, PtTime of Q). The
  // match is removed at the same index from all four Show lists.
  WritePageBlock(writer, 1, kTracer, BlockIndent::Flat);
}
