// Tagging several photos at once on a system at its limits: when the system starts fewer of the
// tagging threads than asked, or none, every photo is still tagged (by the threads that started
// and the calling thread) and the program goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "geotag/AutoGeotag.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoFixtures.h"
#include "support/TestSupport.h"
#include "support/ui/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::atomic<int> g_threadsLeft{0};

bool NoThreadLeft() {
  return g_threadsLeft-- <= 0;
}

TEST(TaggingThreads, EveryPhotoIsTaggedWhateverNumberOfThreadsStarts) {
  const struct {
    const char* what;
    int threadsThatStart;  // of the three asked beside the calling thread; -1: none by the system
  } cases[] = {
      {"none by the system's limits", -1},
      {"none", 0},
      {"one of three", 1},
      {"two of three", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    krvtest::TempDir tmp;
    std::vector<GpsWriteJob> jobs;
    for (int i = 0; i < 8; ++i) {
      const fs::path photo = tmp / ("p" + std::to_string(i) + ".jpg");
      photofix::MakePhoto(photo);
      jobs.push_back({photo.string(), TrackFix{10.0 + i, 20.0, 5.0}, false});
    }
    g_threadsLeft = c.threadsThatStart;
    SetPhotoThreadStartFaultForTest(c.threadsThatStart >= 0 ? NoThreadLeft : nullptr);
    {
      std::unique_ptr<krvui::NoNewThreads> limits;
      if (c.threadsThatStart < 0) limits = std::make_unique<krvui::NoNewThreads>();
      WriteGpsToPhotos(jobs, 4);
    }
    SetPhotoThreadStartFaultForTest(nullptr);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(jobs[i].result, GpsWriteResult::Ok);
      const PhotoExif e = ReadPhotoExif(jobs[i].path);
      EXPECT_NEAR(e.latitude, 10.0 + i, 1e-6);
    }
  }
}

}  // namespace
