// Hand-computed cases of the Google Earth documents: speed classes and their colours, the
// speed segments, the distance posts, the section summary and the point placemarks.
// Along a meridian the program's distance is exactly dLat x 60 x 1.852 km (111.12 km a degree),
// so over 36 s the speed in km/h is dLat x 11112.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/Geodesy.h"
#include "common/Settings.h"
#include "convert/FormatsFixture.h"
#include "convert/KmzFixture.h"
#include "convert/KmzWriter.h"

namespace {
using krvtest::KmlDoc;
using krvtest::Row;

// Used by NorthAtKm and by the exact-kilometre test to turn distances into steps of latitude.
constexpr double kKmPerDegree = 111.12;

// Sets the zone suffix that point names add after the UTC time, as in "Z+08:00".
class KmzCases : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_strZoneSuffix = "+08:00";
  }
  // Writes the rows as one conversion and reads back the only archive.
  KmlDoc Write(std::vector<TrackRow> rows, int threeD = 0) {
    TrackRowSet set = krvtest::RowsOf(std::move(rows));
    // threeD is passed through the request unchanged; every write is expected to succeed and to
    // leave the row set empty.
    EXPECT_EQ(WriteGoogleEarthKmz(krvtest::RequestNow(FMT_GOOGLE_EARTH, threeD), set), CONV_OK);
    EXPECT_TRUE(set.rows.empty());
    const std::vector<std::string> files = krvtest::ListFiles(tmp.path(), "GE_");
    EXPECT_EQ(files.size(), 1u);
    // Returning an empty document when no archive exists lets the callers' size checks fail
    // instead of indexing an empty list.
    if (files.empty()) return {};
    KmlDoc k = krvtest::ReadKmz(tmp / files[0]);
    EXPECT_TRUE(k.parsed);
    return k;
  }
};

// A section heading north from (25, 121) at 36 s a row, one row per given speed in km/h.
std::vector<TrackRow> NorthAtSpeeds(const std::vector<double>& kmh) {
  // Only the first row starts a section. Each later row is 36 s on and v / 11112 degree further
  // north, for example 19.5 km/h moves 0.0017549 degree.
  std::vector<TrackRow> rows = {Row(25, 121, 0, 2013, 3, 25, 8, 0, 0, true)};
  double lat = 25;
  int t = 0;
  for (double v : kmh) {
    lat += v / 11112.0;
    t += 36;
    // t is split into minute and second; with the 13 speeds of the class test, t reaches 468 s,
    // which is 7 min 48 s.
    rows.push_back(Row(lat, 121, 0, 2013, 3, 25, 8, t / 60, t % 60));
  }
  return rows;
}

TEST_F(KmzCases, SpeedClassesColourLabelsAndSegments) {
  // Truncated speeds 19|20, 39|40, ... 119|120 sit on the class edges.
  const std::vector<double> kmh = {19.5, 20.5, 39.5, 40.5, 59.5, 60.5, 79.5, 80.5, 99.5, 100.5, 119.5, 120.5, 250.5};
  // The expected truncated speed and label colour per row. Classes are 20 km/h wide and 120 and
  // above share the last class; want[0] stands for the start row, which the loop skips.
  struct Want {
    int speed;
    const char* colour;
  };
  const Want want[] = {{0, "ffd355ba"},   {19, "ffd355ba"},  {20, "ffff0000"},  {39, "ffff0000"}, {40, "ffffce87"},
                       {59, "ffffce87"},  {60, "ff00ff7f"},  {79, "ff00ff7f"},  {80, "ff00ffff"}, {99, "ff00ffff"},
                       {100, "ff007fff"}, {119, "ff007fff"}, {120, "ff0000ff"}, {250, "ff0000ff"}};
  const KmlDoc k = Write(NorthAtSpeeds(kmh));
  ASSERT_EQ(k.points.size(), std::size(want));
  for (size_t i = 1; i < std::size(want); ++i) {
    const std::string tail = " Speed=" + std::to_string(want[i].speed) + " Km/h";
    // Only the end of the name is compared, since it begins with the point number and its time.
    EXPECT_EQ(k.points[i].name.substr(k.points[i].name.size() - tail.size()), tail) << k.points[i].name;
    EXPECT_EQ(k.points[i].labelColor, want[i].colour) << i;
    // Every step is due north, so every course is 0.
    EXPECT_NE(k.points[i].description.find("<br>Course=0&deg;</br>"), std::string::npos);
  }
  // Each segment ends on the first row of the next class; the last one ends with the section.
  const char* const colours[] = {"ffd355ba", "ffff0000", "ffffce87", "ff00ff7f", "ff00ffff", "ff007fff", "ff0000ff"};
  // Rows 0 to 11 form six classes of two rows each, and each segment also takes the first row of
  // the next class, giving 3 lines. The top class holds rows 12 and 13 only, giving 2 lines: 6 × 3
  // + 2 = 20 lines for 14 rows.
  const size_t sizes[] = {3, 3, 3, 3, 3, 3, 2};
  ASSERT_EQ(k.segments.size(), 7u);
  for (size_t s = 0; s < 7; ++s) {
    EXPECT_EQ(k.segments[s].name, "Segment " + std::to_string(s + 1));
    EXPECT_EQ(k.segments[s].lineColor, colours[s]);
    EXPECT_EQ(krvtest::CoordinateLines(k.segments[s].coordinates).size(), sizes[s]) << s;
  }
  // The row shared at a class change is the last line of one segment and the first line of the
  // next.
  EXPECT_EQ(krvtest::CoordinateLines(k.segments[1].coordinates)[0],
            krvtest::CoordinateLines(k.segments[0].coordinates)[2]);
}

// One row of the segment table: the speeds given to NorthAtSpeeds, then the expected coordinate
// count and line colour of each segment.
struct SegmentCase {
  const char* what;
  std::vector<double> kmh;
  std::vector<size_t> sizes;
  std::vector<std::string> colours;
};

// Lets gtest print a case by its label instead of its bytes.
void PrintTo(const SegmentCase& c, std::ostream* os) {
  *os << c.what;
}

class KmzSegments : public KmzCases, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(KmzSegments, CutTheSectionWhereTheClassChanges) {
  const SegmentCase& c = GetParam();
  const KmlDoc k = Write(NorthAtSpeeds(c.kmh));
  ASSERT_EQ(k.segments.size(), c.sizes.size());
  for (size_t s = 0; s < c.sizes.size(); ++s) {
    EXPECT_EQ(krvtest::CoordinateLines(k.segments[s].coordinates).size(), c.sizes[s]) << s;
    EXPECT_EQ(k.segments[s].lineColor, c.colours[s]) << s;
  }
}

// A lone start row still gives a segment of one line. A jump from 0 straight to 45 km/h skips the
// colour of the 20 to 39 class. Alternating classes give a two-row segment at each change, and the
// last segment holds rows 3 and 4.
INSTANTIATE_TEST_SUITE_P(Table, KmzSegments,
                         ::testing::Values(SegmentCase{"one_row", {}, {1}, {"ffd355ba"}},
                                           SegmentCase{"one_class", {5.5, 10.5, 15.5}, {4}, {"ffd355ba"}},
                                           SegmentCase{
                                               "first_move_fast", {45.5, 45.5}, {2, 2}, {"ffd355ba", "ffffce87"}},
                                           // The segment the last row would open is not written.
                                           SegmentCase{"change_on_last_row", {10.5, 30.5}, {3}, {"ffd355ba"}},
                                           SegmentCase{"back_and_forth",
                                                       {25.5, 5.5, 25.5, 25.5},
                                                       {2, 2, 2, 2},
                                                       {"ffd355ba", "ffff0000", "ffd355ba", "ffff0000"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// Rows along the meridian of lon 121 from lat 25, given as km from the start.
std::vector<TrackRow> NorthAtKm(const std::vector<double>& km) {
  std::vector<TrackRow> rows;
  for (size_t i = 0; i < km.size(); ++i)
    rows.push_back(Row(25 + km[i] / kKmPerDegree, 121, 0, 2013, 3, 25, 8, static_cast<int>(i), 0, i == 0));
  return rows;
}

// One row of the post table: the rows' distances, then the expected post names and their "lon,lat"
// strings, in order.
struct PostCase {
  const char* what;
  bool imperial;
  std::vector<double> km;
  std::vector<std::string> names, coordinates;
};

void PrintTo(const PostCase& c, std::ostream* os) {
  *os << c.what;
}

class KmzPosts : public KmzCases, public ::testing::WithParamInterface<PostCase> {};

// Posts are expected to be written hidden, with visibility 0.
TEST_P(KmzPosts, StandAtEveryWholeUnitAlongTheWay) {
  const PostCase& c = GetParam();
  g_bImperial = c.imperial;
  const KmlDoc k = Write(NorthAtKm(c.km));
  // A step that passes several whole units, such as 0.6 to 2.2 km, gets a post for each one. A
  // post lies on the line between rows: 1 km stands at 25 + 1 / 111.12 = 25.0089993, and 1 mile at
  // 25 + 1.60934 / 111.12 = 25.0144829. Rows up to 0.9 km, or a single row, get none.
  ASSERT_EQ(k.posts.size(), c.names.size());
  for (size_t i = 0; i < c.names.size(); ++i) {
    EXPECT_EQ(k.posts[i].name, c.names[i]);
    EXPECT_EQ(k.posts[i].coordinates, c.coordinates[i]);
    EXPECT_EQ(k.posts[i].visibility, "0");
  }
}

// Post k stands k km (or miles) north of lat 25: lat 25 + k / 111.12 (x 1.60934 for miles).
INSTANTIATE_TEST_SUITE_P(Table, KmzPosts,
                         ::testing::Values(PostCase{"shorter_than_one_post", false, {0, 0.5, 0.9}, {}, {}},
                                           PostCase{"two_and_a_half_km",
                                                    false,
                                                    {0, 2.5},
                                                    {"1 Km", "2 Km"},
                                                    {"121.0000000,25.0089993", "121.0000000,25.0179986"}},
                                           PostCase{"two_posts_in_one_step",
                                                    false,
                                                    {0, 0.6, 2.2},
                                                    {"1 Km", "2 Km"},
                                                    {"121.0000000,25.0089993", "121.0000000,25.0179986"}},
                                           PostCase{"two_and_a_half_miles",
                                                    true,
                                                    {0, 2.5 * 1.60934},
                                                    {"1 Mile", "2 Mile"},
                                                    {"121.0000000,25.0144829", "121.0000000,25.0289658"}},
                                           PostCase{"one_row", false, {0}, {}, {}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A row exactly 1.0 km out gets no post of its own (posts stand strictly before a row's
// distance); the post is placed from the next step, at that same row.
TEST_F(KmzCases, APostExactlyAtOneKmStandsOnThatRow) {
  // Starts from the nominal latitude of 1 km and moves x one representable double at a time toward
  // the side that brings DistanceKm to exactly 1.0, giving up after 4000 steps.
  double x = 1 / kKmPerDegree;
  for (int step = 0; step < 4000 && DistanceKm(0, 10, x, 10) != 1.0; ++step)
    x = std::nextafter(x, DistanceKm(0, 10, x, 10) < 1.0 ? 1.0 : 0.0);
  ASSERT_EQ(DistanceKm(0, 10, x, 10), 1.0);
  // c is half a kilometre past b, so the second write has a step beyond 1 km from which the post
  // can be placed.
  const TrackRow a = Row(0, 10, 0, 2013, 3, 25, 8, 0, 0, true), b = Row(x, 10, 0, 2013, 3, 25, 8, 1, 0),
                 c = Row(x + 0.5 / kKmPerDegree, 10, 0, 2013, 3, 25, 8, 2, 0);
  KmlDoc k = Write({a, b});
  EXPECT_TRUE(k.posts.empty()) << "a section ending exactly at 1.0 km";
  // Both writes name the archive after the same first row, so the first archive is removed to
  // leave one GE_ file for Write to find.
  std::filesystem::remove(tmp / "GE_20130325080000.kmz");
  k = Write({a, b, c});
  ASSERT_EQ(k.posts.size(), 1u);
  EXPECT_EQ(k.posts[0].name, "1 Km");
  // The post stands at b's latitude, which prints as 0.0089993 at seven decimals.
  EXPECT_EQ(k.posts[0].coordinates, "10.0000000,0.0089993");
}

// One summary case: the rows and the exact description expected for them.
struct SummaryCase {
  const char* what;
  bool imperial;
  std::vector<TrackRow> rows;
  const char* summary;
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
  *os << c.what;
}

class KmzSummary : public KmzCases, public ::testing::WithParamInterface<SummaryCase> {};

// The unit setting is applied before writing, since the journey's unit follows it.
TEST_P(KmzSummary, CountsPointsTimeAndJourney) {
  const SummaryCase& c = GetParam();
  g_bImperial = c.imperial;
  EXPECT_EQ(Write(c.rows).summary, c.summary);
}

// A row on longitude 121 at zero altitude, for the cases that vary only latitude and time.
TrackRow At(double lat, int y, int mo, int d, int h, int mi, int s, bool first = false) {
  return Row(lat, 121, 0, y, mo, d, h, mi, s, first);
}

// The total time shows only seconds under a minute, minutes and seconds under an hour, and hours
// beyond that; a span over a day is still counted in hours, as in 25h1m1s. It is counted correctly
// across a month end and across the leap day (26 hours). The journey has two decimals: 0.01 degree
// is 1.1112 km, shown as 1.11.
INSTANTIATE_TEST_SUITE_P(
    Table, KmzSummary,
    ::testing::Values(SummaryCase{"one_row",
                                  false,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true)},
                                  "<description><br>Total Track Points: 1.</br><br>Total time: 0s.</br><br>Journey: "
                                  "0.00Km</br></description>"},
                      SummaryCase{"59_s",
                                  false,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true), At(25, 2013, 3, 25, 8, 0, 59)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: 59s.</br><br>Journey: "
                                  "0.00Km</br></description>"},
                      SummaryCase{"60_s_and_1.11_km",
                                  false,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true), At(25.01, 2013, 3, 25, 8, 1, 0)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: 1m0s.</br><br>Journey: "
                                  "1.11Km</br></description>"},
                      SummaryCase{"3599_s",
                                  false,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true), At(25, 2013, 3, 25, 8, 59, 59)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: "
                                  "59m59s.</br><br>Journey: 0.00Km</br></description>"},
                      SummaryCase{"3600_s",
                                  false,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true), At(25, 2013, 3, 25, 9, 0, 0)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: "
                                  "1h0m0s.</br><br>Journey: 0.00Km</br></description>"},
                      SummaryCase{"over_a_day",
                                  false,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true), At(25, 2013, 3, 26, 9, 1, 1)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: "
                                  "25h1m1s.</br><br>Journey: 0.00Km</br></description>"},
                      SummaryCase{"into_the_next_month",
                                  false,
                                  {At(25, 2013, 1, 31, 23, 59, 30, true), At(25, 2013, 2, 1, 0, 0, 0),
                                   At(25, 2013, 2, 1, 0, 0, 30)},
                                  "<description><br>Total Track Points: 3.</br><br>Total time: 1m0s.</br><br>Journey: "
                                  "0.00Km</br></description>"},
                      SummaryCase{"over_leap_day",
                                  false,
                                  {At(25, 2012, 2, 28, 23, 0, 0, true), At(25, 2012, 3, 1, 1, 0, 0)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: "
                                  "26h0m0s.</br><br>Journey: 0.00Km</br></description>"},
                      // 1.1112 km / 1.60934 = 0.6905 miles
                      SummaryCase{"miles",
                                  true,
                                  {At(25, 2013, 3, 25, 8, 0, 0, true), At(25.01, 2013, 3, 25, 8, 0, 30)},
                                  "<description><br>Total Track Points: 2.</br><br>Total time: 30s.</br><br>Journey: "
                                  "0.69Mile</br></description>"}),
    [](const auto& info) {
      // Parameter names may hold only letters, digits and underscores, so "60_s_and_1.11_km"
      // becomes "60_s_and_1_11_km".
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == '.') ch = '_';
      return n;
    });

// Five rows 10 s apart heading north by 0.001 degrees: 0.11112 km in 10 s is 40.0032 km/h
// (40, class 3) or 24.857 mph (24, class 2); the course is 0.
std::vector<TrackRow> PlacemarkRows() {
  std::vector<TrackRow> rows;
  for (int i = 0; i < 5; ++i) {
    // Seconds after the hour: 930 s is minute 15, second 30, so the five rows run from 15:30 to
    // 16:10 with altitudes 100 to 140 m.
    const int t = 15 * 60 + 30 + 10 * i;
    rows.push_back(Row(25 + i * 0.001, 121, 100 + 10 * i, 2013, 3, 25, 8, t / 60, t % 60, i == 0));
  }
  rows[0].push = true;   // a push point that starts the section
  rows[2].shake = true;  // power came back on
  rows[3].push = true;
  return rows;
}

// A push row gets its own placemark as well as its point placemark. The push at row 0 shows
// Speed=0 in its name and has speed and course lines, while its start placemark has neither.
TEST_F(KmzCases, PointPlacemarksMetric) {
  const KmlDoc k = Write(PlacemarkRows());
  ASSERT_EQ(k.push.size(), 2u);
  EXPECT_EQ(k.push[0].name, "Point 1. 2013-03-25T08:15:30Z+08:00 Speed=0 Km/h");
  EXPECT_EQ(k.push[0].description,
            "<br>Push To LOG Point:</br><br>Lat.=25.0000000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=100m</br>"
            "<br>Speed=0Km/h</br><br>Course=0&deg;</br>");
  EXPECT_EQ(k.push[0].style, "#StyleMap_PushToLogPoint");
  EXPECT_EQ(k.push[0].visibility, "1");
  EXPECT_EQ(k.push[0].labelColor, "ffd355ba");
  EXPECT_EQ(k.push[0].coordinates, "121.0000000,25.0000000,100");
  EXPECT_EQ(k.push[1].name, "Point 4. 2013-03-25T08:16:00Z+08:00 Speed=40 Km/h");
  EXPECT_EQ(k.push[1].labelColor, "ffffce87");

  struct Want {
    const char *name, *description, *style, *visibility, *colour;
  };
  // The start, shake and end placemarks and the push at row 0 are visible; the push at row 3 and
  // the plain track point are hidden. Marked descriptions begin with a label and a newline. The
  // start and shake descriptions leave out motion, and the shake name shows Speed=0 in the lowest
  // class's colour although the row moved.
  const Want want[] = {
      {"Point 1. 2013-03-25T08:15:30Z+08:00",
       "Track Start Point:\n<br>Lat.=25.0000000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=100m</br>",
       "#StyleMap_StartTrackPoint", "1", "ffd355ba"},
      {"Point 2. 2013-03-25T08:15:40Z+08:00 Speed=40 Km/h",
       "<br>Lat.=25.0010000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=110m</br><br>Speed=40Km/h</br>"
       "<br>Course=0&deg;</br>",
       "#StyleMap_TrackPoint", "0", "ffffce87"},
      {"Point 3. 2013-03-25T08:15:50Z+08:00 Speed=0 Km/h",
       "Shake Power on Point:\n<br>Lat.=25.0020000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=120m</br>",
       "#StyleMap_ConnectTrack", "1", "ffd355ba"},
      {"Point 4. 2013-03-25T08:16:00Z+08:00 Speed=40 Km/h",
       "Push To LOG Point:\n<br>Lat.=25.0030000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=130m</br>"
       "<br>Speed=40Km/h</br><br>Course=0&deg;</br>",
       "#StyleMap_PushToLogPoint", "0", "ffffce87"},
      {"Point 5. 2013-03-25T08:16:10Z+08:00 Speed=40 Km/h",
       "Track End Point:\n<br>Lat.=25.0040000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=140m</br>"
       "<br>Speed=40Km/h</br><br>Course=0&deg;</br>",
       "#StyleMap_EndTrackPoint", "1", "ffffce87"},
  };
  ASSERT_EQ(k.points.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(k.points[i].name, want[i].name);
    EXPECT_EQ(k.points[i].description, want[i].description);
    EXPECT_EQ(k.points[i].style, want[i].style);
    EXPECT_EQ(k.points[i].visibility, want[i].visibility) << i;
    EXPECT_EQ(k.points[i].labelColor, want[i].colour) << i;
  }
  // The shake row still counts its motion for the segments: 40 km/h from row 1 on.
  ASSERT_EQ(k.segments.size(), 2u);
  // Segment 1 is rows 0 and 1, and segment 2 runs from row 1 to row 4.
  EXPECT_EQ(krvtest::CoordinateLines(k.segments[1].coordinates).size(), 4u);
  // The track line holds every row as "lon,lat,alt", with the altitude in whole metres.
  EXPECT_EQ(krvtest::CoordinateLines(k.trackCoordinates),
            (std::vector<std::string>{"121.0000000,25.0000000,100", "121.0000000,25.0010000,110",
                                      "121.0000000,25.0020000,120", "121.0000000,25.0030000,130",
                                      "121.0000000,25.0040000,140"}));
  // The track line's colour is fixed and is not one of the speed class colours.
  EXPECT_EQ(k.trackColor, "ff7733cc");
}

// 40.0032 km/h is 24.857 mph, truncated to 24, which puts the row in the 20 to 39 class. Altitudes
// are truncated feet: 100 m is 328 ft and 120 m is 393 ft.
TEST_F(KmzCases, PointPlacemarksImperial) {
  g_bImperial = true;
  const KmlDoc k = Write(PlacemarkRows());
  // The speed folder's name carries the unit.
  EXPECT_EQ(k.folderNames[3], "Speed_Track(Mile/h)");
  ASSERT_EQ(k.push.size(), 2u);
  // 130 m x 3.28084 = 426.5 ft, truncated
  EXPECT_EQ(k.push[1].description,
            "<br>Push To LOG Point:</br><br>Lat.=25.0030000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=426ft</br>"
            "<br>Speed=24Mile/h</br><br>Course=0&deg;</br>");
  EXPECT_EQ(k.push[1].name, "Point 4. 2013-03-25T08:16:00Z+08:00 Speed=24 Mile/h");
  EXPECT_EQ(k.push[1].labelColor, "ffff0000");
  ASSERT_EQ(k.points.size(), 5u);
  EXPECT_EQ(k.points[0].description,
            "Track Start Point:\n<br>Lat.=25.0000000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=328ft</br>");
  EXPECT_EQ(k.points[2].description,
            "Shake Power on Point:\n<br>Lat.=25.0020000&deg;</br><br>Long.=121.0000000&deg;</br><br>Alt.=393ft</br>");
  EXPECT_EQ(k.points[2].name, "Point 3. 2013-03-25T08:15:50Z+08:00 Speed=0 Mile/h");
  // The journey is 4 × 0.11112 = 0.44448 km, or 0.2762 miles, which prints as 0.28, so it is
  // rounded rather than truncated. The 40 s is row 4's time minus row 0's.
  EXPECT_EQ(
      k.summary,
      "<description><br>Total Track Points: 5.</br><br>Total time: 40s.</br><br>Journey: 0.28Mile</br></description>");
}

// A lone row gets the visible start style, a one-point segment, and no push placemark or posts.
TEST_F(KmzCases, ASingleRowGivesAVisibleStartAndOneSegment) {
  const KmlDoc k = Write({Row(25.0339640, 121.5644680, 10, 2013, 3, 25, 8, 15, 30, true)});
  EXPECT_TRUE(k.push.empty());
  ASSERT_EQ(k.points.size(), 1u);
  EXPECT_EQ(k.points[0].name, "Point 1. 2013-03-25T08:15:30Z+08:00");
  EXPECT_EQ(k.points[0].style, "#StyleMap_StartTrackPoint");
  EXPECT_EQ(k.points[0].visibility, "1");
  ASSERT_EQ(k.segments.size(), 1u);
  EXPECT_EQ(k.segments[0].name, "Segment 1");
  EXPECT_EQ(krvtest::CoordinateLines(k.segments[0].coordinates), std::vector<std::string>{"121.5644680,25.0339640,10"});
  EXPECT_TRUE(k.posts.empty());
  // Head with the speed bar; the segment's point lines keep their own line ends.
  EXPECT_NE(k.text.find("\t\t\t<ScreenOverlay><name>SpeedBar</name>\r\n"), std::string::npos);
  // After the opening tag comes CR LF, then the indented point line with its own CR LF, then one
  // more CR LF before the indented closing tag.
  EXPECT_NE(
      k.text.find("\t\t\t\t\t<tessellate>1</tessellate><coordinates>\r\n\t\t\t\t\t121.5644680,25.0339640,10\r\n\r\n"
                  "\t\t\t\t</coordinates></LineString>\r\n"),
      std::string::npos);
}
}  // namespace
