// What the flushes to the disk before a file takes its name cost, where a file needs none and
// where each needs one: the geotagging window's section split of a LOG of 200 sections (.tef
// files made again at every scan), a conversion into 200 small outputs (a PLT file a section) and
// a map page package of a 4,000,000-point LOG. Files go to a folder under TMPDIR, so a run picks
// a disk or tmpfs; outputs are removed after each iteration, outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "demo/DemoTracks.h"
#include "sections/TrackSection.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSections = 200;

// A LOG of `sections` sections of `perSection` points each (one section when 1), and an empty
// folder beside it for what is made from it.
struct FlushLog {
  FlushLog(int sections, int perSection, const std::string& tag) {
    dir = fs::temp_directory_path() / ("krv-bench-flushes-" + tag + "-" + std::to_string(getpid()));
    fs::create_directories(dir / "out");
    DemoTrackSpec spec = DemoTrackSet(0).front();
    spec.points = sections * perSection;
    spec.sectionEvery = sections > 1 ? perSection : 0;
    spec.pushEvery = 0;
    log = (dir / "flush.TES").string();
    points = spec.points;
    ok = WriteLogFile(log, MakeDemoTrack(spec));
  }
  ~FlushLog() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Prepare() const {
    g_strOutputDir = (dir / "out").string() + "/";
    g_strWorkDir = g_strOutputDir;
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_nLogPoints = points;
    g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  }
  int Convert(int type) const {
    RefreshZoneOffset();
    return ConvertLog(ConvertRequestFromSettings(type, log, 0)).result;
  }
  size_t Clear() const {
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "out")) files += fs::remove(e.path()) ? 1 : 0;
    return files;
  }
  fs::path dir;
  std::string log;
  int points = 0;
  bool ok = false;
};

const FlushLog& Sections() {
  static const std::unique_ptr<FlushLog> log = std::make_unique<FlushLog>(kSections, 100, "sections");
  return *log;
}

void SectionScan(benchmark::State& state) {
  const FlushLog& d = Sections();
  if (!d.ok) return state.SkipWithError("cannot write the LOG file");
  size_t files = 0;
  for (auto _ : state) {
    d.Prepare();
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(d.log, d.dir / "out", SectionSplitOptions{}, names);
    if (split.result != SPLIT_OK) return state.SkipWithError("split failed");
    state.PauseTiming();
    files = d.Clear();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(SectionScan)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void SmallOutputs(benchmark::State& state) {
  const FlushLog& d = Sections();
  if (!d.ok) return state.SkipWithError("cannot write the LOG file");
  size_t files = 0;
  for (auto _ : state) {
    d.Prepare();
    if (d.Convert(FMT_OZI_PLT) != CONV_OK) return state.SkipWithError("conversion failed");
    state.PauseTiming();
    files = d.Clear();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(SmallOutputs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void MapPage(benchmark::State& state) {
  static const std::unique_ptr<FlushLog> d = std::make_unique<FlushLog>(1, static_cast<int>(state.range(0)), "mappage");
  if (!d->ok) return state.SkipWithError("cannot write the LOG file");
  size_t files = 0;
  for (auto _ : state) {
    d->Prepare();
    if (d->Convert(FMT_GOOGLE_MAPS) != CONV_OK) return state.SkipWithError("conversion failed");
    state.PauseTiming();
    files = d->Clear();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(MapPage)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
