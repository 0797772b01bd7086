/*
 * Longitudes are wrapped into -180..180 by whole turns with std::remainder, and the flat-earth
 * distance, in arc minutes times a unit per arc minute, uses the wrapped step so a track crossing
 * the 180 degree meridian measures short; speed builds on that distance, and the bearing uses only
 * sin and cos of the raw longitude difference.
 */
#include "common/Geodesy.h"

#include <cmath>

double LongitudeStep(double lon1, double lon2) {
  const double d = lon2 - lon1;
  // Only out-of-range steps are wrapped: 179.5 to -179.5 gives d = -359, and remainder(-359, 360)
  // is 1.
  return d > 180.0 || d < -180.0 ? std::remainder(d, 360.0) : d;
}

double WrapLongitude(double lon) {
  return lon > 180.0 || lon < -180.0 ? std::remainder(lon, 360.0) : lon;
}

double InterpolateLongitude(double lon1, double lon2, double f) {
  return WrapLongitude(lon1 + f * LongitudeStep(lon1, lon2));
}

double UnwrapLongitude(double lon1, double lon2) {
  const double d = lon2 - lon1;
  if (d <= 180.0 && d >= -180.0) return lon2;
  // For 179.5 and -179.5, round(-359 / 360) is -1, so the result is -179.5 + 360 = 180.5.
  return lon2 - 360.0 * std::round(d / 360.0);
}

namespace {
double FlatDistance(double lat1, double lon1, double lat2, double lon2, double unitsPerArcMinute) {
  const double dy = (lat2 - lat1) * 60.0;
  const double mid = (lat1 + lat2) * 0.5;
  const double dx = std::cos(mid * 0.0174532925) * LongitudeStep(lon1, lon2) * 60.0;
  if (dy == 0) return std::fabs(dx) * unitsPerArcMinute;
  const double a = std::atan(std::fabs(dx) / std::fabs(dy));
  // In exact arithmetic this is the hypotenuse of dx and dy, in arc minutes.
  return std::fabs(dy) / std::cos(a) * unitsPerArcMinute;
}
}  // namespace

double DistanceKm(double lat1, double lon1, double lat2, double lon2) {
  return FlatDistance(lat1, lon1, lat2, lon2, 1.852);
}

double DistanceM(double lat1, double lon1, double lat2, double lon2) {
  return FlatDistance(lat1, lon1, lat2, lon2, 1852.0);
}

double SpeedKmh(double lat1, double lon1, double lat2, double lon2, unsigned seconds) {
  return SpeedKmhOver(DistanceKm(lat1, lon1, lat2, lon2), seconds);
}

double SpeedKmhOver(double km, unsigned seconds) {
  if (km == 0) return 0;
  if (seconds == 0) return km;
  return km * (3600.0 / seconds);
}

int BearingDeg(double lat1, double lon1, double lat2, double lon2) {
  const double pi = 3.141592653589793;
  const double dl = (lon2 - lon1) * pi / 180.0;
  const double p1 = lat1 * pi / 180.0;
  const double p2 = lat2 * pi / 180.0;
  const double y = std::sin(dl) * std::cos(p2);
  const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
  const double theta = std::atan2(y, x) * 180.0 / pi;
  // atan2 gives -180..180, so this maps it to 0..360; a NaN input carries through to the
  // finiteness test and gives 0.
  const double b = std::fmod(theta + 360.0, 360.0);
  if (!std::isfinite(b)) return 0;
  return static_cast<int>(b + 0.5);
}
