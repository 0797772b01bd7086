#include "convert/KmzWriter.h"

#include <climits>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "mapwriter/MapFileWriter.h"
#include "platform/ZipWriter.h"

namespace {
constexpr const char* kSpeedColours[7] = {"ffd355ba", "ffff0000", "ffffce87", "ff00ff7f",
                                          "ff00ffff", "ff007fff", "ff0000ff"};

// Classes 1..7: 0..19, 20..39, ..., 100..119, 120 and more.
int SpeedClass(int speed) {
  return speed >= 120 ? 7 : speed / 20 + 1;
}
const char* SpeedColour(int speed) {
  return kSpeedColours[SpeedClass(speed) - 1];
}

// Whole speed units, truncated; a damaged row can give any figure, so clamp before converting.
int WholeSpeed(double value) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

bool IsRealDateTime(const TrackRow& r) {
  return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31 && r.hour >= 0 && r.hour <= 23 && r.minute >= 0 &&
         r.minute <= 59 && r.second >= 0 && r.second <= 59;
}

int SecondsApart(const TrackRow& a, const TrackRow& b) { return SecondsBetweenRows(a, b); }

// Writes the sections of one conversion; all buffers are kept from section to section, so a
// million-point section costs a handful of allocations, not one per point.
class KmzSectionWriter {
 public:
  explicit KmzSectionWriter(int altitudeMode) : m_alt(altitudeMode), m_imperial(g_bImperial) {}
  ConvertResult Write(const TrackRow* rows, size_t count);

 private:
  std::string_view Coordinates(size_t i) const {
    return std::string_view(m_coords).substr(m_coordAt[i], m_coordAt[i + 1] - m_coordAt[i]);
  }
  void AppendLonLatAlt(size_t i, std::string_view& lon, std::string_view& lat, std::string_view& alt) const;
  void AppendPosition(size_t i, bool withMotion);
  void AppendPointName(size_t i, bool withSpeed, int speed);
  void WriteSummary(size_t count, int totalSeconds, double journeyKm);
  void WritePushPoints(size_t count);
  void WriteTrackPoints(size_t count);
  void WriteSpeedSegments(size_t count);
  void WriteDistancePosts(size_t count);
  bool WriteDocument(const std::string& stem, size_t count);

  const int m_alt;
  const bool m_imperial;
  const TrackRow* m_rows = nullptr;
  CMapFileWriter m_out;
  OutputNameClaims m_names;
  std::string m_coords;           // "lon,lat,alt" texts of the section's rows, back to back
  std::vector<size_t> m_coordAt;  // start of row i's text in m_coords (count + 1 entries)
  std::vector<int> m_speed;       // whole speed units from the previous row (0 for the first)
  std::vector<int> m_course;
  std::vector<double> m_km;       // distance from the previous row (0 for the first)
  std::string m_name, m_desc, m_pos, m_segment;
};

void KmzSectionWriter::AppendLonLatAlt(size_t i, std::string_view& lon, std::string_view& lat,
                                       std::string_view& alt) const {
  const std::string_view c = Coordinates(i);
  const size_t c1 = c.find(',');
  const size_t c2 = c.find(',', c1 + 1);
  lon = c.substr(0, c1);
  lat = c.substr(c1 + 1, c2 - c1 - 1);
  alt = c.substr(c2 + 1);
}

// "<br>Lat.=..&deg;</br><br>Long.=..&deg;</br><br>Alt.=..m</br>", with speed and course on request.
void KmzSectionWriter::AppendPosition(size_t i, bool withMotion) {
  std::string_view lon, lat, alt;
  AppendLonLatAlt(i, lon, lat, alt);
  m_pos += "<br>Lat.=";
  m_pos += lat;
  m_pos += "&deg;</br><br>Long.=";
  m_pos += lon;
  m_pos += "&deg;</br><br>Alt.=";
  if (m_imperial) {
    AppendInt(m_pos, static_cast<long long>(m_rows[i].alt * kFeetPerMetre));
    m_pos += "ft</br>";
  } else {
    m_pos += alt;
    m_pos += "m</br>";
  }
  if (!withMotion) return;
  m_pos += "<br>Speed=";
  AppendInt(m_pos, m_speed[i]);
  m_pos += m_imperial ? "Mile/h</br><br>Course=" : "Km/h</br><br>Course=";
  AppendInt(m_pos, m_course[i]);
  m_pos += "&deg;</br>";
}

// "Point %d. %04d-%02d-%02dT%02d:%02d:%02dZ%s[ Speed=%d Km/h]"
void KmzSectionWriter::AppendPointName(size_t i, bool withSpeed, int speed) {
  const TrackRow& r = m_rows[i];
  m_name = "Point ";
  AppendInt(m_name, static_cast<long long>(i + 1));
  m_name += ". ";
  r.AppendDateTime(m_name);
  m_name += 'Z';
  m_name += g_strZoneSuffix;
  if (!withSpeed) return;
  m_name += " Speed=";
  AppendInt(m_name, speed);
  m_name += m_imperial ? " Mile/h" : " Km/h";
}

void KmzSectionWriter::WriteSummary(size_t count, int t, double journeyKm) {
  m_desc = "<description><br>Total Track Points: ";
  AppendInt(m_desc, static_cast<long long>(count));
  m_desc += ".</br><br>Total time: ";
  if (t < 60) {
    AppendInt(m_desc, t);
  } else if (t < 3600) {
    AppendInt(m_desc, t / 60);
    m_desc += 'm';
    AppendInt(m_desc, t % 60);
  } else {
    AppendInt(m_desc, t / 3600);
    m_desc += 'h';
    AppendInt(m_desc, (t % 3600) / 60);
    m_desc += 'm';
    AppendInt(m_desc, t % 60);
  }
  m_desc += "s.</br><br>Journey: ";
  AppendFixed(m_desc, m_imperial ? journeyKm / kKmPerMile : journeyKm, 2);
  m_desc += m_imperial ? "Mile</br></description>" : "Km</br></description>";
  m_out.EndTrack(m_desc);
}

void KmzSectionWriter::WritePushPoints(size_t count) {
  m_out.BeginFolder("Push_Log_Point");
  for (size_t i = 0; i < count; ++i) {
    if (!m_rows[i].push) continue;
    AppendPointName(i, true, m_speed[i]);
    m_pos = "<br>Push To LOG Point:</br>";
    AppendPosition(i, true);
    m_out.WritePointPlacemark(true, m_name, m_pos, "#StyleMap_PushToLogPoint", Coordinates(i), m_alt,
                              SpeedColour(m_speed[i]), "");
  }
  m_out.EndFolder();
}

void KmzSectionWriter::WriteTrackPoints(size_t count) {
  m_out.BeginFolder("Track Point");
  for (size_t i = 0; i < count; ++i) {
    const TrackRow& r = m_rows[i];
    const bool first = i == 0;
    const bool last = i + 1 == count;
    const bool still = first || r.shake;  // the start, or power back on after a stop: no motion
    const int speed = still ? 0 : m_speed[i];
    AppendPointName(i, !first, speed);
    m_pos.clear();
    AppendPosition(i, !still);
    const char* style = "#StyleMap_TrackPoint";
    const char* label = nullptr;
    if (first) {
      style = "#StyleMap_StartTrackPoint";
      label = "Track Start Point:\n";
    } else if (last) {
      style = "#StyleMap_EndTrackPoint";
      label = "Track End Point:\n";
    } else if (r.push) {
      style = "#StyleMap_PushToLogPoint";
      label = "Push To LOG Point:\n";
    } else if (r.shake) {
      style = "#StyleMap_ConnectTrack";
      label = "Shake Power on Point:\n";
    }
    std::string_view description = m_pos;
    if (label) {
      m_desc = label;
      m_desc += m_pos;
      description = m_desc;
    }
    m_out.WritePointPlacemark(first || last || r.shake, m_name, description, style, Coordinates(i), m_alt,
                              SpeedColour(speed), "");
  }
  m_out.EndFolder();
}

void KmzSectionWriter::WriteSpeedSegments(size_t count) {
  m_out.BeginFolderEx(m_imperial ? "Speed_Track(Mile/h)" : "Speed_Track(Km/h)", "0", "0");
  int number = 1;
  int openClass = 1;
  m_segment.clear();
  m_segment += Coordinates(0);
  m_segment += '\n';
  auto writeSegment = [&] {
    m_name = "Segment ";
    AppendInt(m_name, number);
    m_out.WriteLinePlacemark(m_alt, m_name, kSpeedColours[openClass - 1], m_segment);
  };
  if (count == 1) writeSegment();
  for (size_t i = 1; i < count; ++i) {
    const int cls = SpeedClass(m_speed[i]);
    m_segment += Coordinates(i);
    m_segment += '\n';
    if (cls == openClass) {
      if (i + 1 == count) writeSegment();
      continue;
    }
    // The segment ends on the first row of the new class, so the coloured lines join up.
    writeSegment();
    ++number;
    openClass = cls;
    m_segment.clear();
    m_segment += Coordinates(i);
    m_segment += '\n';
  }
  m_out.EndFolder();
}

void KmzSectionWriter::WriteDistancePosts(size_t count) {
  m_out.BeginFolderEx("Journey_Posts", "0", "0");
  const double divisor = m_imperial ? kKmPerMile : 1.0;
  int post = 1;
  double d1 = 0;
  for (size_t i = 1; i < count; ++i) {
    const TrackRow& a = m_rows[i - 1];
    const TrackRow& b = m_rows[i];
    const double d0 = d1;
    d1 += m_km[i] / divisor;
    while (post < d1) {
      const double f = (post - d0) / (d1 - d0);
      m_name.clear();
      AppendInt(m_name, post);
      m_name += m_imperial ? " Mile" : " Km";
      m_pos.clear();
      AppendFixed(m_pos, InterpolateLongitude(a.lon, b.lon, f), 7);
      m_pos += ',';
      AppendFixed(m_pos, (1 - f) * a.lat + f * b.lat, 7);
      m_out.WriteHiddenPointPlacemark(m_alt, m_name, m_pos);
      ++post;
    }
  }
  m_out.EndFolder();
}

ConvertResult KmzSectionWriter::Write(const TrackRow* rows, size_t count) {
  m_rows = rows;
  if (!IsRealDateTime(rows[0])) return CONV_ERR_LOG_DATA;
  const std::string kmlName = m_names.Claim("GE_" + rows[0].Stamp() + ".kml");
  const std::string stem = kmlName.substr(0, kmlName.size() - 4);
  const std::string kmzPath = g_strOutputDir + stem + ".kmz";
  // The KML goes into the archive entry as it is written (its blocks compress while the rest is
  // generated); no KML file is written and read back.
  ZipWriter zip;
  if (!zip.Create(kmzPath) || !zip.BeginEntry(kmlName) ||
      !m_out.OpenSink([&zip](const char* data, size_t size) { return zip.WriteEntry(data, size); })) {
    zip.Abort();
    return CONV_ERR_OPEN_TARGET;
  }
  if (!WriteDocument(stem, count)) {
    m_out.Abort();  // the sink goes with the archive
    zip.Abort();
    return CONV_ERR_OPEN_TARGET;
  }
  return zip.Close() ? CONV_OK : CONV_ERR_OPEN_TARGET;
}

bool KmzSectionWriter::WriteDocument(const std::string& stem, size_t count) {
  const TrackRow* rows = m_rows;
  m_out.WriteKmlHead(stem, true);
  m_out.BeginTrack(m_alt, 5, false, "");
  m_coords.clear();
  m_coordAt.clear();
  m_speed.assign(count, 0);
  m_course.assign(count, 0);
  m_km.assign(count, 0.0);
  double journey = 0;
  for (size_t i = 0; i < count; ++i) {
    const TrackRow& r = rows[i];
    m_coordAt.push_back(m_coords.size());
    AppendFixed(m_coords, r.lon, 7);
    m_coords += ',';
    AppendFixed(m_coords, r.lat, 7);
    m_coords += ',';
    AppendInt(m_coords, r.alt);
    if (i > 0) {
      const TrackRow& p = rows[i - 1];
      // One distance per row: the journey and the speed both come from it.
      const double km = DistanceKm(r.lat, r.lon, p.lat, p.lon);
      m_km[i] = km;
      journey += km;
      const unsigned seconds = static_cast<unsigned>(SecondsApart(p, r));
      const double kmh = km == 0 ? 0 : seconds == 0 ? km : km * (3600.0 / seconds);  // as SpeedKmh
      m_speed[i] = WholeSpeed(m_imperial ? kmh / kKmPerMile : kmh);
      m_course[i] = BearingDeg(p.lat, p.lon, r.lat, r.lon);
    }
    m_out.WriteLine(6, std::string_view(m_coords).substr(m_coordAt.back()));
  }
  m_coordAt.push_back(m_coords.size());

  WriteSummary(count, SecondsApart(rows[0], rows[count - 1]), journey);
  WritePushPoints(count);
  WriteTrackPoints(count);
  WriteSpeedSegments(count);
  WriteDistancePosts(count);
  return m_out.WriteKmlTail();
}
}  // namespace

ConvertResult WriteGoogleEarthKmz(const std::string&, int threeD) {
  TrackRowsRelease release;
  const std::vector<TrackRow>& rows = g_trackRows;
  if (rows.empty()) return CONV_ERR_LOG_DATA;
  KmzSectionWriter writer(threeD ? 1 : 0);
  size_t start = 0;
  while (start < rows.size()) {
    size_t end = start + 1;
    while (end < rows.size() && !rows[end].newTrack) ++end;
    const ConvertResult result = writer.Write(rows.data() + start, end - start);
    if (result != CONV_OK) return result;
    start = end;
  }
  return CONV_OK;
}
