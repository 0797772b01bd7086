#include "convert/GpxWriter.h"

#include <algorithm>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/OutputFile.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/Time.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"

namespace {
constexpr const char* kGpxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx\n version = \"1.1\"\n";
constexpr const char* kGpxNamespaces =
    " xmlns:xsi = \"http://www.w3.org/2001/XMLSchema-instance\"\n"
    " xmlns = \"http://www.topografix.com/GPX/1/1\"\n"
    " xsi:schemaLocation = \"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd "
    "http://www.topografix.com/GPX/gpx_overlay/0/3 http://www.topografix.com/GPX/gpx_overlay/0/3/gpx_overlay.xsd "
    "http://www.topografix.com/GPX/gpx_modified/0/1 "
    "http://www.topografix.com/GPX/gpx_modified/0/1/gpx_modified.xsd\">\n";

// The largest longitude the schema accepts at six decimals (its range ends before 180).
constexpr double kMaxGpxLongitude = 179.999999;

// A longitude that prints as 180.000000 is written as the same meridian -180, which the schema
// accepts.
double GpxLongitude(double lon) {
  if (lon <= 179.9999) return lon;
  std::string text;
  AppendFixed(text, lon, 6);
  return lon >= 180.0 || text == "180.000000" ? std::max(lon - 360.0, -180.0) : lon;
}

struct Motion {
  int speed = 0;  // whole km/h, or whole miles per hour in imperial mode
  int course = 0;
};

// Speed and course from the previous row of the LOG (across section borders).
Motion MotionAt(size_t i) {
  Motion m;
  if (i == 0) return m;
  const TrackRow& p = g_trackRows[i - 1];
  const TrackRow& r = g_trackRows[i];
  const unsigned seconds = static_cast<unsigned>(SecondsBetweenRows(r, p));
  m.speed = static_cast<int>(SpeedKmh(p.lat, p.lon, r.lat, r.lon, seconds));
  if (g_bImperial) m.speed = static_cast<int>(m.speed / kKmPerMile);
  m.course = BearingDeg(p.lat, p.lon, r.lat, r.lon);
  return m;
}

void AppendF(std::string& out, double v) {
  AppendFixed(out, v, 6);
}

// <tag lat="%f" lon="%f">, ele and time lines of a point.
void AppendPointHead(std::string& out, const char* tag, const TrackRow& r) {
  out += '<';
  out += tag;
  out += " lat=\"";
  AppendF(out, r.lat);
  out += "\" lon=\"";
  AppendF(out, GpxLongitude(r.lon));
  out += "\">\n <ele>";
  AppendF(out, r.alt);
  out += "</ele>\n <time>";
  r.AppendDateTime(out);
  out += "Z</time>\n";
}

// "Lat.=%f, Long.=%f, Alt.=%fm" (or ft), then ", Speed=..., Course=...deg." or ".".
void AppendDescText(std::string& out, const TrackRow& r, const Motion* motion) {
  out += "Lat.=";
  AppendF(out, r.lat);
  out += ", Long.=";
  AppendF(out, r.lon);
  out += ", Alt.=";
  AppendF(out, g_bImperial ? r.alt * kFeetPerMetre : r.alt);
  out += g_bImperial ? "ft" : "m";
  if (!motion) {
    out += '.';
    return;
  }
  out += ", Speed=";
  AppendInt(out, motion->speed);
  out += g_bImperial ? "Mile/h" : "Km/h";
  out += ", Course=";
  AppendInt(out, motion->course);
  out += "deg.";
}

void Flush(OutputFile& out, std::string& text) {
  if (text.size() < 64 * 1024) return;
  out.Write(text);
  text.clear();
}
}  // namespace

ConvertResult WriteGpx(const std::string&) {
  TrackRowsRelease release;
  if (g_trackRows.empty()) return CONV_ERR_LOG_DATA;
  OutputFile out;
  if (!out.Open(g_strOutputDir + "sGPX_" + g_trackRows.front().Stamp() + ".gpx", OutputFile::Text))
    return CONV_ERR_OPEN_TARGET;

  std::string text = kGpxHead;
  text += " creator = \"KRV_Tool";
  if (!g_strMakerWebUrl.empty()) text += " - " + EscapeXmlText(g_strMakerWebUrl);
  text += "\"\n";
  text += kGpxNamespaces;

  const double m = kBoundingBoxMargin;
  const TrackRow& first = g_trackRows.front();
  double maxLat = first.lat + m, minLat = first.lat - m;
  double maxLon = GpxLongitude(first.lon) + m, minLon = GpxLongitude(first.lon) - m;
  for (size_t i = 1; i < g_trackRows.size(); ++i)
    GrowBoundingBox(maxLat, maxLon, minLat, minLon, g_trackRows[i].lat, GpxLongitude(g_trackRows[i].lon));
  text += "<metadata>\n";
  AppendFormat(text, "<bounds maxlat=\"%f\" maxlon=\"%f\" minlat=\"%f\" minlon=\"%f\"/>\n", std::min(maxLat, 90.0),
               std::min(maxLon, kMaxGpxLongitude), std::max(minLat, -90.0), std::max(minLon, -180.0));
  text += "</metadata>\n";

  int pushNumber = 0;
  for (size_t i = 0; i < g_trackRows.size(); ++i) {
    const TrackRow& r = g_trackRows[i];
    if (!r.push) continue;
    const Motion motion = MotionAt(i);
    const std::string name = Format("Push Log Point #%d", ++pushNumber);
    AppendPointHead(text, "wpt", r);
    text += " <name>" + name + "</name>\n <desc>";
    AppendDescText(text, r, &motion);
    text +=
        "</desc>\n <sym>Waypoint</sym>\n <type>Other</type>\n<extensions>\n"
        "<label xmlns=\"http://www.topografix.com/GPX/gpx_overlay/0/3\">\n<label_text>";
    text += name + "</label_text>\n</label>\n</extensions>\n</wpt>\n";
    Flush(out, text);
  }

  int trackNumber = 1;
  for (size_t i = 0; i < g_trackRows.size(); ++i) {
    const TrackRow& r = g_trackRows[i];
    if (r.newTrack || i == 0) {  // the loader always marks row 0; a track must be open
      if (i != 0) text += "</trkseg>\n</trk>\n";
      AppendFormat(text, "<trk>\n<name>Track %03d</name>\n <desc>Track#%d</desc>\n<trkseg>\n", trackNumber,
                   trackNumber);
      ++trackNumber;
      AppendPointHead(text, "trkpt", r);
      text += " <desc>";
      AppendDescText(text, r, nullptr);
    } else {
      const Motion motion = MotionAt(i);
      AppendPointHead(text, "trkpt", r);
      text += " <desc>";
      AppendDescText(text, r, &motion);
    }
    text += "</desc>\n</trkpt>\n";
    Flush(out, text);
  }
  text += "</trkseg>\n</trk>\n</gpx>\n";
  out.Write(text);
  return out.Close() ? CONV_OK : CONV_ERR_OPEN_TARGET;
}
