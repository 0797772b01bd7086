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

class Antimeridian : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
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
    g_nLogPoints = static_cast<int>(recs.size());
  }
  std::string Log() const { return (tmp / "log" / "t.TES").string(); }
};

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
  ASSERT_EQ(ConvertTrack(FMT_CSV, Log(), 0), CONV_OK);
  const std::vector<std::string> lines = krvtest::SplitLines(ReadFile(tmp / "CSV_20130325100000.csv"));
  ASSERT_GE(lines.size(), 4u);
  // Distance from start, from last, bearing, speed.
  const char* expected[][4] = {{"1.111", "1.111", "90.00", "66.67"}, {"2.222", "1.111", "270.00", "66.67"}};
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string> f = CsvFields(lines[2 + i]);
    ASSERT_EQ(f.size(), 9u) << lines[2 + i];
    EXPECT_EQ(f[5], expected[i][0]);
    EXPECT_EQ(f[6], expected[i][1]);
    EXPECT_EQ(f[7], expected[i][2]);
    EXPECT_EQ(f[8], expected[i][3]);
  }
}

TEST_F(Antimeridian, GpxSpeedInTheDescription) {
  ASSERT_EQ(ConvertTrack(FMT_GPX, Log(), 0), CONV_OK);
  const krvtest::GpxDoc doc = krvtest::ParseGpx(ReadFile(tmp / "sGPX_20130325100000.gpx"));
  ASSERT_TRUE(doc.parsed);
  ASSERT_EQ(doc.trks.size(), 1u);
  ASSERT_EQ(doc.trks[0].size(), 3u);
  for (int i = 1; i < 3; ++i)
    EXPECT_NE(doc.trks[0][i].desc.find(", Speed=66Km/h,"), std::string::npos) << doc.trks[0][i].desc;
}

// The box of the track runs from its west edge east across 180 degrees (minlon above maxlon),
// which the schema's ranges allow and gpsbabel reads.
TEST_F(Antimeridian, GpxBoundsRunEastAcrossTheMeridian) {
  ASSERT_EQ(ConvertTrack(FMT_GPX, Log(), 0), CONV_OK);
  const std::string path = (tmp / "sGPX_20130325100000.gpx").string();
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<bounds maxlat=\"0.000278\" maxlon=\"-179.994722\" minlat=\"-0.000278\" "
                      "minlon=\"179.994722\"/>"),
            std::string::npos)
      << text.substr(0, 900);
  ASSERT_TRUE(krvtest::HaveTool("xmllint"));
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
  ASSERT_EQ(ConvertTrack(FMT_GOOGLE_MAPS, Log(), 0), CONV_OK);
  const std::string page = ReadFile(tmp / "GM_20130325100000.html");
  EXPECT_NE(page.find("Bounds0 = new google.maps.LatLngBounds(new google.maps.LatLng(-0.000278,179.994722), "
                      "new google.maps.LatLng(0.000278,-179.994722));"),
            std::string::npos);
}

TEST_F(Antimeridian, KmlDistancePostsLieOnTheMeridianCrossing) {
  ASSERT_EQ(ConvertTrack(FMT_GOOGLE_EARTH, Log(), 0), CONV_OK);
  const krvtest::KmlDoc kml = krvtest::ReadKmz(tmp / "GE_20130325100000.kmz");
  ASSERT_TRUE(kml.parsed);
  // Posts at 1 and 2 km, 0.9 and 0.8 of their legs on, the short way round.
  ASSERT_EQ(kml.posts.size(), 2u);
  EXPECT_EQ(kml.posts[0].name, "1 Km");
  EXPECT_EQ(kml.posts[1].name, "2 Km");
  const double lon0 = ParseDouble(kml.posts[0].coordinates.substr(0, kml.posts[0].coordinates.find(',')));
  const double lon1 = ParseDouble(kml.posts[1].coordinates.substr(0, kml.posts[1].coordinates.find(',')));
  EXPECT_NEAR(lon0, -179.996, 1e-4) << kml.posts[0].coordinates;
  EXPECT_NEAR(lon1, 179.997, 1e-4) << kml.posts[1].coordinates;
}

TEST_F(Antimeridian, MapPageTotalDistance) {
  ASSERT_EQ(ConvertTrack(FMT_GOOGLE_MAPS, Log(), 0), CONV_OK);
  const std::string page = ReadFile(tmp / "GM_20130325100000.html");
  EXPECT_NE(page.find("cdis=\"2.22km\""), std::string::npos);
}

}  // namespace
