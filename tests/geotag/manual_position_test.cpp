/*
 * Checks the text handling behind hand-given positions, none of which touches a file.
 * CheckTypedCoordinates turns the two typed texts into unsigned degrees or reports the first
 * problem. Its result, once checked to have no problem, is what MakeManualGeotag turns into row
 * texts, hemisphere letters and whole GPS metres. CheckMapCentre instead collects every problem
 * and puts zero in place of each bad field, the preview helpers rebuild a centre and an altitude
 * from the row's cell texts, and ParsePositionReport accepts one exact report form or leaves its
 * output as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geotag/ManualPosition.h"

namespace {

using P = CoordinateProblem;

TEST(TypedCoordinates, FirstProblemInCommandOrder) {
  struct Case {
    const char *lat, *lon;
    P problem;
    double latitude, longitude;
  };
  // Problems come in a fixed order: latitude empty, longitude empty, latitude range, longitude
  // range. Text that is not wholly a finite number, such as "12abc" or "nan", counts as out of
  // range. Degrees are magnitudes (0 to 90, 0 to 180) with the hemisphere given apart, so "-1" is
  // refused while "-0" is taken as zero.
  const Case cases[] = {
      {"90", "180", P::None, 90, 180},
      {"0", "0", P::None, 0, 0},
      {"24.5", "121.25", P::None, 24.5, 121.25},
      {"12,5", " 7 ", P::None, 12.5, 7},       // a decimal comma; blanks around the number
      {"12abc", "7", P::LatitudeRange, 0, 0},  // no number: refused, not read as its start
      {"abc", "x", P::LatitudeRange, 0, 0},
      {"10", "abc", P::LongitudeRange, 0, 0},
      {"47.5", "11,25", P::None, 47.5, 11.25},
      {" ", "10", P::LatitudeEmpty, 0, 0},
      {"-0", "0", P::None, 0, 0},  // no negative zero
      {"90.0000001", "10", P::LatitudeRange, 0, 0},
      {"-1", "10", P::LatitudeRange, 0, 0},
      {"10", "180.0000001", P::LongitudeRange, 0, 0},
      {"10", "-1", P::LongitudeRange, 0, 0},
      {"nan", "10", P::LatitudeRange, 0, 0},
      {"inf", "10", P::LatitudeRange, 0, 0},
      {"10", "-nan", P::LongitudeRange, 0, 0},
      {"10", "Infinity", P::LongitudeRange, 0, 0},
      {"", "", P::LatitudeEmpty, 0, 0},
      {"", "500", P::LatitudeEmpty, 0, 0},
      {"500", "", P::LongitudeEmpty, 0, 0},  // empty comes before range
      {"500", "500", P::LatitudeRange, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
    const TypedCoordinates r = CheckTypedCoordinates(c.lat, c.lon);
    EXPECT_EQ(r.problem, c.problem);
    if (c.problem == P::None) {
      EXPECT_EQ(r.latitude, c.latitude);
      EXPECT_EQ(r.longitude, c.longitude);
      // The sign bit check holds "-0" to a plain zero, so it never prints as "-0" later.
      EXPECT_FALSE(std::signbit(r.latitude));
    }
  }
  EXPECT_STREQ(CoordinateProblemText(P::LatitudeRange), "Latitude value Error: 0.0 ~ 90.0 deg.");
  // The empty and out-of-range problems of one axis share a message.
  EXPECT_STREQ(CoordinateProblemText(P::LongitudeEmpty), "Longitude value Error: 0.0 ~ 180.0 deg.");
  EXPECT_TRUE(IsLatitudeProblem(P::LatitudeEmpty));
  EXPECT_FALSE(IsLatitudeProblem(P::LongitudeRange));
}

TEST(MapCentre, CollectsEveryProblemAndCentresOnZeroInItsPlace) {
  const std::string lat = "Latitude value Error: 0.0 ~ 90.0 deg.\n", lon = "Longitude value Error: 0.0 ~ 180.0 deg.\n";
  struct Case {
    const char *lat, *lon;
    bool south, west;
    std::string message;
    bool resetLat, resetLon;
    const char* centre;
  };
  // Unlike CheckTypedCoordinates, every bad field adds its message, latitude's first, and is
  // reset. The centre prints six decimals with South and West negating, so "95","10" gives
  // "0.000000,10.000000", and a zero with South set still prints "0.000000".
  const Case cases[] = {
      {"24.5", "121.25", false, true, "", false, false, "24.500000,-121.250000"},
      {"33.5", "151.2", true, false, "", false, false, "-33.500000,151.200000"},
      {"0", "0", true, true, "", false, false, "0.000000,0.000000"},  // South with 0: no "-0"
      {"-0", "-0", true, true, "", false, false, "0.000000,0.000000"},
      {"95", "10", false, false, lat, true, false, "0.000000,10.000000"},
      {"", "", false, false, lat + lon, true, true, "0.000000,0.000000"},
      {"", "200", true, true, lat + lon, true, true, "0.000000,0.000000"},
      {"nan", "inf", false, false, lat + lon, true, true, "0.000000,0.000000"},
      {"12,5", "abc", false, false, lon, false, true, "12.500000,0.000000"},
      {"10", "", false, true, lon, false, true, "10.000000,0.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
    const MapCentre r = CheckMapCentre(c.lat, c.lon, c.south, c.west);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.resetLatitude, c.resetLat);
    EXPECT_EQ(r.resetLongitude, c.resetLon);
    EXPECT_EQ(r.centre, c.centre);
  }
}

TEST(PreviewCells, CentreFromTheCellsOwnDigitsAndAltitudeNumber) {
  // The cell's digits are kept as written and its trailing letter sets the sign, so "33.5000000 S"
  // gives "-33.5000000". Either cell being empty gives an empty centre.
  EXPECT_EQ(PreviewCentreText("24.5000000 N", "121.2500000 W"), "24.5000000,-121.2500000");
  EXPECT_EQ(PreviewCentreText("33.5000000 S", "151.2500000 E"), "-33.5000000,151.2500000");
  EXPECT_EQ(PreviewCentreText("", "121.2500000 W"), "");
  EXPECT_EQ(PreviewCentreText("24.5000000 N", ""), "");
  EXPECT_EQ(PreviewAltitudeText("100 ft"), "100");
  EXPECT_EQ(PreviewAltitudeText("-5 m"), "-5");
  // The altitude keeps the number before the unit, and an empty cell gives "0.0".
  EXPECT_EQ(PreviewAltitudeText(""), "0.0");
}

TEST(ManualGeotag, RowTextsAndGpsValues) {
  struct Case {
    const char *lat, *lon;
    bool south, west;
    const char* alt;
    bool imperial;
    const char *latText, *lonText, *altText;
    char latRef, lonRef;
    uint32_t metres;
    bool below;
  };
  // Altitudes are cut to whole units in both the text and the metres. "-12.7" ft reads "-12 ft"
  // and 3 metres below sea level, and 100 ft gives 30 metres (30.48 truncated). Text that is no
  // finite number gives "0 m", and a value past the unsigned 32-bit range is clamped to 4294967295
  // in both.
  const Case cases[] = {
      {"33.5", "151.25", true, true, "12", false, "33.5000000 S", "151.2500000 W", "12 m", 'S', 'W', 12, false},
      {"90", "180", false, false, "", false, "90.0000000 N", "180.0000000 E", "0 m", 'N', 'E', 0, false},
      {"0", "0", true, false, "abc", false, "0.0000000 S", "0.0000000 E", "0 m", 'S', 'E', 0, false},
      {"1", "2", false, false, "100", true, "1.0000000 N", "2.0000000 E", "100 ft", 'N', 'E', 30, false},
      {"1", "2", false, false, "-5", false, "1.0000000 N", "2.0000000 E", "-5 m", 'N', 'E', 5, true},
      {"1", "2", false, false, "-12.7", true, "1.0000000 N", "2.0000000 E", "-12 ft", 'N', 'E', 3, true},
      {"1", "2", false, false, "nan", false, "1.0000000 N", "2.0000000 E", "0 m", 'N', 'E', 0, false},
      {"1", "2", false, false, "99999999999", false, "1.0000000 N", "2.0000000 E", "4294967295 m", 'N', 'E',
       4294967295u, false},
      {"1", "2", false, false, "12,5", false, "1.0000000 N", "2.0000000 E", "12 m", 'N', 'E', 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon + " / " + c.alt);
    const TypedCoordinates at = CheckTypedCoordinates(c.lat, c.lon);
    ASSERT_EQ(at.problem, P::None);
    const ManualGeotag g = MakeManualGeotag(at, c.south, c.west, c.alt, c.imperial);
    EXPECT_EQ(g.latitudeText, c.latText);
    EXPECT_EQ(g.longitudeText, c.lonText);
    EXPECT_EQ(g.altitudeText, c.altText);
    EXPECT_EQ(g.latitudeRef, c.latRef);
    EXPECT_EQ(g.longitudeRef, c.lonRef);
    EXPECT_EQ(g.altitudeMetres, c.metres);
    EXPECT_EQ(g.belowSeaLevel, c.below);
  }
}

TEST(PositionReport, ExactFormOnlyAnythingElseChangesNothing) {
  struct Good {
    const char* body;
    const char *lat, *lon;
    bool south, west;
  };
  // A report is found anywhere in the body and the first one wins. The numbers are kept as the
  // text that was written, such as "1e-7", and are not reformatted.
  const Good good[] = {
      {"Latitude:24.5 N deg. Longitude:121.25 E deg.", "24.5", "121.25", false, false},
      {"Latitude:33.9 S deg. Longitude:18.4 W deg.", "33.9", "18.4", true, true},
      {"Latitude:0 N deg. Longitude:0.5 W deg.", "0", "0.5", false, true},
      {"Latitude:90 S deg. Longitude:180 W deg.", "90", "180", true, true},
      {"Latitude:1e-7 N deg. Longitude:1.5e-7 E deg.", "1e-7", "1.5e-7", false, false},  // how scripts print them
      {"Latitude:24.5000000 N deg. Longitude:121.2500000 W deg.", "24.5000000", "121.2500000", false, true},
      // Around the report: the rest of the body.
      {"map textLatitude:1 N deg. Longitude:2 E deg.The map service is unavailable", "1", "2", false, false},
      {"Latitude:1 N deg. Longitude:2 E deg. Latitude:3 S deg.", "1", "2", false, false},
  };
  for (const Good& c : good) {
    SCOPED_TRACE(c.body);
    PickedPosition p;
    ASSERT_TRUE(ParsePositionReport(c.body, p));
    EXPECT_EQ(p.latitude, c.lat);
    EXPECT_EQ(p.longitude, c.lon);
    EXPECT_EQ(p.south, c.south);
    EXPECT_EQ(p.west, c.west);
  }
  const std::string longNumber = "Latitude:1." + std::string(400, '5') + " N deg. Longitude:2 E deg.";
  PickedPosition p;
  ASSERT_TRUE(ParsePositionReport(longNumber, p));  // no fixed-size buffer cuts it
  // The 400 fraction digits plus "1." make 402 characters, all kept.
  EXPECT_EQ(p.latitude.size(), 402u);

  // Anything off the exact form fails. That covers a missing, lower-case or doubled letter, an
  // extra blank or a tab, a missing or shortened "deg.", a number starting or ending with a dot,
  // hex, a comma, and a value that is negative, out of range or not finite, "1e999" included.
  const char* bad[] = {
      "",
      "no report here",
      "Latitude: deg. Longitude: deg.",  // the page before its preview texts were set
      "Latitude:24.5 deg. Longitude:121.25 deg.",
      "Latitude:90.0000001 N deg. Longitude:2 E deg.",
      "Latitude:1 N deg. Longitude:180.5 E deg.",
      "Latitude:-1 N deg. Longitude:2 E deg.",
      "Latitude:NaN N deg. Longitude:2 E deg.",
      "Latitude:Infinity N deg. Longitude:2 E deg.",
      "Latitude:1e999 N deg. Longitude:2 E deg.",
      "Latitude:1 X deg. Longitude:2 E deg.",
      "Latitude:1 N deg. Longitude:2 Q deg.",
      "Latitude:1 n deg. Longitude:2 e deg.",
      "Latitude:1 NN deg. Longitude:2 E deg.",
      "Latitude:1  N deg. Longitude:2 E deg.",
      "Latitude:1 N deg.  Longitude:2 E deg.",
      "Latitude:1 N deg. Longitude:2 E",
      "Latitude:1 N deg. Longitude:2 E deg",
      "Latitude:.5 N deg. Longitude:2 E deg.",
      "Latitude:5. N deg. Longitude:2 E deg.",
      "Latitude:0x10 N deg. Longitude:2 E deg.",
      "Latitude:1,5 N deg. Longitude:2 E deg.",
      "Latitude:1 N deg. Longitude:2e E deg.",
      "Latitude:1 N deg. Longitude:2\tE deg.",
      "Latitude:1 N",
  };
  for (const char* body : bad) {
    SCOPED_TRACE(body);
    PickedPosition q;
    // A preset text shows that a failed parse writes nothing into the output.
    q.latitude = "kept";
    EXPECT_FALSE(ParsePositionReport(body, q));
    EXPECT_EQ(q.latitude, "kept");
  }
}

}  // namespace
