// Loading a LOG file of a million records, and converting it to NMEA and to CSV (load and write).
// The LOG is the demo generator's long track, written once into a temporary folder; outputs go
// to the same folder and are removed after each iteration, outside the timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "BenchLog.h"
#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/LogLoader.h"
#include "convert/TrackRows.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPoints = 1000000;

const BenchLog& Data() {
  static const BenchLog data(kPoints, "nmea-csv");
  return data;
}

void BM_LoadLog(benchmark::State& state) {
  const BenchLog& d = Data();
  if (!d.ok) return state.SkipWithError("cannot write the LOG file");
  for (auto _ : state) {
    d.Prepare();
    const LoadedTrack loaded = LoadTrack(d.Request(FMT_CSV), false);
    if (loaded.result != CONV_OK) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded.rows.rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void Convert(benchmark::State& state, int type) {
  const BenchLog& d = Data();
  if (!d.ok) return state.SkipWithError("cannot write the LOG file");
  uintmax_t bytes = 0;
  for (auto _ : state) {
    d.Prepare();
    if (d.Convert(type) != CONV_OK) return state.SkipWithError("conversion failed");
    state.PauseTiming();
    bytes = d.OutputBytes();
    d.ClearOutputs();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ConvertNmea(benchmark::State& state) {
  Convert(state, FMT_NMEA);
}
void BM_ConvertCsv(benchmark::State& state) {
  Convert(state, FMT_CSV);
}

BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertNmea)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
