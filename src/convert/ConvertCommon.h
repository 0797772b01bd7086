// Small helpers every track writer and the tool windows share: the time-zone refresh, the
// bounding box of a track, duration splitting and the names of per-section output files.
#pragma once

#include <set>
#include <string>
#include <vector>

// Sets g_dZoneHours from the Reference Zone text (g_strZoneText) when g_bZoneChosen, else from
// the computer's standard-time offset when that is not 0 (otherwise unchanged); then rebuilds
// g_strZoneSuffix.
void RefreshZoneOffset();
// A zone as a value, for a step that may run on a worker: it takes the zone instead of
// refreshing the globals.
struct RunZone {
  double hours = 0;  // east of UTC
  std::string suffix = "+00:00";
};
// RefreshZoneOffset, then the zone in force: for the user-interface thread.
RunZone CurrentZone();
// Seconds by which UTC is ahead of local standard time (daylight saving not applied).
long StandardTimeBiasSeconds();

// Widens a box (degrees) to hold a point plus about one arc-second.
constexpr double kBoundingBoxMargin = 0.0002778;
void GrowBoundingBox(double& maxLat, double& maxLon, double& minLat, double& minLon, double lat, double lon);

// The box of points taken in track order: the first point plus and minus the margin, widened by
// GrowBoundingBox for every further one. Longitudes are followed along each track the short way
// round, so a track that crosses 180 degrees gets the narrow box across that meridian, given west
// to east as map bounds take it: West() is then above East() (179.5 .. -179.5).
// StartTrack() begins another track: the step to its first point is not followed (two sections
// far apart are not a crossing). The box of several tracks holds all their boxes: when none of
// them crosses, the plain box of all points, edges exactly those of GrowBoundingBox; otherwise
// the narrowest stretch of longitude that holds every track's box (so across 180 degrees too).
class TrackBoundingBox {
 public:
  void StartTrack();
  void Add(double lat, double lon);
  // A point of the track that is not boxed: only its longitude is followed.
  void Pass(double lon);
  bool Empty() const { return !m_boxed; }
  double North() const { return m_maxLat; }
  double South() const { return m_minLat; }
  double West() const { return Edges().west; }
  double East() const { return Edges().east; }
  bool CrossesAntimeridian() const { return Edges().crosses; }

 private:
  // One track's box: its plain edges, and its edges as followed (turns added) when it crosses.
  struct Span {
    double plainWest = 0, plainEast = 0;
    double followedWest = 0, followedEast = 0;
    bool crosses = false;
  };
  struct Box {
    double west = 0, east = 0;
    bool crosses = false;
  };
  double Follow(double lon);
  void EndTrack();
  const Box& Edges() const;

  bool m_boxed = false;  // any point boxed
  double m_maxLat = 0, m_minLat = 0;
  std::vector<Span> m_ended;  // tracks before the current one that have boxed points
  bool m_anyCrosses = false;  // of the ended tracks
  // The current track.
  bool m_following = false;  // it has a point
  double m_lastLon = 0;
  double m_turns = 0;  // whole turns added to the last point's longitude
  bool m_trackBoxed = false;
  double m_boxTurns = 0;  // turns of its first boxed point
  Span m_track;
  mutable bool m_edgesKnown = false;
  mutable Box m_edges;
};

void SecondsToHms(unsigned seconds, int& hours, int& minutes, int& secs);
void SecondsToDhms(unsigned seconds, int& days, int& hours, int& minutes, int& secs);

// Hands out output file names for one conversion: a name asked for twice (two sections that
// start in the same second) comes back as "NAME_2.ext", "NAME_3.ext", ... instead of letting
// the later section overwrite the earlier one. Files left by earlier conversions are replaced.
class OutputNameClaims {
 public:
  std::string Claim(const std::string& fileName);

 private:
  std::set<std::string> m_claimed;
};
