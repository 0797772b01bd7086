// Deflate throughput of the ZIP writer with 1, 2 and all cores: one section's KML of the long track
// (200,000 points) streamed into an archive entry at level 8, so a 2-core machine's figure is known.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/Format.h"
#include "platform/ParallelDeflate.h"
#include "platform/ZipWriter.h"

namespace {
namespace fs = std::filesystem;

// Coordinate lines and placemarks as the KMZ writer writes them, about 60 MB.
const std::string& KmlText() {
  static const std::string text = [] {
    std::string t;
    for (long long i = 0; i < 200000; ++i) {
      const double lon = 121.5 + static_cast<double>(i % 90000) * 1.3e-6;
      const double lat = 25.0 + static_cast<double>(i % 70000) * 1.1e-6;
      t += "\t\t\t\t\t\t";
      AppendFixed(t, lon, 7);
      t += ',';
      AppendFixed(t, lat, 7);
      t += ',';
      AppendInt(t, 20 + i % 300);
      t += "\r\n\t\t<Placemark>\r\n\t\t\t<name>Point ";
      AppendInt(t, i + 1);
      t += ". 2026-12-16T08:";
      AppendInt(t, i / 60 % 60, 2);
      t += ':';
      AppendInt(t, i % 60, 2);
      t += "Z+8 Speed=43 Km/h</name>\r\n\t\t\t<visibility>0</visibility>\r\n\t\t\t<description><![CDATA[<br>Lat.=";
      AppendFixed(t, lat, 7);
      t += "&deg;</br><br>Long.=";
      AppendFixed(t, lon, 7);
      t += "&deg;</br>]]></description>\r\n\t\t\t<styleUrl>#StyleMap_TrackPoint</styleUrl>\r\n\t\t</Placemark>\r\n";
    }
    return t;
  }();
  return text;
}

void DeflateKml(benchmark::State& state) {
  const unsigned threads = static_cast<unsigned>(state.range(0));
  const std::string& text = KmlText();
  const fs::path archive = fs::temp_directory_path() / ("krv-bench-deflate-" + std::to_string(getpid()) + ".kmz");
  for (auto _ : state) {
    ZipWriter zip(threads);
    bool ok = zip.Create(archive.string()) && zip.BeginEntry("doc.kml");
    for (size_t at = 0; ok && at < text.size(); at += 1 << 16)
      ok = zip.WriteEntry(text.data() + at, std::min<size_t>(1 << 16, text.size() - at));
    ok = zip.EndEntry() && ok;
    if (!zip.Close() || !ok) state.SkipWithError("zip failed");
  }
  std::error_code ec;
  state.counters["ratio%"] = 100.0 * static_cast<double>(fs::file_size(archive, ec)) / static_cast<double>(text.size());
  fs::remove(archive, ec);
  state.counters["threads"] = threads == 0 ? ParallelDeflater::DefaultThreads() : threads;
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(text.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
}  // namespace

// 0: one worker per core.
BENCHMARK(DeflateKml)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
