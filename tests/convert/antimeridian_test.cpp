// A track that crosses the 180 degree meridian eastward and back westward: every output counts
// the few hundred metres walked, not the width of the earth.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "convert/KmzFixture.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::Rec;

// Three points on the equator form two one-minute legs across 180 degrees, east and then back
// west.
class Antimeridian : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // With zone +0 the output names carry the UTC start time, which gives the 20130325100000 stem
    // used by every test below.
    g_bZoneChosen = true;
    g_strZoneText = "+0";
    // 0.01 degree of longitude on the equator is 1.1112 km; each leg takes 60 s (66.672 km/h).
    const std::vector<TesRecord> recs = {
        Rec(2013, 3, 25, 10, 0, 0, 0.0, 179.995, 0, TES_FLAG_NEW_TRACK),
        Rec(2013, 3, 25, 10, 1, 0, 0.0, -179.995, 0),  // eastward across
        Rec(2013, 3, 25, 10, 2, 0, 0.0, 179.995, 0),   // westward back
    };
    fs::create_directories(tmp / "log");
    krvtest::WriteLog(tmp / "log" / "t.TES", recs);
    // The global point count is set to match the records just written to the LOG.
    g_nLogPoints = static_cast<int>(recs.size());
  }
  std::string Log() const { return (tmp / "log" / "t.TES").string(); }
};

// Splits on every comma and drops carriage returns. The result starts with one empty field, so
// "a,b" gives two fields and "" gives one.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',')
      out.emplace_back();
    else if (c != '\r')
      out.back() += c;
  }
  return out;
}

TEST_F(Antimeridian, CsvDistancesAndSpeeds) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_CSV, Log(), 0), CONV_OK);
  const std::vector<std::string> lines = krvtest::SplitLines(ReadFile(tmp / "CSV_20130325100000.csv"));
  ASSERT_GE(lines.size(), 4u);
  // Distance from start, from last, bearing, speed.
  const char* expected[][4] = {{"1.111", "1.111", "90.00", "66.67"}, {"2.222", "1.111", "270.00", "66.67"}};
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string> f = CsvFields(lines[2 + i]);
    // Nine fields, with distance from start, distance from last, bearing and speed in fields 5 to
    // 8.
    ASSERT_EQ(f.size(), 9u) << lines[2 + i];
    EXPECT_EQ(f[5], expected[i][0]);
    EXPECT_EQ(f[6], expected[i][1]);
    EXPECT_EQ(f[7], expected[i][2]);
    EXPECT_EQ(f[8], expected[i][3]);
  }
}

TEST_F(Antimeridian, GpxSpeedInTheDescription) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_GPX, Log(), 0), CONV_OK);
  const krvtest::GpxDoc doc = krvtest::ParseGpx(ReadFile(tmp / "sGPX_20130325100000.gpx"));
  ASSERT_TRUE(doc.parsed);
  ASSERT_EQ(doc.trks.size(), 1u);
  ASSERT_EQ(doc.trks[0].size(), 3u);
  // The first point starts no leg, so only points 1 and 2 are checked. The description shows the
  // 66.672 km/h as a whole 66.
  for (int i = 1; i < 3; ++i)
    EXPECT_NE(doc.trks[0][i].desc.find(", Speed=66Km/h,"), std::string::npos) << doc.trks[0][i].desc;
}

// The box of the track runs from its west edge east across 180 degrees (minlon above maxlon),
// which the schema's ranges allow and gpsbabel reads.
TEST_F(Antimeridian, GpxBoundsRunEastAcrossTheMeridian) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_GPX, Log(), 0), CONV_OK);
  const std::string path = (tmp / "sGPX_20130325100000.gpx").string();
  const std::string text = ReadFile(path);
  // Each edge lies 0.000278 degree outside the points, so 179.995 gives a minlon of 179.994722 and
  // -179.995 gives a maxlon of -179.994722. The box therefore has minlon above maxlon.
  EXPECT_NE(text.find("<bounds maxlat=\"0.000278\" maxlon=\"-179.994722\" minlat=\"-0.000278\" "
                      "minlon=\"179.994722\"/>"),
            std::string::npos)
      << text.substr(0, 900);
  ASSERT_TRUE(krvtest::HaveTool("xmllint"));
  // The GPX is validated against the 1.1 schema, then read back by gpsbabel, which must keep the
  // crossing point at -179.995.
  const krvtest::ToolResult valid =
      krvtest::RunTool({"xmllint", "--noout", "--nonet", "--schema", krvtest::SchemaDir() + "/gpx-1.1.xsd", path});
  EXPECT_EQ(valid.exitCode, 0) << valid.err;
  ASSERT_TRUE(krvtest::HaveTool("gpsbabel"));
  const krvtest::GpxDoc peer = krvtest::ReadWithGpsbabel("gpx", path);
  ASSERT_TRUE(peer.parsed);
  ASSERT_EQ(peer.trks.size(), 1u);
  ASSERT_EQ(peer.trks[0].size(), 3u);
  EXPECT_NEAR(peer.trks[0][1].lon, -179.995, 1e-9);
}

TEST_F(Antimeridian, MapPageBoundsRunEastAcrossTheMeridian) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_MAPS, Log(), 0), CONV_OK);
  const std::string page = ReadFile(tmp / "GM_20130325100000.html");
  // The southwest corner has the larger longitude, 179.994722, and the northeast corner has
  // -179.994722, so the box spans the meridian.
  EXPECT_NE(page.find("Bounds0 = new google.maps.LatLngBounds(new google.maps.LatLng(-0.000278,179.994722), "
                      "new google.maps.LatLng(0.000278,-179.994722));"),
            std::string::npos);
}

TEST_F(Antimeridian, KmlDistancePostsLieOnTheMeridianCrossing) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_EARTH, Log(), 0), CONV_OK);
  const krvtest::KmlDoc kml = krvtest::ReadKmz(tmp / "GE_20130325100000.kmz");
  ASSERT_TRUE(kml.parsed);
  // Posts at 1 and 2 km, 0.9 and 0.8 of their legs on, the short way round.
  ASSERT_EQ(kml.posts.size(), 2u);
  EXPECT_EQ(kml.posts[0].name, "1 Km");
  EXPECT_EQ(kml.posts[1].name, "2 Km");
  // The longitude is the first comma field of a KML "lon,lat,alt" coordinate.
  const double lon0 = ParseDouble(kml.posts[0].coordinates.substr(0, kml.posts[0].coordinates.find(',')));
  const double lon1 = ParseDouble(kml.posts[1].coordinates.substr(0, kml.posts[1].coordinates.find(',')));
  EXPECT_NEAR(lon0, -179.996, 1e-4) << kml.posts[0].coordinates;
  EXPECT_NEAR(lon1, 179.997, 1e-4) << kml.posts[1].coordinates;
}

TEST_F(Antimeridian, MapPageTotalDistance) {
  ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_MAPS, Log(), 0), CONV_OK);
  const std::string page = ReadFile(tmp / "GM_20130325100000.html");
  // The total of the two legs is 2.2224 km, shown with two decimals.
  EXPECT_NE(page.find("cdis=\"2.22km\""), std::string::npos);
}

// A LOG of several sections: a box crosses 180 degrees only where one section's own points do,
// never for the jump from one section to the next. Every point lies on the equator.
class SectionBounds : public krvtest::CoreTest {
 protected:
  struct Point {
    double lon;
    bool push;
  };
  using Sections = std::vector<std::vector<Point>>;
  void SetUp() override {
    CoreTest::SetUp();
    g_bZoneChosen = true;
    g_strZoneText = "+0";
  }
  // Sections an hour apart, points a minute apart, from 2013-03-25 10:00:00.
  std::string Log(const Sections& sections) {
    // Section s starts at hour 10+s with point i at minute i. Each section's first point starts a
    // new track, so the output name always comes from 10:00:00.
    std::vector<TesRecord> recs;
    for (size_t s = 0; s < sections.size(); ++s)
      for (size_t i = 0; i < sections[s].size(); ++i) {
        const uint16_t flags =
            static_cast<uint16_t>((i == 0 ? TES_FLAG_NEW_TRACK : 0) | (sections[s][i].push ? TES_FLAG_PUSH : 0));
        recs.push_back(
            Rec(2013, 3, 25, 10 + static_cast<int>(s), static_cast<int>(i), 0, 0.0, sections[s][i].lon, 0, flags));
      }
    fs::create_directories(tmp / "log");
    krvtest::WriteLog(tmp / "log" / "s.TES", recs);
    g_nLogPoints = static_cast<int>(recs.size());
    return (tmp / "log" / "s.TES").string();
  }
};

TEST_F(SectionBounds, GpxAndPushBoxesCrossOnlyWhereASectionCrosses) {
  const struct {
    const char* what;
    Sections sections;
    // Each value is the section points' edge widened by 0.000278 degree. For example, -78.455
    // becomes -78.455278 and 166.70 becomes 166.700278.
    const char* west;  // the GPX box's minlon and maxlon
    const char* east;
    const char* pushWest;  // the map page's push box, when there are pushes
    const char* pushEast;
  } cases[] = {
      {"far-apart sections",
       {{{166.67, false}, {166.70, true}}, {{-78.455, true}, {-78.40, false}}},
       "-78.455278",
       "166.700278",
       "-78.455278",
       "166.700278"},
      {"one-point sections near 0 and near 180",
       {{{-0.5, false}}, {{179.9, false}}},
       "-0.500278",
       "179.900278",
       nullptr,
       nullptr},
      {"a crossing section beside one that does not",
       {{{179.9, true}, {-179.9, false}, {-100.0, false}}, {{50.0, true}}},
       "49.999722",
       "-99.999722",
       "49.999722",
       "179.900278"},
      {"a crossing section beside two that do not",
       {{{179.9, false}, {-179.9, false}}, {{10.0, false}}, {{-100.0, false}}},
       "179.899722",
       "10.000278",
       nullptr,
       nullptr},
      {"pushes in far-apart sections",
       {{{166.67, true}, {166.68, false}}, {{-68.30, true}, {-68.31, false}}},
       "-68.310278",
       "166.680278",
       "-68.300278",
       "166.670278"},
      {"pushes of a section that goes the long way round",
       {{{100.0, true}, {50.0, false}, {0.0, false}, {-50.0, false}, {-100.0, true}}},
       "-100.000278",
       "100.000278",
       "-100.000278",
       "100.000278"},
      {"pushes either side of a crossing",
       {{{179.9, true}, {-179.9, false}, {-179.8, true}}, {{0.0, false}}},
       "179.899722",
       "0.000278",
       "179.899722",
       "-179.799722"},
      {"pushes past a crossing",
       {{{179.9, false}, {-179.9, true}, {-179.8, true}}},
       "179.899722",
       "-179.799722",
       "-179.900278",
       "-179.799722"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = Log(c.sections);
    ASSERT_EQ(krvtest::ConvertNow(FMT_GPX, log, 0), CONV_OK);
    const std::string gpx = ReadFile(tmp / "sGPX_20130325100000.gpx");
    const std::string bounds = std::string("<bounds maxlat=\"0.000278\" maxlon=\"") + c.east +
                               "\" minlat=\"-0.000278\" minlon=\"" + c.west + "\"/>";
    EXPECT_NE(gpx.find(bounds), std::string::npos) << bounds << "\n" << gpx.substr(0, 900);
    // Cases without pushes have no push box, so the map page is only checked when there are
    // pushes.
    if (!c.pushWest) continue;
    ASSERT_EQ(krvtest::ConvertNow(FMT_GOOGLE_MAPS, log, 0), CONV_OK);
    const std::string page = ReadFile(tmp / "GM_20130325100000.html");
    // The push box is expected under the index after the last section box, so one section gives
    // Bounds1 after Bounds0.
    const std::string push = Format(
        "Bounds%zu = new google.maps.LatLngBounds(new google.maps.LatLng(-0.000278,%s), "
        "new google.maps.LatLng(0.000278,%s));",
        c.sections.size(), c.pushWest, c.pushEast);
    const size_t at = page.find("Bounds" + std::to_string(c.sections.size()) + " = ");
    EXPECT_NE(page.find(push), std::string::npos) << push << "\n" << page.substr(at, 160);
  }
}

}  // namespace
