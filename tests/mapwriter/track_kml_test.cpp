// The track KML writer's own forms: one track written with the track package's style and with the
// photo-track package's differs only in the push point names (and a post's longitude in its last
// digit, where the straight blend rounds otherwise).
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

TEST_F(TrackKmlTest, ThePhotoTrackFormsChangeOnlyPushNames) {
  g_strZoneSuffix = "+12:00";
  struct Case {
    const char* name;
    std::vector<TrackKmlPoint> points;
    size_t posts;
  };
  const Case cases[] = {
      // Eastward across the 180 degree meridian, about 22 km a step, a push point on the far side:
      // a straight blend of 179.9 and -179.9 would put the posts near 0 degrees.
      {"across 180", {{0, 179.9, 5, false, false}, {0, -179.9, 5, true, false}, {0, -179.7, 5, false, false}}, 44},
      {"westward across 180", {{0.1, -179.95, 5, false, false}, {0.1, 179.95, 5, true, false}}, 11},
      {"near 0", {{10, 0.1, 5, false, false}, {10, 0.3, 5, true, false}, {10, 0.2, 5, false, false}}, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows rows(c.points);
    TrackKmlStyle photo;
    photo.pushSpeedMark = ':';
    photo.postsShortWay = false;
    const std::vector<std::string> track = Document(rows, TrackKmlStyle());
    const std::vector<std::string> other = Document(rows, photo);
    ASSERT_EQ(track.size(), other.size());
    size_t pushes = 0, posts = 0;
    for (size_t i = 0; i < track.size(); ++i) {
      if (other[i].size() > 8 && other[i].compare(other[i].size() - 3, 3, " Km") == 0 &&
          other[i].rfind("\t\t\t\t\t", 0) == 0) {
        // A post: its coordinates are the next line at the next depth. It lies between its two
        // rows, the short way round, in both forms.
        size_t at = i + 1;
        while (at < other.size() && other[at].rfind("\t\t\t\t\t\t", 0) != 0) ++at;
        ASSERT_LT(at, other.size());
        const double lon = ParseDouble(other[at].substr(6));
        EXPECT_NEAR(lon, ParseDouble(track[at].substr(6)), 2e-7) << other[at];
        if (std::fabs(c.points.front().lon) > 179) {
          EXPECT_GT(std::fabs(lon), 179.6) << other[at];
        }
        ++posts;
        i = at;
        continue;
      }
      if (track[i] == other[i]) continue;
      const size_t mark = track[i].find(" Speed=");
      ASSERT_NE(mark, std::string::npos) << track[i] << " | " << other[i];
      std::string expected = track[i];
      expected[mark + 6] = ':';
      EXPECT_EQ(other[i], expected);
      ++pushes;
    }
    EXPECT_EQ(pushes, 1u);
    EXPECT_EQ(posts, c.posts);
  }
}

}  // namespace
