// A LOG of 1,000,000 records converted to GPX, UTM, TWD67, OziExplorer PLT and PaPaGO (load and
// write), with the load alone for comparison. Files go to a temporary folder that is removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchLog.h"
#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "convert/LogLoader.h"
#include "convert/TrackRows.h"

namespace {
namespace fs = std::filesystem;

constexpr int kPoints = 1000000;

const BenchLog& Log() {
  static const BenchLog b(kPoints, "formats");
  return b;
}

void Prepare(benchmark::State& state) {
  if (!Log().ok) state.SkipWithError("cannot write the LOG file");
  Log().Prepare();
}

void Convert(benchmark::State& state, int type) {
  Prepare(state);
  for (auto _ : state) {
    g_nLogPoints = 0;  // all records of the file
    if (Log().Convert(type) != CONV_OK) state.SkipWithError("conversion failed");
  }
  state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}

void LoadOnly(benchmark::State& state) {
  Prepare(state);
  for (auto _ : state) {
    g_nLogPoints = 0;
    if (LoadTrack(Log().Request(FMT_UTM), false).result != CONV_OK) state.SkipWithError("load failed");
  }
  state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}
}  // namespace

BENCHMARK(LoadOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Convert, Gpx, FMT_GPX)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Convert, Utm, FMT_UTM)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Convert, Twd67, FMT_TWD67)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Convert, OziPlt, FMT_OZI_PLT)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(Convert, Papago, FMT_PAPAGO)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
