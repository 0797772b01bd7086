/*
 * Turns the rows of one track into the body of a KML document in five passes that Write runs in
 * order. The first pass writes the track line and summary and fills the buffers the others read:
 * each row's "lon,lat,alt" text in m_coords with its start in m_coordAt, and each row's speed,
 * course and distance. The push points, every point, the speed segments and the distance posts are
 * then built from those buffers in reused string members.
 */
#include "mapwriter/TrackKml.h"

#include <climits>
#include <cmath>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Units.h"
#include "mapwriter/MapFileWriter.h"

namespace {
// One KML colour per speed class, indexed by class minus one.
constexpr const char* kSpeedColours[7] = {"ffd355ba", "ffff0000", "ffffce87", "ff00ff7f",
                                          "ff00ffff", "ff007fff", "ff0000ff"};

// Classes 1..7: 0..19, 20..39, ..., 100..119, 120 and more.
int SpeedClass(int speed) {
  // 45 gives 45 / 20 + 1 = 3 and 119 gives 6; WholeSpeed keeps speeds non-negative, so no class
  // falls below 1.
  return speed >= 120 ? 7 : speed / 20 + 1;
}
const char* SpeedColour(int speed) {
  return kSpeedColours[SpeedClass(speed) - 1];
}

// Whole speed units, truncated; a damaged row can give any figure, so clamp before converting.
int WholeSpeed(double value) {
  // The negated test sends negatives, zero and NaN to 0; the cap keeps the cast from overflowing.
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}
}  // namespace

// "<br>Lat.=..&deg;</br><br>Long.=..&deg;</br><br>Alt.=..m</br>", with speed and course on request.
void TrackKmlWriter::AppendPosition(size_t i, bool withMotion) {
  // Latitude lies between the two commas of "lon,lat,alt" and longitude before the first; the text
  // is appended to whatever prefix the caller left in m_pos.
  const std::string_view c = Coordinates(i);
  const size_t c1 = c.find(',');
  const size_t c2 = c.find(',', c1 + 1);
  m_pos += "<br>Lat.=";
  m_pos += c.substr(c1 + 1, c2 - c1 - 1);
  m_pos += "&deg;</br><br>Long.=";
  m_pos += c.substr(0, c1);
  m_pos += "&deg;</br><br>Alt.=";
  if (m_style.imperial) {
    // Imperial altitude is the row's metres times the factor, truncated; metric reuses the
    // altitude text already in the coordinates.
    AppendInt(m_pos, static_cast<long long>(m_rows->Point(i).alt * kFeetPerMetre));
    m_pos += "ft</br>";
  } else {
    m_pos += c.substr(c2 + 1);
    m_pos += "m</br>";
  }
  if (!withMotion) return;
  m_pos += "<br>Speed=";
  AppendInt(m_pos, m_speed[i]);
  m_pos += m_style.imperial ? "Mile/h</br><br>Course=" : "Km/h</br><br>Course=";
  AppendInt(m_pos, m_course[i]);
  m_pos += "&deg;</br>";
}

// "Point %d. %04d-%02d-%02dT%02d:%02d:%02dZ%s[ Speed=%d Km/h]"
void TrackKmlWriter::AppendPointName(size_t i, bool withSpeed, char speedMark, int speed) {
  // Row 0 is named "Point 1. " followed by its date-time, "Z" and the zone suffix.
  m_name = "Point ";
  AppendInt(m_name, static_cast<long long>(i + 1));
  m_name += ". ";
  m_rows->AppendDateTime(i, m_name);
  m_name += 'Z';
  m_name += m_style.zoneSuffix;
  if (!withSpeed) return;
  m_name += " Speed";
  m_name += speedMark;
  AppendInt(m_name, speed);
  m_name += m_style.imperial ? " Mile/h" : " Km/h";
}

void TrackKmlWriter::WriteLineAndSummary(std::string_view documentName) {
  const bool imperial = m_style.imperial;
  m_out->WriteKmlHead(documentName, true);
  m_out->BeginTrack(m_style.altitudeMode, m_style.lineWidth, !m_style.lineColor.empty(), m_style.lineColor);
  m_coords.clear();
  m_coordAt.clear();
  m_speed.assign(m_count, 0);
  m_course.assign(m_count, 0);
  m_km.assign(m_count, 0.0);
  double journeyKm = 0;
  TrackKmlPoint previous;
  for (size_t i = 0; i < m_count; ++i) {
    const TrackKmlPoint p = m_rows->Point(i);
    m_coordAt.push_back(m_coords.size());
    AppendFixed(m_coords, p.lon, 7);
    m_coords += ',';
    AppendFixed(m_coords, p.lat, 7);
    m_coords += ',';
    AppendInt(m_coords, p.alt);
    // Row 0 has no previous row, so its speed, course and distance stay 0 from the assign calls
    // above.
    if (i > 0) {
      // One distance per row: the journey, the speed and the posts all come from it.
      const double km = DistanceKm(p.lat, p.lon, previous.lat, previous.lon);
      m_km[i] = km;
      journeyKm += km;
      const double kmh = SpeedKmhOver(km, static_cast<unsigned>(m_rows->SecondsBetween(i - 1, i)));
      m_speed[i] = WholeSpeed(imperial ? kmh / kKmPerMile : kmh);
      m_course[i] = BearingDeg(previous.lat, previous.lon, p.lat, p.lon);
    }
    previous = p;
    // m_coordAt.back() is where this row's text begins, so each row goes out as a line of the
    // track as soon as it is built.
    m_out->WriteLine(6, std::string_view(m_coords).substr(m_coordAt.back()));
  }
  // The closing entry gives count + 1 starts, so Coordinates can find the end of the last row's
  // text.
  m_coordAt.push_back(m_coords.size());

  // A one-row track has 0 seconds; 3725 seconds reads "1h2m5s." with unpadded parts.
  const int t = m_rows->SecondsBetween(0, m_count - 1);
  m_desc = "<description><br>Total Track Points: ";
  AppendInt(m_desc, static_cast<long long>(m_count));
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
  AppendFixed(m_desc, imperial ? journeyKm / kKmPerMile : journeyKm, 2);
  m_desc += imperial ? "Mile</br></description>" : "Km</br></description>";
  m_out->EndTrack(m_desc);
}

void TrackKmlWriter::WritePushPoints() {
  m_out->BeginFolder("Push_Log_Point");
  for (size_t i = 0; i < m_count; ++i) {
    if (!m_rows->Point(i).push) continue;
    AppendPointName(i, true, m_style.pushSpeedMark, m_speed[i]);
    m_pos = "<br>Push To LOG Point:</br>";
    AppendPosition(i, true);
    m_out->WritePointPlacemark(true, m_name, m_pos, "#StyleMap_PushToLogPoint", Coordinates(i), m_style.altitudeMode,
                               SpeedColour(m_speed[i]), "");
  }
  m_out->EndFolder();
}

void TrackKmlWriter::WriteTrackPoints() {
  m_out->BeginFolder("Track Point");
  for (size_t i = 0; i < m_count; ++i) {
    const TrackKmlPoint p = m_rows->Point(i);
    const bool first = i == 0;
    const bool last = i + 1 == m_count;
    const bool still = first || p.shake;  // the start, or power back on after a stop: no motion
    const int speed = still ? 0 : m_speed[i];
    // The first row's name has no speed; a shake row shows Speed=0 and its position leaves out
    // speed and course.
    AppendPointName(i, !first, '=', speed);
    m_pos.clear();
    AppendPosition(i, !still);
    const char* style = "#StyleMap_TrackPoint";
    const char* label = nullptr;
    // The order decides: a one-row track is a start point, and a push on the last row is an end
    // point.
    if (first) {
      style = "#StyleMap_StartTrackPoint";
      label = "Track Start Point:\n";
    } else if (last) {
      style = "#StyleMap_EndTrackPoint";
      label = "Track End Point:\n";
    } else if (p.push) {
      style = "#StyleMap_PushToLogPoint";
      label = "Push To LOG Point:\n";
    } else if (p.shake) {
      style = "#StyleMap_ConnectTrack";
      label = "Shake Power on Point:\n";
    }
    std::string_view description = m_pos;
    if (label) {
      // m_desc is reused here; its summary already went out with EndTrack.
      m_desc = label;
      m_desc += m_pos;
      description = m_desc;
    }
    m_out->WritePointPlacemark(first || last || p.shake, m_name, description, style, Coordinates(i),
                               m_style.altitudeMode, SpeedColour(speed), "");
  }
  m_out->EndFolder();
}

void TrackKmlWriter::WriteSpeedSegments() {
  m_out->BeginFolderEx(m_style.imperial ? "Speed_Track(Mile/h)" : "Speed_Track(Km/h)", "0", "0");
  int number = 1;
  int openClass = 1;
  m_segment.clear();
  m_segment += Coordinates(0);
  m_segment += '\n';
  auto writeSegment = [&] {
    m_name = "Segment ";
    AppendInt(m_name, number);
    m_out->WriteLinePlacemark(m_style.altitudeMode, m_name, kSpeedColours[openClass - 1], m_segment);
  };
  // A one-row track has no steps, so its single-point segment is written here.
  if (m_count == 1) writeSegment();
  for (size_t i = 1; i < m_count; ++i) {
    // A row's class is that of the step into it; a row of the open class just extends the segment,
    // and the last row closes it.
    const int cls = SpeedClass(m_speed[i]);
    m_segment += Coordinates(i);
    m_segment += '\n';
    if (cls == openClass) {
      if (i + 1 == m_count) writeSegment();
      continue;
    }
    // The segment ends on the first row of the new class, so the coloured lines join up.
    writeSegment();
    // With speeds 10, 10, 50 at rows 1 to 3, Segment 1 holds rows 0 to 3 in class 1's colour and
    // Segment 2 starts at row 3.
    ++number;
    openClass = cls;
    m_segment.clear();
    m_segment += Coordinates(i);
    m_segment += '\n';
  }
  m_out->EndFolder();
}

double TrackKmlWriter::PostLongitude(double lon1, double lon2, double f) const {
  // The straight blend is the photo-track package's own form; across 180 degrees it would put the
  // post on the far side of the globe, so such a step goes the short way in both forms.
  if (m_style.postsShortWay || std::fabs(lon2 - lon1) > 180.0) return InterpolateLongitude(lon1, lon2, f);
  return (1 - f) * lon1 + f * lon2;
}

void TrackKmlWriter::WriteDistancePosts() {
  m_out->BeginFolderEx("Journey_Posts", "0", "0");
  const bool imperial = m_style.imperial;
  const double divisor = imperial ? kKmPerMile : 1.0;
  int post = 1;
  double d1 = 0;
  // d0 and d1 are the distance run at the step's two ends, in km or miles; post is the next whole
  // unit to mark.
  for (size_t i = 1; i < m_count; ++i) {
    const double d0 = d1;
    d1 += m_km[i] / divisor;
    if (!(post < d1)) continue;
    const TrackKmlPoint a = m_rows->Point(i - 1);
    const TrackKmlPoint b = m_rows->Point(i);
    // One step can pass several posts; earlier posts are at most d0 and this one is below d1, so
    // d1 - d0 is positive. With d0 = 0.8, d1 = 1.3 and post 1, f = 0.4: 40 percent of the way from
    // row i - 1 to row i.
    while (post < d1) {
      const double f = (post - d0) / (d1 - d0);
      m_name.clear();
      AppendInt(m_name, post);
      m_name += imperial ? " Mile" : " Km";
      m_pos.clear();
      AppendFixed(m_pos, PostLongitude(a.lon, b.lon, f), 7);
      m_pos += ',';
      AppendFixed(m_pos, (1 - f) * a.lat + f * b.lat, 7);
      m_out->WriteHiddenPointPlacemark(m_style.altitudeMode, m_name, m_pos);
      ++post;
    }
  }
  m_out->EndFolder();
}

void TrackKmlWriter::Write(CMapFileWriter& out, std::string_view documentName, const TrackKmlRows& rows,
                           const TrackKmlStyle& style) {
  // Both are kept as pointers and read by every pass, so they must stay valid until this call
  // returns; WriteLineAndSummary must run first because it fills the buffers the later passes
  // read.
  m_out = &out;
  m_rows = &rows;
  m_style = style;
  m_count = rows.Count();
  WriteLineAndSummary(documentName);
  WritePushPoints();
  WriteTrackPoints();
  WriteSpeedSegments();
  WriteDistancePosts();
}
