#include "convert/ConvertCommon.h"

#include <ctime>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Settings.h"
#include "common/Time.h"

long StandardTimeBiasSeconds() {
  tzset();
  return timezone;  // seconds west of UTC, standard time
}

void RefreshZoneOffset() {
  if (g_bZoneChosen) {
    g_dZoneHours = ParseDouble(g_strZoneText);
  } else {
    const long bias = StandardTimeBiasSeconds();
    if (bias != 0) g_dZoneHours = -static_cast<double>(bias) / 3600.0;
  }
  FormatZoneSuffix();
}

void GrowBoundingBox(double& maxLat, double& maxLon, double& minLat, double& minLon, double lat, double lon) {
  const double m = kBoundingBoxMargin;
  if (lat + m > maxLat) maxLat = lat + m;
  if (lon + m > maxLon) maxLon = lon + m;
  if (lat - m < minLat) minLat = lat - m;
  if (lon - m < minLon) minLon = lon - m;
}

void TrackBoundingBox::Add(double lat, double lon) {
  if (!m_started) {
    m_started = true;
    m_maxLat = lat + kBoundingBoxMargin;
    m_minLat = lat - kBoundingBoxMargin;
    m_maxLon = lon + kBoundingBoxMargin;
    m_minLon = lon - kBoundingBoxMargin;
    m_lastLon = lon;
    return;
  }
  const double step = lon - m_lastLon;
  if (step > 180.0) m_turns -= 360.0;
  else if (step < -180.0) m_turns += 360.0;
  m_lastLon = lon;
  if (m_turns != 0) m_crossed = true;
  GrowBoundingBox(m_maxLat, m_maxLon, m_minLat, m_minLon, lat, m_turns == 0 ? lon : lon + m_turns);
}

double TrackBoundingBox::West() const {
  if (!m_crossed) return m_minLon;
  return m_maxLon - m_minLon >= 360.0 ? -180.0 : WrapLongitude(m_minLon);
}

double TrackBoundingBox::East() const {
  if (!m_crossed) return m_maxLon;
  return m_maxLon - m_minLon >= 360.0 ? 180.0 : WrapLongitude(m_maxLon);
}

void SecondsToHms(unsigned s, int& hours, int& minutes, int& secs) {
  hours = minutes = secs = 0;
  secs = static_cast<int>(s % 60);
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
  if (hours > 23) {
    days = hours / 24;
    hours %= 24;
  }
}

std::string OutputNameClaims::Claim(const std::string& fileName) {
  if (m_claimed.insert(fileName).second) return fileName;
  const size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem + Format("_%d", n) + ext;
    if (m_claimed.insert(candidate).second) return candidate;
  }
}
