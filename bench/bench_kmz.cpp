// A LOG of 1,000,000 records converted to Google Earth KMZ files (load, KML documents, archives),
// and the archive step alone on one of the documents. Files go to a temporary folder that is
// removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchLog.h"
#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "platform/ZipWriter.h"

namespace {
namespace fs = std::filesystem;

constexpr int kPoints = 1000000;

const BenchLog& Log() {
  static const BenchLog b(kPoints, "kmz");
  return b;
}

void Prepare(benchmark::State& state) {
  if (!Log().ok) state.SkipWithError("cannot write the LOG file");
  Log().Prepare();
}

void ConvertKmz(benchmark::State& state) {
  Prepare(state);
  for (auto _ : state) {
    g_nLogPoints = 0;  // all records of the file
    if (Log().Convert(FMT_GOOGLE_EARTH, static_cast<int>(state.range(0))) != CONV_OK)
      state.SkipWithError("conversion failed");
  }
  state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}

// The first entry of an archive, written out as a file.
bool ExtractFirstEntry(const fs::path& archive, const fs::path& to) {
  unzFile z = unzOpen64(archive.string().c_str());
  if (!z) return false;
  bool ok = unzGoToFirstFile(z) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK;
  FILE* out = ok ? std::fopen(to.string().c_str(), "wb") : nullptr;
  ok = ok && out;
  std::vector<char> buffer(1 << 20);
  while (ok) {
    const int n = unzReadCurrentFile(z, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
  }
  if (out && std::fclose(out) != 0) ok = false;
  unzCloseCurrentFile(z);
  unzClose(z);
  return ok;
}

// Deflating one section's KML (200,000 points) at level 8: the archive's share of the work.
void ZipOneSection(benchmark::State& state) {
  Prepare(state);
  const fs::path out = Log().dir / "out";
  fs::path kmz;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == ".kmz") kmz = e.path();
  const fs::path kml = Log().dir / "section.kml";
  if (kmz.empty() || !ExtractFirstEntry(kmz, kml)) {
    state.SkipWithError("run ConvertKmz first");
    return;
  }
  const double bytes = static_cast<double>(fs::file_size(kml));
  for (auto _ : state) {
    ZipWriter zip;
    bool ok = zip.Create((Log().dir / "section.kmz").string());
    ok = zip.AddFile(kml.string(), "section.kml") && ok;
    if (!zip.Close() || !ok) state.SkipWithError("zip failed");
  }
  state.counters["MB"] = bytes / 1e6;
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
}  // namespace

BENCHMARK(ConvertKmz)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(ZipOneSection)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
