// Small helpers every track writer and the tool windows share: the time-zone refresh, the
// bounding box of a track, duration splitting and the names of per-section output files.
#pragma once

#include <set>
#include <string>

// Sets g_dZoneHours from the Reference Zone text (g_strZoneText) when g_bZoneChosen, else from
// the computer's standard-time offset when that is not 0 (otherwise unchanged); then rebuilds
// g_strZoneSuffix.
void RefreshZoneOffset();
// Seconds by which UTC is ahead of local standard time (daylight saving not applied).
long StandardTimeBiasSeconds();

// Widens a box (degrees) to hold a point plus about one arc-second.
constexpr double kBoundingBoxMargin = 0.0002778;
void GrowBoundingBox(double& maxLat, double& maxLon, double& minLat, double& minLon, double lat, double lon);

// The box of points taken in track order: the first point plus and minus the margin, widened by
// GrowBoundingBox for every further one. Longitudes are followed along the track the short way
// round, so a track that crosses 180 degrees gets the narrow box across that meridian, given west
// to east as map bounds take it: West() is then above East() (179.5 .. -179.5). For a track that
// never crosses, the edges are exactly those of GrowBoundingBox.
class TrackBoundingBox {
 public:
  void Add(double lat, double lon);
  bool Empty() const { return !m_started; }
  double North() const { return m_maxLat; }
  double South() const { return m_minLat; }
  double West() const;
  double East() const;
  bool CrossesAntimeridian() const { return m_crossed; }

 private:
  bool m_started = false;
  bool m_crossed = false;
  double m_maxLat = 0, m_maxLon = 0, m_minLat = 0, m_minLon = 0;  // longitudes as followed
  double m_lastLon = 0;
  double m_turns = 0;  // whole turns added to the last point's longitude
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
