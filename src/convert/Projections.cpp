/*
 * Converts latitude and longitude to grid coordinates by two separate paths. The UTM path picks a
 * zone and band from degrees, runs a Transverse Mercator series on WGS84 in radians, then applies
 * the 0.9996 scale and the false origins. The TWD67 path first moves a WGS84 point through
 * geocentric coordinates onto GRS67, then projects it with a second Transverse Mercator series
 * whose meridian arc coefficients are built once.
 */
#include "convert/Projections.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// WGS84 as the UTM series take it.
constexpr double kUtmA = 6378137.0;
constexpr double kUtmB = 6356752.314;
constexpr double kUtmN = 0.0016792204056685965;  // third flattening
constexpr double kUtmMeanRadius = 6367444.657;   // (a + b) / 2
constexpr double kUtmK0 = 0.9996;

// TWD67 grid ellipsoid (GRS67 as Taiwan uses it) and the TM2 grid.
constexpr double kGrs67A = 6378160.0;
constexpr double kGrs67E2 = 0.00669454185458;
constexpr double kGrs67Ep2 = 0.00673966079586;
constexpr double kGrs67B = 6356774.7192;
constexpr double kGrs67AE2 = 42698.85907520797;
constexpr double kGrs67BEp2 = 42842.505363106204;
constexpr double kGrs67OneMinusE2 = 0.99330545814542;
constexpr double kTm2CentralMeridian = 121.0;
constexpr double kTm2K0 = 0.9999;
constexpr double kTm2FalseEasting = 250000.0;

// Geocentric translation WGS84 -> TWD67 (metres).
constexpr double kShiftX = 752.32;
constexpr double kShiftY = 361.32;
constexpr double kShiftZ = 180.51;
}  // namespace

int UtmZoneOf(double longitudeDeg) {
  // Example: longitude 121.5 gives 301.5 / 6 = 50.25, so zone 51; 180 gives 61, which the clamp
  // brings to 60, and a value just below -180 truncates to 0 and clamps to 1.
  const int zone = static_cast<int>((longitudeDeg + 180.0) / 6.0) + 1;
  return std::clamp(zone, 1, 60);
}

char UtmBandLetter(double latitudeDeg) {
  const double l = latitudeDeg;
  if (l >= 72) return 'X';
  if (l <= -80) return 'C';
  if (l >= 0 && l < 8) return 'N';
  // Northern bands from 8: 79 + l / 8 as a character, so 8..15 gives 'P' and 64..71 gives 'W';
  // starting after 'O' skips that letter.
  if (l >= 8) return static_cast<char>(79 + static_cast<int>(l) / 8);
  // Bands from -32 up to 0: 68 + (l + 80) / 8, so -8..0 gives 'M' and -32 gives 'J', which skips
  // 'I'.
  if (l >= -32) return static_cast<char>(68 + static_cast<int>(l + 80) / 8);
  // Below -32 the offset is 67: -79 gives 'C' and -40..-33 give 'H'.
  return static_cast<char>(67 + static_cast<int>(l + 80) / 8);
}

double UtmZoneCentralMeridian(int zone) {
  // Zone 1 centres on -177 degrees and zone 31 on 3 degrees.
  return (zone * 6 - 183) * kDegToRad;
}

double UtmMeridianArc(double phi) {
  const double n = kUtmN, n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  // Meridian arc series in powers of the third flattening n, truncated at n to the fifth.
  const double alpha = kUtmMeanRadius * (1 + n2 / 4 + n4 / 64);
  const double beta = -3 * n / 2 + 9 * n3 / 16 - 3 * n5 / 32;
  const double gamma = 15 * n2 / 16 - 15 * n4 / 32;
  const double delta = -35 * n3 / 48 + 105 * n5 / 256;
  const double epsilon = 315 * n4 / 512;
  return alpha * (phi + beta * std::sin(2 * phi) + gamma * std::sin(4 * phi) + delta * std::sin(6 * phi) +
                  epsilon * std::sin(8 * phi));
}

void UtmTransverseMercator(double phi, double lambda, double lambda0, double out[2]) {
  const double ep2 = (kUtmA * kUtmA - kUtmB * kUtmB) / (kUtmB * kUtmB);
  const double c = std::cos(phi);
  const double nu2 = ep2 * c * c;
  // Prime vertical radius in the a squared over b form, equal to a / sqrt(1 - e2 sin2 phi).
  const double N = kUtmA * kUtmA / (kUtmB * std::sqrt(1 + nu2));
  const double t = std::tan(phi);
  const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double l = lambda - lambda0;
  const double l2 = l * l, l3 = l2 * l, l4 = l3 * l, l5 = l4 * l, l6 = l5 * l, l7 = l6 * l, l8 = l7 * l;
  const double c2 = c * c, c3 = c2 * c, c4 = c3 * c, c5 = c4 * c, c6 = c5 * c, c7 = c6 * c, c8 = c7 * c;

  // Easting and northing series up to the eighth power of the longitude difference; scale factor
  // and false origins are added by LatLonToUtm.
  out[0] = N * c * l + (N / 6) * c3 * (1 - t2 + nu2) * l3 +
           (N / 120) * c5 * (5 - 18 * t2 + t4 + 14 * nu2 - 58 * t2 * nu2) * l5 +
           (N / 5040) * c7 * (61 - 479 * t2 + 179 * t4 - t6) * l7;
  out[1] = UtmMeridianArc(phi) + (t / 2) * N * c2 * l2 + (t / 24) * N * c4 * (5 - t2 + 9 * nu2 + 4 * nu2 * nu2) * l4 +
           (t / 720) * N * c6 * (61 - 58 * t2 + t4 + 270 * nu2 - 330 * t2 * nu2) * l6 +
           (t / 40320) * N * c8 * (1385 - 3111 * t2 + 543 * t4 - t6) * l8;
}

int LatLonToUtm(double latitude, double longitude, int zone, double out[2]) {
  UtmTransverseMercator(latitude, longitude, UtmZoneCentralMeridian(zone), out);
  out[0] = out[0] * kUtmK0 + 500000.0;
  out[1] = out[1] * kUtmK0;
  // A southern point gets the 10,000,000 m false northing, so northings stay positive on both
  // sides of the equator.
  if (out[1] < 0) out[1] += 10000000.0;
  return zone;
}

namespace {
// The meridian arc series of one ellipsoid, worked out once by the same operations, so every
// arc has the same value as when the series is worked out per point.
struct ArcSeries {
  double a, c0, c2, c4, c6;
};

ArcSeries MakeArcSeries(double a, double e2) {
  const double e4 = e2 * e2, e6 = e4 * e2;
  // Coefficients in powers of e squared up to its cube.
  return {a, 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256, 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024,
          15 * e4 / 256 + 45 * e6 / 1024, 35 * e6 / 3072};
}

double MeridianArc(const ArcSeries& s, double phi) {
  // A zero latitude gives an exact 0, so the latitude origin of 0 used for TM2 adds nothing to the
  // northing.
  if (phi == 0) return 0;
  return s.a * (s.c0 * phi - s.c2 * std::sin(2 * phi) + s.c4 * std::sin(4 * phi) - s.c6 * std::sin(6 * phi));
}

// Transverse Mercator on the ellipsoid of `arc`. On entry x, y hold longitude and latitude
// (degrees), on exit easting (without false easting) and northing.
void TransverseMercatorForward(const ArcSeries& arc, double e2, double ep2, double latOrigin, double centralMeridian,
                               double k0, double* x, double* y) {
  const double a = arc.a;
  const double lambda = *x * kDegToRad;
  const double phi = *y * kDegToRad;
  const double lambda0 = centralMeridian * kDegToRad;
  const double phi0 = latOrigin * kDegToRad;
  const double m = MeridianArc(arc, phi);
  const double m0 = MeridianArc(arc, phi0);
  const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
  const double N = a / std::sqrt(1 - e2 * s * s);
  const double T = t * t;
  const double C = ep2 * c * c;
  // A is the longitude difference scaled by cos phi, the variable both series are taken in.
  const double A = (lambda - lambda0) * c;
  const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
  *x = k0 * N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A5 / 120);
  *y = k0 *
       (m - m0 +
        N * t *
            (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 + (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A6 / 720));
}
}  // namespace

void ShiftWgs84ToTwd67(double* longitude, double* latitude, double* height) {
  double lambda = *longitude * kDegToRad;
  double phi = *latitude * kDegToRad;
  const double h = *height;
  constexpr double kHalfPi = kPi / 2;
  constexpr double kGuard = 1.5723671231216914;  // 1.001 * pi / 2
  // Latitudes just past a pole, within 0.1 percent of pi / 2, are clamped to the pole; any
  // latitude further out returns with all three values unchanged.
  if (phi < -kHalfPi && phi >= -kGuard) {
    phi = -kHalfPi;
  } else if (phi > kHalfPi && phi <= kGuard) {
    phi = kHalfPi;
  } else if (phi < -kHalfPi || phi > kHalfPi) {
    return;
  }
  // A longitude above 180 degrees is brought below 180 before the geocentric step.
  if (lambda > kPi) lambda -= 2 * kPi;

  // Geodetic to geocentric on the GPS ellipsoid.
  const double sinPhi = std::sin(phi);
  // 0.0066943800229 is the source ellipsoid's e squared, and the Z factor 0.9933056199771 is one
  // minus it.
  const double N = 6378137.0 / std::sqrt(1 - 0.0066943800229 * sinPhi * sinPhi);
  const double X = (N + h) * std::cos(phi) * std::cos(lambda) + kShiftX;
  const double Y = (N + h) * std::cos(phi) * std::sin(lambda) + kShiftY;
  const double Z = (N * 0.9933056199771 + h) * sinPhi + kShiftZ;

  // Geocentric to geodetic on GRS67, one Bowring step.
  double outLambda = 0;
  bool latFixed = false;
  double outPhi = 0;
  // X of 0 is handled without atan2; on the Z axis the latitude is fixed at the pole instead, and
  // the geocentre itself returns fixed values.
  if (X != 0) {
    outLambda = std::atan2(Y, X);
  } else if (Y > 0) {
    outLambda = kHalfPi;
  } else if (Y < 0) {
    outLambda = -kHalfPi;
  } else if (Z > 0) {
    outPhi = kHalfPi;
    latFixed = true;
  } else if (Z < 0) {
    outPhi = -kHalfPi;
    latFixed = true;
  } else {
    *longitude = 0;
    *latitude = 90;
    *height = -kGrs67B;
    return;
  }
  const double W = std::sqrt(X * X + Y * Y);
  // Z scaled by 1.0026 gives a first latitude estimate whose sine and cosine then correct Z and W
  // once.
  const double T0 = Z * 1.0026;
  const double S0 = std::sqrt(T0 * T0 + W * W);
  const double sinB0 = T0 / S0, cosB0 = W / S0;
  // kGrs67BEp2 is b times e prime squared, about 6356774.7 × 0.0067397 = 42842.5, and kGrs67AE2 is
  // a times e squared, about 6378160 × 0.0066945 = 42698.9.
  const double sum = Z + kGrs67BEp2 * sinB0 * sinB0 * sinB0;
  const double sum2 = W - kGrs67AE2 * cosB0 * cosB0 * cosB0;
  const double S1 = std::sqrt(sum * sum + sum2 * sum2);
  const double sinPhi1 = sum / S1, cosPhi1 = sum2 / S1;
  const double Rn = kGrs67A / std::sqrt(1 - kGrs67E2 * sinPhi1 * sinPhi1);
  constexpr double kCos67_5 = 0.3826834323650898;
  double outH;
  // Height comes from the cosine while the latitude is within 67.5 degrees of the equator, and
  // from the sine nearer the poles, which keeps clear of dividing by a small cosine.
  if (cosPhi1 >= kCos67_5) {
    outH = W / cosPhi1 - Rn;
  } else if (cosPhi1 <= -kCos67_5) {
    outH = W / -cosPhi1 - Rn;
  } else {
    outH = Z / sinPhi1 - kGrs67OneMinusE2 * Rn;
  }
  // On the Z axis the pole latitude set above is kept.
  if (!latFixed) outPhi = std::atan(sinPhi1 / cosPhi1);
  *longitude = outLambda * kRadToDeg;
  *latitude = outPhi * kRadToDeg;
  *height = outH;
}

void Wgs84ToTwd67Grid(double latitude, double longitude, double height, double* easting, double* northing) {
  double lon = longitude, lat = latitude, h = height;
  ShiftWgs84ToTwd67(&lon, &lat, &h);
  double x = lon, y = lat;
  // Static, so the series is built on the first call only.
  static const ArcSeries kGrs67Arc = MakeArcSeries(kGrs67A, kGrs67E2);
  // Latitude origin 0, central meridian 121 and scale 0.9999; x and y enter as the shifted
  // longitude and latitude and leave as unshifted easting and northing.
  TransverseMercatorForward(kGrs67Arc, kGrs67E2, kGrs67Ep2, 0.0, kTm2CentralMeridian, kTm2K0, &x, &y);
  *easting = x + kTm2FalseEasting;
  *northing = y;
}
