// The track KML writer's own forms: one track written with the track package's style and with the
// photo-track package's differs only in the push point names and the posts' longitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/Format.h"
#include "common/Settings.h"
#include "mapwriter/MapFileWriter.h"
#include "mapwriter/TrackKml.h"
#include "support/TestSupport.h"

namespace {

// Rows a minute apart, the time text given.
class Rows final : public TrackKmlRows {
 public:
  explicit Rows(std::vector<TrackKmlPoint> points) : m_points(std::move(points)) {}
  size_t Count() const override { return m_points.size(); }
  TrackKmlPoint Point(size_t i) const override { return m_points[i]; }
  void AppendDateTime(size_t i, std::string& out) const override {
    out += "2013-03-25T10:0" + std::to_string(i) + ":00";
  }
  int SecondsBetween(size_t a, size_t b) const override { return 60 * static_cast<int>(a > b ? a - b : b - a); }

 private:
  std::vector<TrackKmlPoint> m_points;
};

std::vector<std::string> Document(const TrackKmlRows& rows, const TrackKmlStyle& style) {
  std::string bytes;
  CMapFileWriter out;
  EXPECT_TRUE(out.OpenSink(
      [&bytes](const char* data, size_t size) {
        bytes.append(data, size);
        return true;
      },
      OutputFile::Binary));
  TrackKmlWriter writer;
  writer.Write(out, "doc", rows, style);
  EXPECT_TRUE(out.WriteKmlTail());
  return krvtest::SplitLines(bytes, "\n");
}

class TrackKmlTest : public krvtest::CoreTest {};

TEST_F(TrackKmlTest, ThePhotoTrackFormsChangeOnlyPushNamesAndPostLongitudes) {
  g_strZoneSuffix = "+12:00";
  // Eastward across the 180 degree meridian, about 22 km a step, a push point on the far side.
  const Rows rows({{0, 179.9, 5, false, false}, {0, -179.9, 5, true, false}, {0, -179.7, 5, false, false}});
  TrackKmlStyle photo;
  photo.pushSpeedMark = ':';
  photo.postsShortWay = false;
  const std::vector<std::string> track = Document(rows, TrackKmlStyle());
  const std::vector<std::string> other = Document(rows, photo);
  ASSERT_EQ(track.size(), other.size());
  std::vector<std::string> changed;
  size_t posts = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    if (track[i] == other[i]) continue;
    if (track[i].find(" Speed=") != std::string::npos) {
      changed.push_back(track[i] + " | " + other[i]);
      continue;
    }
    // A post the short way lies by the meridian; the straight blend of 179.9 and -179.9 near 0.
    ASSERT_EQ(track[i].rfind("\t\t\t\t\t\t", 0), 0u) << track[i];
    EXPECT_GT(std::fabs(ParseDouble(track[i].substr(6))), 179.8) << track[i];
    EXPECT_LT(std::fabs(ParseDouble(other[i].substr(6))), 179.8) << other[i];
    ++posts;
  }
  EXPECT_EQ(changed, std::vector<std::string>{"\t\t\t\t\tPoint 2. 2013-03-25T10:01:00Z+12:00 Speed=1333 Km/h | "
                                              "\t\t\t\t\tPoint 2. 2013-03-25T10:01:00Z+12:00 Speed:1333 Km/h"});
  EXPECT_EQ(posts, 22u) << "the posts of the step across the meridian";
}

}  // namespace
