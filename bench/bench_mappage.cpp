// A LOG file of 100,000 records converted to a Google Maps page (load, page with its inline copies,
// data files and zip) and to a Virtual Earth page. The LOG is the demo generator's long track,
// written once into a temporary folder; outputs are removed after each iteration, outside the
// timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "BenchLog.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPoints = 100000;

// The page writers also need the map-script addresses.
void PrepareMapPage(const BenchLog& d) {
  d.Prepare();
  g_strGoogleMapsScriptUrl = "https://maps.googleapis.com/maps/api/js";
  g_strVirtualEarthScriptUrl = "http://127.0.0.1/mapcontrol/mapcontrol.ashx";
}

const BenchLog& Data() {
  static const BenchLog data(kPoints, "mappage");
  return data;
}

void Convert(benchmark::State& state, int type) {
  const BenchLog& d = Data();
  if (!d.ok) return state.SkipWithError("cannot write the LOG file");
  uintmax_t bytes = 0;
  for (auto _ : state) {
    PrepareMapPage(d);
    if (ConvertTrack(type, d.log, 0) != CONV_OK) return state.SkipWithError("conversion failed");
    state.PauseTiming();
    bytes = d.OutputBytes();
    d.ClearOutputs();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_GoogleMapsPackage(benchmark::State& state) {
  Convert(state, FMT_GOOGLE_MAPS);
}
void BM_VirtualEarthPackage(benchmark::State& state) {
  Convert(state, FMT_VIRTUAL_EARTH);
}

BENCHMARK(BM_GoogleMapsPackage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VirtualEarthPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
