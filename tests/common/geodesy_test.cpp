#include "common/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The flat-earth distance written out again from its definition: arc minutes north, arc minutes
// east shrunk by the cosine of the mean latitude (factor 0.0174532925), vector length in nautical
// miles of 1.852 km.
double FlatEarthKm(double lat1, double lon1, double lat2, double lon2) {
  const double dy = (lat2 - lat1) * 60;
  const double dx = std::cos((lat1 + lat2) / 2 * 0.0174532925) * (lon2 - lon1) * 60;
  return std::hypot(dx, dy) * 1.852;
}

struct DistanceCase {
  const char* what;
  double lat1, lon1, lat2, lon2;
  double km;  // < 0: take FlatEarthKm
};

class DistanceTest : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(DistanceTest, MatchesTheFlatEarthFormula) {
  const DistanceCase& c = GetParam();
  const double expected = c.km >= 0 ? c.km : FlatEarthKm(c.lat1, c.lon1, c.lat2, c.lon2);
  const double tolerance = 1e-12 + expected * 1e-13;
  EXPECT_NEAR(DistanceKm(c.lat1, c.lon1, c.lat2, c.lon2), expected, tolerance);
  EXPECT_NEAR(DistanceKm(c.lat2, c.lon2, c.lat1, c.lon1), expected, tolerance) << "symmetric";
  EXPECT_NEAR(DistanceM(c.lat1, c.lon1, c.lat2, c.lon2), expected * 1000, tolerance * 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DistanceTest,
    ::testing::Values(DistanceCase{"identical", 25.033, 121.5654, 25.033, 121.5654, 0},
                      DistanceCase{"one_arc_minute_north", 0, 10, 1.0 / 60, 10, 1.852},
                      DistanceCase{"one_arc_minute_east_on_equator", 0, 10, 0, 10 + 1.0 / 60, 1.852},
                      // same latitude: only the east part, shrunk by cos(60 deg) with the short factor
                      DistanceCase{"east_at_60", 60, 0, 60, 1, std::cos(60 * 0.0174532925) * 60 * 1.852},
                      DistanceCase{"west_south_west", 25.033, 121.5654, 25.0301, 121.5611, -1},
                      DistanceCase{"southern_hemisphere", -33.8688, 151.2093, -33.9, 151.3, -1},
                      DistanceCase{"across_the_equator", -0.01, -78.5, 0.02, -78.49, -1},
                      DistanceCase{"long_leg", 25.0, 121.0, 52.5, 13.4, -1},
                      // across the 180 degree meridian: as far as to the same point written
                      // on this side of it (about 5 m and 82 km)
                      DistanceCase{"across_180_east", 0, 179.99995, 0, -180.0, FlatEarthKm(0, 179.99995, 0, 180.0)},
                      DistanceCase{"across_180_from_west", 10, -179.75, 10, 179.5, FlatEarthKm(10, 180.25, 10, 179.5)},
                      DistanceCase{"along_180", 45, 180.0, 45, -180.0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

struct SpeedCase {
  const char* what;
  double lat1, lon1, lat2, lon2;
  unsigned seconds;
  double kmh;
};

TEST(SpeedKmh, DistanceOverTimeWithItsTwoSpecialCases) {
  const double halfKmNorth = 0.5 / 1.852 / 60;  // degrees of latitude for 0.5 km
  const SpeedCase cases[] = {
      {"half_km_in_30s", 10, 20, 10 + halfKmNorth, 20, 30, 60},
      {"seconds_0_gives_the_distance", 10, 20, 10 + halfKmNorth, 20, 0, 0.5},
      {"no_distance", 10, 20, 10, 20, 30, 0},
      {"no_distance_no_time", 10, 20, 10, 20, 0, 0},
      {"one_arc_minute_in_an_hour", 0, 0, 1.0 / 60, 0, 3600, 1.852},
      {"one_arc_minute_in_a_minute", 0, 0, 1.0 / 60, 0, 60, 111.12},
      {"5_m_across_180_in_4s", 0, 179.99995, 0, -180.0, 4, FlatEarthKm(0, 179.99995, 0, 180.0) * 900},
  };
  for (const auto& c : cases) EXPECT_NEAR(SpeedKmh(c.lat1, c.lon1, c.lat2, c.lon2, c.seconds), c.kmh, 1e-9) << c.what;
}

// A point whose initial great-circle bearing from (0, 0) is `deg`: from the equator the bearing
// satisfies sin(dlon) = tan(bearing) * tan(lat2).
void PointAtBearing(double deg, double& lat2, double& lon2) {
  const double pi = 3.141592653589793;
  const double b = deg * pi / 180;
  const double north = std::cos(b) >= 0 ? 1 : -1;
  lat2 = north * 0.01;
  lon2 = std::asin(std::tan(b) * std::tan(lat2 * pi / 180)) * 180 / pi;
  if (std::fabs(std::cos(b)) < 1e-12) {  // due east or west
    lat2 = 0;
    lon2 = std::sin(b) > 0 ? 0.01 : -0.01;
  }
}

TEST(BearingDeg, WholeDegreesRoundedHalfUpWith360Kept) {
  struct Case {
    double bearing;
    int expected;
  } cases[] = {{0, 0},          {90, 90},        {180, 180},   {270, 270},   {0.49, 0},       {0.51, 1},
               {89.4, 89},      {90.6, 91},      {179.7, 180}, {181.2, 181}, {269.5001, 270}, {300, 300},
               {359.4999, 359}, {359.5001, 360}, {359.7, 360}, {45, 45}};
  for (const auto& c : cases) {
    double lat2 = 0, lon2 = 0;
    PointAtBearing(c.bearing, lat2, lon2);
    EXPECT_EQ(BearingDeg(0, 0, lat2, lon2), c.expected) << c.bearing;
  }
}

TEST(BearingDeg, CardinalDirectionsAwayFromTheEquator) {
  EXPECT_EQ(BearingDeg(25.033, 121.5654, 25.1, 121.5654), 0);
  EXPECT_EQ(BearingDeg(25.033, 121.5654, 24.9, 121.5654), 180);
  EXPECT_EQ(BearingDeg(-33.8688, 151.2093, -33.8688, 151.3), 90);
  EXPECT_EQ(BearingDeg(-33.8688, 151.2093, -33.8688, 151.1), 270);
  EXPECT_EQ(BearingDeg(52.5, 13.4, 52.5, 13.4), 0) << "identical points";
}

// Longitudes on the short way round: the far point moved by a whole turn only when it is more than
// 180 degrees away (then a line to it crosses 180 degrees), brought back into -180..180 after.
TEST(UnwrapLongitude, MovesByAWholeTurnOnlyAcross180) {
  const struct {
    double from, to, unwrapped;
  } cases[] = {{121.5, 121.25, 121.25}, {179.5, -179.5, 180.5},  {-179.5, 179.5, -180.5}, {10.0, -170.0, -170.0},
               {10.0, -170.5, 189.5},   {-180.0, 180.0, -180.0}, {0.0, 180.0, 180.0},     {170.0, -175.0, 185.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(UnwrapLongitude(c.from, c.to), c.unwrapped) << c.from << " to " << c.to;
    const double back = WrapLongitude(c.unwrapped);
    EXPECT_NEAR(std::remainder(back - c.to, 360.0), 0.0, 1e-12);  // the same meridian
    EXPECT_TRUE(back >= -180.0 && back <= 180.0) << back;
  }
  EXPECT_EQ(UnwrapLongitude(25.1234567, 25.7654321), 25.7654321);  // bit for bit
  EXPECT_EQ(WrapLongitude(-179.25), -179.25);
  EXPECT_DOUBLE_EQ(WrapLongitude(180.75), -179.25);
  EXPECT_DOUBLE_EQ(WrapLongitude(-180.75), 179.25);
}

}  // namespace
