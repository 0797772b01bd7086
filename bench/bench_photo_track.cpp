// The photo-track outputs of one section of 100,000 points with 200 placed photos: the map page
// package (data file, page with its inline copy, photo copies, archive) and the Google Earth
// package (KML document, archive). Photos are 100 KB each. Files go to a temporary folder that is
// removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "demo/DemoTracks.h"
#include "geotag/PhotoTrackOutputs.h"

namespace {
namespace fs = std::filesystem;

constexpr int kPoints = 100000;
constexpr int kPhotos = 200;

struct Fixture {
  fs::path dir;
  PhotoTrackRequest request;
  bool ok = false;
  Fixture() {
    dir = fs::temp_directory_path() / ("krv-bench-phototrack-" + std::to_string(getpid()));
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "photos");
    std::vector<TesRecord> records = MakeDemoTrack(DemoTrackSet(kPoints).back());
    // Trims or pads the demo track to exactly kPoints records, so it agrees with the pointCount
    // and pushCount given below.
    records.resize(kPoints);
    // The section file is a zeroed header of kTrackFileHeaderSize bytes followed by the records'
    // LOG bytes, and it is written into the work folder the request reads from.
    std::string bytes(kTrackFileHeaderSize, '\0');
    bytes += LogFileBytes(records);
    FILE* f = std::fopen((dir / "work" / "section.tef").c_str(), "wb");
    ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    std::string picture(100 * 1024, '\0');
    // Every photo gets these same 100 KB of filler bytes.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    request.workDir = (dir / "work").string() + "/";
    request.section.fileName = "section.tef";
    request.section.pointCount = kPoints;
    request.section.pushCount = kPoints;
    request.photoTimeFilter = false;
    // The loop stops at the first photo whose write or close fails, which leaves ok false and
    // request.photos short.
    for (int k = 0; k < kPhotos && ok; ++k) {
      const std::string name = "IMG_" + std::to_string(k) + ".JPG";
      FILE* p = std::fopen((dir / "photos" / name).c_str(), "wb");
      ok = p && std::fwrite(picture.data(), 1, picture.size(), p) == picture.size();
      if (p && std::fclose(p) != 0) ok = false;
      PhotoItem item;
      item.fileName = name;
      item.folder = (dir / "photos").string() + "/";
      item.placed = true;
      // Photos are spread evenly along the track: kPoints / kPhotos = 500, so photo 3 sits on
      // record 1,500 and the last, photo 199, on record 99,500.
      const TesRecord& r = records[static_cast<size_t>(k) * (kPoints / kPhotos)];
      item.latitude = r.latitude * 1e-7;
      item.longitude = r.longitude * 1e-7;
      item.altitudeM = r.altitude;
      item.timeText = "2013:03:25 10:20:30";
      item.description = "Photo " + std::to_string(k);
      item.width = 4000;
      item.height = 3000;
      request.photos.push_back(item);
    }
    g_bZoneChosen = true;
    g_strZoneText = "+8";
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Sums the sizes of the work-folder files whose names start with prefix (rfind at 0 is a
  // starts-with test).
  uintmax_t WorkBytes(const std::string& prefix) const {
    uintmax_t n = 0;
    for (const auto& e : fs::directory_iterator(dir / "work"))
      if (e.path().filename().string().rfind(prefix, 0) == 0) n += e.file_size();
    return n;
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

// Both benchmarks share one fixture and request, so kmz is set again before each run; every
// iteration builds the whole package again.
void Run(benchmark::State& state, bool kmz, const char* prefix) {
  Fixture& f = TheFixture();
  if (!f.ok) state.SkipWithError("cannot write the fixture");
  f.request.kmz = kmz;
  for (auto _ : state)
    if (!MakePhotoTrackMap(f.request, {}).ok) state.SkipWithError("the package failed");
  state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
  // Taken once after the loop, from whatever package files with this prefix are then in the work
  // folder.
  state.counters["MB written"] = static_cast<double>(f.WorkBytes(prefix)) / 1e6;
}

void PhotoTrackPage(benchmark::State& state) {
  Run(state, false, "PTGM_");
}
void PhotoTrackKmz(benchmark::State& state) {
  Run(state, true, "PTGE_");
}

// MeasureProcessCPUTime reports the CPU time of every thread in the process, not only the
// benchmark's own thread.
BENCHMARK(PhotoTrackPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(PhotoTrackKmz)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
