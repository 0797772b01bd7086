// A LOG file of 100,000 and of 1,000,000 records converted to a Google Maps page (load, page, data
// files with their script twins, and zip) and to a Virtual Earth page. The LOG is the demo
// generator's long track, written once per size into a temporary folder; outputs are removed after
// each iteration, outside the timing. The deflate runs on worker threads, so the CPU figure is
// the whole process's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "BenchLog.h"
#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"

namespace {

namespace fs = std::filesystem;

// The page writers also need the map-script addresses.
void PrepareMapPage(const BenchLog& d) {
  d.Prepare();
  g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  g_strVirtualEarthScriptUrl = "http://127.0.0.1/mapcontrol/mapcontrol.ashx";
}

const BenchLog& Data(int points) {
  static std::map<int, std::unique_ptr<BenchLog>> logs;
  auto& slot = logs[points];
  if (!slot) slot = std::make_unique<BenchLog>(points, "mappage" + std::to_string(points));
  return *slot;
}

uintmax_t PageBytes(const BenchLog& d) {
  uintmax_t n = 0;
  for (const auto& e : fs::directory_iterator(d.dir / "out")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".html" || ext == ".htm") n += e.file_size();
  }
  return n;
}

void Convert(benchmark::State& state, int type) {
  const int points = static_cast<int>(state.range(0));
  const BenchLog& d = Data(points);
  if (!d.ok) return state.SkipWithError("cannot write the LOG file");
  uintmax_t bytes = 0, page = 0;
  for (auto _ : state) {
    PrepareMapPage(d);
    if (d.Convert(type) != CONV_OK) return state.SkipWithError("conversion failed");
    state.PauseTiming();
    bytes = d.OutputBytes();
    page = PageBytes(d);
    d.ClearOutputs();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * points);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["page_MB"] = static_cast<double>(page) / 1e6;
}

void BM_GoogleMapsPackage(benchmark::State& state) {
  Convert(state, FMT_GOOGLE_MAPS);
}
void BM_VirtualEarthPackage(benchmark::State& state) {
  Convert(state, FMT_VIRTUAL_EARTH);
}

BENCHMARK(BM_GoogleMapsPackage)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_VirtualEarthPackage)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
