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
