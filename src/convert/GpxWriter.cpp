#include "convert/GpxWriter.h"

#include <algorithm>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Time.h"
#include "common/Units.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "platform/OutputFile.h"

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
Motion MotionAt(const std::vector<TrackRow>& rows, size_t i, bool imperial) {
  Motion m;
  if (i == 0) return m;
  const TrackRow& p = rows[i - 1];
  const TrackRow& r = rows[i];
  const unsigned seconds = static_cast<unsigned>(SecondsBetweenRows(r, p));
  m.speed = static_cast<int>(SpeedKmh(p.lat, p.lon, r.lat, r.lon, seconds));
  if (imperial) m.speed = static_cast<int>(m.speed / kKmPerMile);
  m.course = BearingDeg(p.lat, p.lon, r.lat, r.lon);
  return m;
}

// "%f" of a double, and of a whole number of metres without a conversion.
char* PutF(char* p, double v) {
  return PutFixed(p, v, 6);
}
char* PutF(char* p, int v) {
  return PutText(PutInt(p, v), ".000000");
}

// Room for the text of one point: five fixed numbers of at most 330 bytes each, the integers
// and the tags.
constexpr size_t kPointRoom = 4096;

// <tag lat="%f" lon="%f">, ele and time lines of a point (CR LF line ends, as the file has them).
template <size_t N>
char* PutPointHead(char* p, const char (&tag)[N], const TrackRow& r) {
  *p++ = '<';
  p = PutText(p, tag);
  p = PutText(p, " lat=\"");
  p = PutF(p, r.lat);
  p = PutText(p, "\" lon=\"");
  p = PutF(p, GpxLongitude(r.lon));
  p = PutText(p, "\">\r\n <ele>");
  p = PutF(p, r.alt);
  p = PutText(p, "</ele>\r\n <time>");
  p = r.PutDateTime(p);
  return PutText(p, "Z</time>\r\n");
}

// "Lat.=%f, Long.=%f, Alt.=%fm" (or ft), then ", Speed=..., Course=...deg." or ".".
char* PutDescText(char* p, const TrackRow& r, const Motion* motion, bool imperial) {
  p = PutText(p, "Lat.=");
  p = PutF(p, r.lat);
  p = PutText(p, ", Long.=");
  p = PutF(p, r.lon);
  p = PutText(p, ", Alt.=");
  if (imperial)
    p = PutText(PutF(p, r.alt * kFeetPerMetre), "ft");
  else
    p = PutText(PutF(p, r.alt), "m");
  if (!motion) {
    *p++ = '.';
    return p;
  }
  p = PutText(p, ", Speed=");
  p = PutInt(p, motion->speed);
  p = imperial ? PutText(p, "Mile/h") : PutText(p, "Km/h");
  p = PutText(p, ", Course=");
  p = PutInt(p, motion->course);
  return PutText(p, "deg.");
}

// Everything after the head is built with CR LF line ends and written as it is.
void Flush(OutputFile& out, std::string& text) {
  if (text.size() < 64 * 1024) return;
  out.WriteBytes(text.data(), text.size());
  text.clear();
}
}  // namespace

ConvertResult WriteGpx(const ConvertRequest& q, TrackRowSet& set) {
  const TrackRowSetRelease release{set};
  const std::vector<TrackRow>& rows = set.rows;
  const bool imperial = q.imperial;
  if (rows.empty()) return CONV_ERR_LOG_DATA;
  OutputFile out;
  if (!out.Open(q.outputDir + "sGPX_" + rows.front().Stamp() + ".gpx", OutputFile::Text)) return CONV_ERR_OPEN_TARGET;

  std::string text = kGpxHead;
  text += " creator = \"KRV_Tool";
  if (!q.makerWebUrl.empty()) text += " - " + EscapeXmlText(q.makerWebUrl);
  text += "\"\n";
  text += kGpxNamespaces;

  TrackBoundingBox box;
  for (const TrackRow& r : rows) {
    if (r.newTrack) box.StartTrack();  // each <trk> is followed on its own
    box.Add(r.lat, GpxLongitude(r.lon));
  }
  double maxLon = box.East(), minLon = box.West();
  // Across 180 degrees the box runs from minlon east to maxlon (minlon above maxlon), each edge a
  // longitude of the schema's range. (A box round the whole globe is clamped below.)
  if (box.CrossesAntimeridian() && minLon > maxLon) {
    maxLon = GpxLongitude(maxLon);
    minLon = GpxLongitude(minLon);
  }
  out.Write(text);
  text = "<metadata>\r\n";
  AppendFormat(text, "<bounds maxlat=\"%f\" maxlon=\"%f\" minlat=\"%f\" minlon=\"%f\"/>\r\n",
               std::min(box.North(), 90.0), std::min(maxLon, kMaxGpxLongitude), std::max(box.South(), -90.0),
               std::max(minLon, -180.0));
  text += "</metadata>\r\n";

  char point[kPointRoom];
  int pushNumber = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& r = rows[i];
    if (!r.push) continue;
    const Motion motion = MotionAt(rows, i, imperial);
    const std::string name = Format("Push Log Point #%d", ++pushNumber);
    text.append(point, PutPointHead(point, "wpt", r));
    text += " <name>" + name + "</name>\r\n <desc>";
    text.append(point, PutDescText(point, r, &motion, imperial));
    text +=
        "</desc>\r\n <sym>Waypoint</sym>\r\n <type>Other</type>\r\n<extensions>\r\n"
        "<label xmlns=\"http://www.topografix.com/GPX/gpx_overlay/0/3\">\r\n<label_text>";
    text += name + "</label_text>\r\n</label>\r\n</extensions>\r\n</wpt>\r\n";
    Flush(out, text);
  }

  int trackNumber = 1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& r = rows[i];
    const bool opens = r.newTrack || i == 0;  // the loader always marks row 0; a track must be open
    if (opens) {
      if (i != 0) text += "</trkseg>\r\n</trk>\r\n";
      AppendFormat(text, "<trk>\r\n<name>Track %03d</name>\r\n <desc>Track#%d</desc>\r\n<trkseg>\r\n", trackNumber,
                   trackNumber);
      ++trackNumber;
    }
    const Motion motion = opens ? Motion{} : MotionAt(rows, i, imperial);
    char* p = PutPointHead(point, "trkpt", r);
    p = PutText(p, " <desc>");
    p = PutDescText(p, r, opens ? nullptr : &motion, imperial);
    p = PutText(p, "</desc>\r\n</trkpt>\r\n");
    text.append(point, p);
    Flush(out, text);
  }
  text += "</trkseg>\r\n</trk>\r\n</gpx>\r\n";
  out.WriteBytes(text.data(), text.size());
  return out.Close() ? CONV_OK : CONV_ERR_OPEN_TARGET;
}
