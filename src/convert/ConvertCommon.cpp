/*
 * Keeps the zone globals current from the settings or the computer's clock, and boxes tracks for
 * the writers. A TrackBoundingBox takes each track's points through Add or Pass, with StartTrack
 * between tracks. Follow counts whole turns whenever a step jumps more than 180 degrees, so each
 * track's span is kept both in plain longitudes and in followed ones. Edges() merges the spans
 * only when asked and caches the result until the next point or track. The duration splitters and
 * OutputNameClaims stand apart from the box.
 */
#include "convert/ConvertCommon.h"

#include <algorithm>
#include <ctime>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Time.h"

long StandardTimeBiasSeconds() {
  // tzset loads the TZ setting so the POSIX timezone global read next is current.
  tzset();
  return timezone;  // seconds west of UTC, standard time
}

void RefreshZoneOffset() {
  if (g_bZoneChosen) {
    g_dZoneHours = ParseDouble(g_strZoneText);
  } else {
    const long bias = StandardTimeBiasSeconds();
    // A bias of 0 leaves the previous hours in place; a bias of -28800 gives 8.0 hours.
    if (bias != 0) g_dZoneHours = -static_cast<double>(bias) / 3600.0;
  }
  FormatZoneSuffix();
}

RunZone CurrentZone() {
  RefreshZoneOffset();
  return {g_dZoneHours, g_strZoneSuffix};
}

void GrowBoundingBox(double& maxLat, double& maxLon, double& minLat, double& minLon, double lat, double lon) {
  const double m = kBoundingBoxMargin;
  if (lat + m > maxLat) maxLat = lat + m;
  if (lon + m > maxLon) maxLon = lon + m;
  if (lat - m < minLat) minLat = lat - m;
  if (lon - m < minLon) minLon = lon - m;
}

namespace {
void WidenLongitudes(double& west, double& east, double lon) {
  const double m = kBoundingBoxMargin;
  if (lon + m > east) east = lon + m;
  if (lon - m < west) west = lon - m;
}

// A stretch of longitude on the line -180 .. 180, with the edge values it stands for.
struct LonPiece {
  double start, end;
  double west, east;
};
}  // namespace

void TrackBoundingBox::StartTrack() {
  // Closing the current track first moves its span, when it has boxed points, into the ended list.
  EndTrack();
}

void TrackBoundingBox::EndTrack() {
  if (m_trackBoxed) {
    m_ended.push_back(m_track);
    m_anyCrosses = m_anyCrosses || m_track.crosses;
  }
  m_following = false;
  m_trackBoxed = false;
  m_turns = 0;
  // The cached edges are dropped because the ended list may have changed.
  m_edgesKnown = false;
}

double TrackBoundingBox::Follow(double lon) {
  m_edgesKnown = false;
  if (!m_following) {
    m_following = true;
    m_turns = 0;
  } else {
    // A jump over 180 degrees is taken as a crossing: going from 179.9 to -179.9 (a step of
    // -359.8) adds 360, so that point is followed as 180.1, while the opposite jump subtracts 360.
    const double step = lon - m_lastLon;
    if (step > 180.0)
      m_turns -= 360.0;
    else if (step < -180.0)
      m_turns += 360.0;
  }
  m_lastLon = lon;
  return m_turns;
}

void TrackBoundingBox::Pass(double lon) {
  Follow(lon);
}

void TrackBoundingBox::Add(double lat, double lon) {
  const double m = kBoundingBoxMargin;
  const double turns = Follow(lon);
  // Latitude is boxed over all tracks at once; only longitude is kept per track.
  if (!m_boxed) {
    m_boxed = true;
    m_maxLat = lat + m;
    m_minLat = lat - m;
  } else {
    if (lat + m > m_maxLat) m_maxLat = lat + m;
    if (lat - m < m_minLat) m_minLat = lat - m;
  }
  const double followed = turns == 0 ? lon : lon + turns;
  if (!m_trackBoxed) {
    m_trackBoxed = true;
    // The turns of the track's first boxed point are kept, so any later point with other turns
    // marks the track as crossing.
    m_boxTurns = turns;
    m_track = Span{lon - m, lon + m, followed - m, followed + m, false};
    return;
  }
  WidenLongitudes(m_track.plainWest, m_track.plainEast, lon);
  WidenLongitudes(m_track.followedWest, m_track.followedEast, followed);
  if (turns != m_boxTurns) m_track.crosses = true;
}

const TrackBoundingBox::Box& TrackBoundingBox::Edges() const {
  if (m_edgesKnown) return m_edges;
  m_edgesKnown = true;
  // Followed edges such as 179.5 .. 180.5 wrap to 179.5 .. -179.5; a followed span of 360 degrees
  // or more is the whole globe.
  const auto boxOf = [](const Span& s) {
    if (!s.crosses) return Box{s.plainWest, s.plainEast, false};
    if (s.followedEast - s.followedWest >= 360.0) return Box{-180.0, 180.0, true};
    return Box{WrapLongitude(s.followedWest), WrapLongitude(s.followedEast), true};
  };
  const bool current = m_trackBoxed;
  // The current track counts only when it has boxed points, and span(i) places it after the ended
  // ones.
  const size_t count = m_ended.size() + (current ? 1 : 0);
  const auto span = [&](size_t i) -> const Span& { return i < m_ended.size() ? m_ended[i] : m_track; };
  m_edges = Box{};
  if (count == 0) return m_edges;
  if (count == 1) return m_edges = boxOf(span(0));

  if (!m_anyCrosses && !(current && m_track.crosses)) {
    // No track crosses: the plain box of all points.
    m_edges = boxOf(span(0));
    for (size_t i = 1; i < count; ++i) {
      const Span& s = span(i);
      if (s.plainWest < m_edges.west) m_edges.west = s.plainWest;
      if (s.plainEast > m_edges.east) m_edges.east = s.plainEast;
    }
    return m_edges;
  }

  // Some track crosses: cut every track's box at 180 degrees into pieces on -180 .. 180, then
  // leave out the widest stretch no piece covers; the box runs east from its end to its start.
  const Box globe{-180.0, 180.0, true};
  std::vector<LonPiece> pieces;
  pieces.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    const Box b = boxOf(span(i));
    // A box that already covers the whole globe ends the search.
    if (b.crosses && b.west == -180.0 && b.east == 180.0) return m_edges = globe;
    if (b.crosses) {
      // A crossing box becomes two pieces: from its west edge to 180, and from -180 to its east
      // edge.
      pieces.push_back({b.west, 180.0, b.west, 180.0});
      pieces.push_back({-180.0, b.east, -180.0, b.east});
    } else if (b.east - b.west >= 360.0) {
      return m_edges = globe;
    } else if (b.east > 180.0) {  // the margin passes the meridian
      pieces.push_back({b.west, 180.0, b.west, 180.0});
      pieces.push_back({-180.0, b.east - 360.0, -180.0, WrapLongitude(b.east)});
    } else if (b.west < -180.0) {
      pieces.push_back({b.west + 360.0, 180.0, WrapLongitude(b.west), 180.0});
      pieces.push_back({-180.0, b.east, -180.0, b.east});
    } else {
      pieces.push_back({b.west, b.east, b.west, b.east});
    }
  }
  // Sorting by start lets one sweep meet every uncovered stretch in order.
  std::sort(pieces.begin(), pieces.end(), [](const LonPiece& a, const LonPiece& b) { return a.start < b.start; });
  double widest = 0;
  m_edges = globe;
  // reach is the piece ending farthest east so far; the pointers stay valid because pieces is not
  // changed after the sort.
  const LonPiece* reach = &pieces.front();
  // The widest uncovered stretch wins, the first one on ties, and the box runs from the piece
  // after it to the reach before it; with no gap the globe stays.
  const auto gap = [&](double size, const LonPiece& next) {
    if (size <= widest) return;
    widest = size;
    m_edges = Box{next.west, reach->east, true};
  };
  for (size_t i = 1; i < pieces.size(); ++i) {
    const LonPiece& p = pieces[i];
    // A start past the reach opens a gap; an overlapping piece moves the reach only when it ends
    // farther east.
    if (p.start > reach->end) {
      gap(p.start - reach->end, p);
      reach = &p;
    } else if (p.end > reach->end) {
      reach = &p;
    }
  }
  // The last gap wraps past 180 back to the first piece, so 360 is added: a reach ending at 170
  // and a first piece starting at -170 leave 20 degrees.
  gap(pieces.front().start + 360.0 - reach->end, pieces.front());
  return m_edges;
}

void SecondsToHms(unsigned s, int& hours, int& minutes, int& secs) {
  hours = minutes = secs = 0;
  secs = static_cast<int>(s % 60);
  // Under an hour the hours stay 0 and the minutes are the whole count; 3725 s gives 1 h 2 min 5
  // s.
  if (s / 60 < 60) {
    minutes = static_cast<int>(s / 60);
  } else {
    hours = static_cast<int>(s / 3600);
    minutes = static_cast<int>((s / 60) % 60);
  }
}

void SecondsToDhms(unsigned s, int& days, int& hours, int& minutes, int& secs) {
  days = 0;
  SecondsToHms(s, hours, minutes, secs);
  // Whole days come off the hours: 90061 s is 25 h 1 min 1 s, so 1 day 1 h.
  if (hours > 23) {
    days = hours / 24;
    hours %= 24;
  }
}

std::string OutputNameClaims::Claim(const std::string& fileName) {
  // A name not yet claimed comes back unchanged.
  if (m_claimed.insert(fileName).second) return fileName;
  // The number goes before the last dot: track.gpx gives track_2.gpx, and a name with no dot gets
  // _2 at its end.
  const size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem + Format("_%d", n) + ext;
    // Each candidate is claimed as well, so a later request for track_2.gpx gets track_2_2.gpx.
    if (m_claimed.insert(candidate).second) return candidate;
  }
}
