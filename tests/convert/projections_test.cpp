/*
 * Checks the map projections against PROJ's cs2cs: UTM zone numbers, band letters and grid
 * coordinates for a table of edge cases, and the TWD67 Transverse Mercator grid with a
 * three-parameter datum shift. Each comparison feeds the same point to cs2cs as "lon lat" text,
 * parses its tab-separated easting and northing, and requires agreement within one centimetre.
 * Fixed-value tests pin the false easting on a central meridian, the false northing just south of
 * the equator, and the zone and band boundaries.
 */
#include "convert/Projections.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "common/Format.h"
#include "support/TestSupport.h"

namespace {

// LatLonToUtm takes radians, so degree inputs are scaled by kPi / 180.
constexpr double kPi = 3.141592653589793;

struct GridPoint {
  double e = 0, n = 0;
};

// cs2cs output lines "easting<TAB>northing height".
std::vector<GridPoint> ParseCs2cs(const std::string& out) {
  std::vector<GridPoint> pts;
  for (const std::string& line : krvtest::SplitLines(out, "\n")) {
    // Skips blank pieces, such as the one after the final newline.
    if (line.empty()) continue;
    // Easting ends at the tab; the northing is read from the start of what follows, ahead of the
    // space and height.
    const size_t tab = line.find('\t');
    GridPoint p;
    p.e = ParseDouble(line.substr(0, tab));
    p.n = ParseDouble(line.substr(tab + 1));
    pts.push_back(p);
  }
  return pts;
}

struct UtmCase {
  const char* what;
  double lat, lon;
  int zone;
  char band;
};

// gtest prints a parameter through this, so failures show the case's label instead of raw bytes.
void PrintTo(const UtmCase& c, std::ostream* os) {
  *os << c.what;
}

class UtmAgainstProj : public ::testing::TestWithParam<UtmCase> {};

TEST_P(UtmAgainstProj, MatchesCs2csWithinOneCentimetre) {
  const UtmCase& c = GetParam();
  ASSERT_TRUE(krvtest::HaveTool("cs2cs"));
  const int zone = UtmZoneOf(c.lon);
  EXPECT_EQ(zone, c.zone);
  EXPECT_EQ(UtmBandLetter(c.lat), c.band);
  double grid[2];
  // Returns the zone used, which must be the zone passed in.
  EXPECT_EQ(LatLonToUtm(c.lat * kPi / 180, c.lon * kPi / 180, zone, grid), zone);

  std::vector<std::string> argv = {"cs2cs",        "-f",  "%.6f",      "+proj=longlat",
                                   "+datum=WGS84", "+to", "+proj=utm", "+zone=" + std::to_string(zone)};
  // +south makes cs2cs add the 10,000,000 m false northing that the code applies below the
  // equator.
  if (c.lat < 0) argv.push_back("+south");
  argv.push_back("+datum=WGS84");
  // cs2cs reads longitude first.
  const krvtest::ToolResult r = krvtest::RunTool(argv, Format("%.7f %.7f\n", c.lon, c.lat));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<GridPoint> proj = ParseCs2cs(r.out);
  ASSERT_EQ(proj.size(), 1u) << r.out;
  EXPECT_NEAR(grid[0], proj[0].e, 0.01);
  EXPECT_NEAR(grid[1], proj[0].n, 0.01);
}

// Cases straddle zone and band edges: 6.0°E starts zone 32 while 5.9999°E stays in 31, and 180°
// falls in zone 60. No Norway or Svalbard exception applies: 60°N at 5.9999°E stays in zone 31.
INSTANTIATE_TEST_SUITE_P(Table, UtmAgainstProj,
                         ::testing::Values(UtmCase{"Taipei", 25.033964, 121.564468, 51, 'R'},
                                           UtmCase{"Kenting", 21.9483, 120.7798, 51, 'Q'},
                                           UtmCase{"west edge of zone 1", 10.5, -180.0, 1, 'P'},
                                           UtmCase{"just west of Greenwich", 51.4779, -0.0001, 30, 'U'},
                                           UtmCase{"Greenwich", 51.4779, 0.0, 31, 'U'},
                                           UtmCase{"east edge of zone 31", 0.0, 5.9999, 31, 'N'},
                                           UtmCase{"west edge of zone 32", 0.0, 6.0, 32, 'N'},
                                           UtmCase{"60 north at a zone edge", 60.0, 5.9999, 31, 'V'},
                                           UtmCase{"83.9 north", 83.9, -3.0001, 30, 'X'},
                                           UtmCase{"79.9 south", -79.9, 6.0, 32, 'C'},
                                           UtmCase{"Sydney", -33.8688, 151.2093, 56, 'H'},
                                           UtmCase{"just south of the equator", -0.000001, 3.0, 31, 'M'},
                                           UtmCase{"antimeridian belongs to zone 60", -16.5, 180.0, 60, 'K'}),
                         [](const auto& info) {
                           std::string n = info.param.what;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(UtmProjection, CentralMeridianOfZone31GivesFalseEastingAndZeroNorthing) {
  double grid[2];
  LatLonToUtm(0.0, 3.0 * kPi / 180, 31, grid);
  // On zone 31's central meridian (3°E) at the equator, easting is exactly the 500 km false
  // easting and northing is zero.
  EXPECT_EQ(Format("%f %f", grid[0], grid[1]), "500000.000000 0.000000");
}

TEST(UtmProjection, JustSouthOfEquatorGetsFalseNorthing) {
  double grid[2];
  LatLonToUtm(-0.000001 * kPi / 180, 3.0 * kPi / 180, 31, grid);
  // 10^-6 degree of latitude is about 0.11 m, so the northing sits just under 10,000,000 m.
  EXPECT_LT(grid[1], 10000000.0);
  EXPECT_GT(grid[1], 9999999.0);
}

TEST(UtmProjection, ZoneNumbers) {
  struct {
    double lon;
    int zone;
  } cases[] = {{-180, 1}, {-179.9999999, 1}, {-174, 2}, {-0.0001, 30}, {0, 31}, {121.5, 51}, {179.9, 60}, {180, 60}};
  for (const auto& c : cases) EXPECT_EQ(UtmZoneOf(c.lon), c.zone) << c.lon;
}

TEST(UtmProjection, BandLetters) {
  struct {
    double lat;
    char band;
  } cases[] = {{84.5, 'X'},  {72, 'X'},  {71.999, 'W'},    {64, 'W'},    {63.9, 'V'},  {16, 'Q'},  {8, 'P'},
               {7.9, 'N'},   {0, 'N'},   {-0.000001, 'M'}, {-8, 'M'},    {-8.1, 'L'},  {-24, 'K'}, {-32, 'J'},
               {-32.1, 'H'}, {-40, 'H'}, {-40.1, 'G'},     {-72.1, 'C'}, {-79.9, 'C'}, {-80, 'C'}, {-85, 'C'}};
  for (const auto& c : cases) EXPECT_EQ(UtmBandLetter(c.lat), c.band) << c.lat;
}

TEST(Twd67Projection, MatchesCs2csWithThreeParameterShiftAcrossTaiwanKinmenAndPenghu) {
  ASSERT_TRUE(krvtest::HaveTool("cs2cs"));
  struct {
    // h is the WGS84 ellipsoidal height in metres. A three-parameter shift passes through
    // geocentric coordinates, so height moves the grid result; heights from −20 to 3952 are tried.
    double lat, lon, h;
  } pts[] = {
      {25.033964, 121.564468, 10},  // Taipei
      {25.2992, 121.5378, 3000},    // north coast, high
      {22.6273, 120.3014, 0},       // Kaohsiung
      {21.9000, 120.8500, 0},       // southern cape
      {24.1477, 120.6736, 80},      // Taichung
      {23.4700, 120.9570, 3952},    // central range
      {22.0444, 121.5484, 0},       // Lanyu, east of the central meridian
      {24.4367, 118.3186, 5},       // Kinmen, far west of it
      {24.4900, 118.2400, -20},     // Kinmen, west end, below the ellipsoid
      {23.5711, 119.5793, 12},      // Penghu
      {23.2100, 119.4300, 0},       // Penghu, south
  };
  std::string input;
  for (const auto& p : pts) input += Format("%.7f %.7f %.3f\n", p.lon, p.lat, p.h);
  // TWD67 grid: Transverse Mercator on 121°E, scale 0.9999, 250 km false easting, on the aust_SA
  // ellipsoid reached by the given three-parameter shift.
  const krvtest::ToolResult r = krvtest::RunTool(
      {"cs2cs", "-f", "%.6f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=tmerc", "+lat_0=0", "+lon_0=121",
       "+k=0.9999", "+x_0=250000", "+y_0=0", "+ellps=aust_SA", "+towgs84=-752.32,-361.32,-180.51", "+units=m"},
      input);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<GridPoint> proj = ParseCs2cs(r.out);
  ASSERT_EQ(proj.size(), std::size(pts)) << r.out;
  for (size_t i = 0; i < std::size(pts); ++i) {
    double e = 0, n = 0;
    // Unlike LatLonToUtm, this takes degrees and writes easting and northing through pointers.
    Wgs84ToTwd67Grid(pts[i].lat, pts[i].lon, pts[i].h, &e, &n);
    EXPECT_NEAR(e, proj[i].e, 0.01) << "point " << i;
    EXPECT_NEAR(n, proj[i].n, 0.01) << "point " << i;
  }
}

}  // namespace
