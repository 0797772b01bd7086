// The photo-track viewer page as a document: head, the script's global state and labels and the
// body; plus the checks on the texts callers hand in.
// Callers pass script fragments (bounds, centre, push list); they are parsed here and only their
// numbers are written, so a bad fragment can leave a value out but never change the script.
#include "mapwriter/PhotoTrackPage.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiTextGeo.h"
#include "common/UiTextMain.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/PageHelpers.h"
#include "mapwriter/TrackPage.h"

namespace {

constexpr std::string_view kDocType =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">";

// The script's global state, each starting empty, null or zero except TimeOut (500) and Run
// (true); written before the per-page values that follow it.
constexpr std::string_view kState = R"PAGE(
var map = null;
var map_bound = null;
var track_polyline = [];
var nowTime = [];
var gpsLogs = [];
var nowtotal = 0;
var photo_location = [];
var titles = [];
var imgs = [];
var imgsw = [];
var imgsh = [];
var imglinkers = [];
var dess = [];
var htmls = [];
var URLs = [];
var PhTimes = [];
var ESTTime = 0;
var ESTJourney = 0.0;
var strESTTime = "";
var strESTJourney = "";
var Tracer_marker = null;
var nowTracerPoint = 0;
var t2 = null;
var Showphoto = [];
var ShowphotoTime = [];
var ShowphotoURL = [];
var ShowPhotoMark = [];
var TimeOut = 500;
var Run = true;
var DateNode = null;
var TimeNode = null;
var SpeedNode = null;
var AltiNode = null;
var ESTimeNode = null;
var ESJourneyNode = null;
var PointNode = null;
var Runcell = null;
var RunImage = null;
var PhotoMark = [];
var Marks = [];
var nowCurrentPolyline = null;
)PAGE";

// Reads IconFolder and TracerIcon, so it must come after them. MakeIcon and MapApiLoaded are
// function declarations in the same script element and are hoisted, so calling them here before
// their text works. When the map script is missing, MapReady is false and the icons and infoWindow
// stay null.
constexpr std::string_view kIcons = R"PAGE(
var MapReady = MapApiLoaded();
var iconstart = MakeIcon(IconFolder + "track_start.png", 24, 12);
var iconend = MakeIcon(IconFolder + "track_end.png", 24, 12);
var iconpush = MakeIcon(IconFolder + "push_to_log.png", 24, 12);
var iconcar = MakeIcon(TracerIcon, 32, 16);
var infoWindow = MapReady ? new google.maps.InfoWindow() : null;
)PAGE";

// Helpers the page functions share (besides the page helpers: HtmlText, LinesHtml, SafeUrl);
// none of them touches the map API unless it loaded.
constexpr std::string_view kHelpers = R"PAGE(
function MapApiLoaded() {
  return typeof google == "object" && google != null && typeof google.maps == "object" && typeof google.maps.Map == "function";
}
function MakeIcon(url, size, anchor) {
  if (!MapReady) return null;
  return {url: url, scaledSize: new google.maps.Size(size, size), origin: new google.maps.Point(0, 0), anchor: new google.maps.Point(anchor, anchor)};
}
function AddressHtml(text) {
  var url = SafeUrl(text);
  if (url == "") return HtmlText(text);
  return "<a href=\"" + HtmlText(url) + "\" target=\"_blank\">" + HtmlText(text) + "</a>";
}
function FormatSeconds(e) {
  return Math.floor(e / 3600) + " h " + Math.floor((e % 3600) / 60) + " m " + (e % 60) + " s";
}
function FormatDistance(d) {
  return Math.floor(d / DistanceStep) + DistanceBigUnit + Math.floor(d % DistanceStep) + DistanceSmallUnit;
}
)PAGE";

// Starts by closing the head's script element, so it must follow the //]]> line.
constexpr std::string_view kBody = R"PAGE(
</script>
<noscript><b>JavaScript must be enabled in order for you to use Google Maps.</b>
However, it seems JavaScript is either disabled or not supported by your browser.
To view the map, enable JavaScript by changing your browser options, and then try again.
</noscript>
)PAGE";

// The map's container "myMap", full width and 500 pixels high, inside the form.
constexpr std::string_view kForm = R"PAGE(
<form name="Myform" id="Myform" method="post" action="">
<div id="myMap" style="position: relative; width: 100%; height: 500px;"></div>
</form>
)PAGE";

// Only blanks and tabs are removed, not line ends.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number as script text: digits with an optional sign, point and exponent, finite.
bool IsNumberText(std::string_view text) {
  // The sign is stripped by hand because from_chars takes no '+'. The first-character test refuses
  // "inf" and "nan", which from_chars would accept. For example, "-12.5" and "+1e3" pass, while
  // "1e" and "0x10" fail because from_chars stops early, and "1e400" fails as out of range.
  if (text.empty()) return false;
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(value);
}

// The text is trimmed before the match and stays trimmed even when the match fails.
bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  text = Trim(text);
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The first ')' ends the call, and what lies inside it must be a coordinate pair. On success text
// continues just past the ')'.
bool ParseLatLngCall(std::string_view& text, std::string& lat, std::string& lng) {
  if (!ConsumePrefix(text, "new google.maps.LatLng(")) return false;
  const size_t close = text.find(')');
  if (close == std::string_view::npos) return false;
  if (!ParseCoordinatePair(text.substr(0, close), lat, lng)) return false;
  text.remove_prefix(close + 1);
  return true;
}

// A label as a script string: a line of its own with no indentation (labels may be UTF-8).
void WriteLabel(CMapFileWriter& w, std::string_view name, const char* label) {
  // Written straight to the file, bypassing WriteLine's indentation. EscapeJsString keeps the
  // label inside the quotes, and a null label becomes "".
  std::string line = "var ";
  line += name;
  line += " = \"";
  line += EscapeJsString(label ? label : "");
  line += "\";\n";
  if (OutputFile* file = w.File())
    file->Write(line);
  else
    w.WriteLine(0, "");  // records the failure of a write to a closed writer
}

}  // namespace

// Uses the global setting, while WritePhotoTrackPage passes the writer's own address instead.
std::string PhotoTrackScriptUrl(std::string_view apiKey) {
  return PhotoTrackScriptUrl(g_strGoogleMapsScriptUrl, apiKey);
}

// An empty url stays empty, so the page writes no script element. Otherwise "x/js" with key K
// gives "x/js?key=<K url-encoded>&sensor=false", and a url that already holds '?' gets '&'
// instead.
std::string PhotoTrackScriptUrl(std::string url, std::string_view apiKey) {
  if (url.empty()) return url;
  url += url.find('?') == std::string::npos ? '?' : '&';
  if (!apiKey.empty()) {
    url += "key=";
    url += UrlEncode(apiKey);
    url += '&';
  }
  url += "sensor=false";
  return url;
}

// Splits at the first comma; a second comma lands in b and fails the number test. lat and lng are
// assigned only on success. For example, " 35.6 , 139.7" gives "35.6" and "139.7".
bool ParseCoordinatePair(std::string_view text, std::string& lat, std::string& lng) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view a = Trim(text.substr(0, comma)), b = Trim(text.substr(comma + 1));
  if (!IsNumberText(a) || !IsNumberText(b)) return false;
  lat.assign(a);
  lng.assign(b);
  return true;
}

// corners takes the first call's lat and lng, then the second's. Only blanks may follow the second
// call.
bool ParseBoundsText(std::string_view text, std::string corners[4]) {
  if (!ParseLatLngCall(text, corners[0], corners[1])) return false;
  if (!ConsumePrefix(text, ",")) return false;
  if (!ParseLatLngCall(text, corners[2], corners[3])) return false;
  return Trim(text).empty();
}

// Trailing line ends are dropped first. For example, "var nowPushTrack=[3, 7];\r\n" gives {3, 7},
// and "[]" gives an empty list with true. Each item must be a whole number of at least 1: "[1,]",
// "+3", "0" or an overflowing item return false. numbers is cleared first and then filled item by
// item.
bool ParsePushIndexScript(std::string_view text, std::vector<long>& numbers) {
  numbers.clear();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (!ConsumePrefix(text, "var nowPushTrack=[")) return false;
  text = Trim(text);
  if (text.size() < 2 || text.substr(text.size() - 2) != "];") return false;
  text.remove_suffix(2);
  if (Trim(text).empty()) return true;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    long value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || value < 1) return false;
    numbers.push_back(value);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// The brace order must match the field order of PhotoTrackPageLook.
PhotoTrackPageLook PhotoTrackPageLookFromSettings() {
  return {g_bImperial,          g_txtRepTabSpeed, g_txtRepTabAltitude, g_txtPageTrackTime, g_txtPageTrackDistance,
          g_txtPageTrackPoints, g_txtPlayerStop,  g_txtPlayerRun,      g_txtPlayerPause,   g_txtPlayerFast,
          g_txtPlayerSlow};
}

// Built once, on the first call. The list includes the three files kIcons loads from IconFolder.
const std::vector<std::string>& PhotoTrackPageIconNames() {
  static const std::vector<std::string> names = {"track_start.png", "track_end.png", "push_to_log.png", "movies.png",
                                                 "user.png",        "stop.png",      "stop2.png",       "run.png",
                                                 "run2.png",        "pause.png",     "pause2.png",      "fast.png",
                                                 "fast2.png",       "slow.png",      "slow2.png"};
  return names;
}

// Writes the head, whose single script element holds the state, the per-page values, the labels
// and the functions, then the body. hybridMap is ignored.
void CMapFileWriter::WritePhotoTrackPage(int lineWidth, std::string_view apiKey, std::string_view bounds,
                                         std::string_view centre, std::string_view lineColor, std::string_view dataFile,
                                         std::string_view pushIndexScript, bool hasTrack,
                                         bool /*hybridMap: the page always shows the road map*/,
                                         std::string_view userIconUrl, bool photoTimeFilter) {
  WriteLine(0, kDocType);
  WriteLine(0, "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\">");
  WriteLine(0, "<head>");
  WriteLine(1, "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>");
  WriteLine(1, "<title>KRV_Tool</title>");
  // With no script address, MapApiLoaded is false, and the helpers still run without the map.
  const std::string scriptUrl = PhotoTrackScriptUrl(Addresses().googleMapsScriptUrl, apiKey);
  const PhotoTrackPageLook& look = Look();
  if (!scriptUrl.empty())
    WriteLine(1, "<script src=\"" + EscapeXmlText(scriptUrl) + "\" type=\"text/javascript\"></script>");
  WriteLine(1, "<script type=\"text/javascript\">");
  // The CDATA markers sit behind script comments, so an XHTML parser does not treat the script's <
  // and & as markup.
  WriteLine(1, "//<![CDATA[");
  WritePageBlock(*this, 1, kState, BlockIndent::Flat);

  std::string lat, lng;
  // Only the parsed numbers are written. A centre not of the form "lat, lng" gives null.
  WriteLine(1, ParseCoordinatePair(centre, lat, lng) ? "var MapCentre = [" + lat + ", " + lng + "];"
                                                     : std::string("var MapCentre = null;"));
  std::string corners[4];
  WriteLine(1, ParseBoundsText(bounds, corners)
                   ? "var MapBounds = [" + corners[0] + ", " + corners[1] + ", " + corners[2] + ", " + corners[3] + "];"
                   : std::string("var MapBounds = null;"));
  // QuotedJsString keeps quotes inside dataFile from ending the string.
  WriteLine(1, "var DataFile = " + QuotedJsString(dataFile) + ";");
  const std::string iconFolder = Addresses().iconBase + "/img/";
  WriteLine(1, "var IconFolder = " + QuotedJsString(iconFolder) + ";");
  // The caller's icon is used, trimmed, only when IsSafePageUrl accepts it; otherwise user.png
  // from the icon folder is used.
  const std::string tracerIcon = IsSafePageUrl(userIconUrl) ? std::string(Trim(userIconUrl)) : iconFolder + "user.png";
  WriteLine(1, "var TracerIcon = " + QuotedJsString(tracerIcon) + ";");
  // For example, "ff0000" becomes "#ff0000".
  WriteLine(1, "var LineColor = " + QuotedJsString("#" + std::string(lineColor)) + ";");
  std::string line = "var LineWidth = ";
  AppendInt(line, lineWidth);
  line += ';';
  WriteLine(1, line);
  WriteLine(1, photoTimeFilter ? "var PhotoTimeFilter=1;" : "var PhotoTimeFilter=0;");
  // FormatDistance splits a distance by DistanceStep. For example, 2500 metric gives "2 Km 500 M",
  // and 5300 imperial gives "1 Mile 20 Ft".
  if (look.imperial) {
    WriteLine(1, "var SpeedUnit = \" Mile/h\";");
    WriteLine(1, "var AltitudeUnit = \" Ft\";");
    WriteLine(1, "var DistanceStep = 5280;");
    WriteLine(1, "var DistanceBigUnit = \" Mile \";");
    WriteLine(1, "var DistanceSmallUnit = \" Ft\";");
  } else {
    WriteLine(1, "var SpeedUnit = \" Km/h\";");
    WriteLine(1, "var AltitudeUnit = \" M\";");
    WriteLine(1, "var DistanceStep = 1000;");
    WriteLine(1, "var DistanceBigUnit = \" Km \";");
    WriteLine(1, "var DistanceSmallUnit = \" M\";");
  }
  // The labels are written at column 0 by WriteLabel, not through WriteLine.
  WriteLabel(*this, "LabelSpeed", look.speed);
  WriteLabel(*this, "LabelAltitude", look.altitude);
  WriteLabel(*this, "LabelTrackTime", look.trackTime);
  WriteLabel(*this, "LabelTrackDistance", look.trackDistance);
  WriteLabel(*this, "LabelTrackPoints", look.trackPoints);
  WriteLabel(*this, "LabelStop", look.stop);
  WriteLabel(*this, "LabelRun", look.run);
  WriteLabel(*this, "LabelPause", look.pause);
  WriteLabel(*this, "LabelFast", look.fast);
  WriteLabel(*this, "LabelSlow", look.slow);
  WritePageBlock(*this, 1, kIcons, BlockIndent::Flat);
  // The list is rebuilt from the parsed numbers, so "var nowPushTrack=[ 4 , 9 ];" is written as
  // "var nowPushTrack=[4,9];".
  if (hasTrack) {
    std::vector<long> push;
    ParsePushIndexScript(pushIndexScript, push);  // a text of another form gives no push markers
    line = "var nowPushTrack=[";
    for (size_t i = 0; i < push.size(); ++i) {
      if (i > 0) line += ',';
      AppendInt(line, push[i]);
    }
    line += "];";
    WriteLine(1, line);
  }
  // The page helpers, the shared helpers and the page functions all land in the same script
  // element, before it is closed.
  WritePageHelpers(*this, 1, MapScriptSetting::GoogleMaps);
  WritePageBlock(*this, 1, kHelpers, BlockIndent::Flat);
  WritePhotoTrackFunctions(*this, hasTrack);
  WriteLine(1, "//]]>");
  WritePageBlock(*this, 1, kBody, BlockIndent::Flat);
  // The style sheet follows the script element, still inside the head.
  WritePageStyleSheet(*this, 1, "body {margin: 0; padding: 0;}");
  WriteLine(0, "</head>");
  // GetMap and resizeMap must be defined by the page's script.
  WriteLine(0, "<body onload=\"GetMap()\" onresize=\"resizeMap()\">");
  WritePageBlock(*this, 1, kForm, BlockIndent::Flat);
  WritePageMessageElement(*this, 1);
  WriteTrackPageEnd();
}
