// A section of 1,000,000 points (the shared LOG fixture as one .tap file) to the zipped Point
// shapefile of all points and to the PolyLine shapefile, through the Transfer as the tool window
// runs it; and the .tap reading alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchLog.h"
#include "common/Settings.h"
#include "shapefile/TapTrackReader.h"
#include "shapefile/TrackShapefiles.h"

namespace {
namespace fs = std::filesystem;

// The LOG fixture holds this many 16-byte records, so the Section check below expects 1,000,000 ×
// 16 = 16,000,000 bytes.
constexpr int kPoints = 1000000;
// The same name is written by Section, read by ReadTap through g_strOutputDir and passed as
// sectionName, so every benchmark works on one file.
const char* const kTapName = "20240301_100000.tap";

// Built once through Data(). It writes the LOG fixture behind a kTrackFileHeaderSize-byte header
// that is zero except its 12-byte marker.
struct Section {
  BenchLog log{kPoints, "shapefile"};
  bool ok = false;
  Section() {
    if (!log.ok) return;
    std::ifstream in(log.log, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string header(kTrackFileHeaderSize, '\0');
    std::memcpy(header.data(), "ZarvelLogTEF", 12);
    std::ofstream out(log.dir / "out" / kTapName, std::ios::binary);
    out << header << bytes;
    // Valid only if the write went through and the LOG held exactly kPoints records.
    ok = out.good() && bytes.size() == static_cast<size_t>(kPoints) * 16;
  }
};

const Section& Data() {
  static const Section s;
  return s;
}

void ReadTap(benchmark::State& state) {
  const Section& s = Data();
  if (!s.ok) return state.SkipWithError("cannot write the section file");
  // Runs before the timed loop, so its cost stays out of the timing.
  s.log.Prepare();
  // Declared outside the loop, so every read fills the same vector.
  std::vector<TrackRow> rows;
  for (auto _ : state) {
    if (ReadTapTrackRows(g_strOutputDir + kTapName, kPoints, rows) != TAP_READ_OK) state.SkipWithError("read failed");
  }
  // An iteration-invariant rate is multiplied by the iterations and divided by the time: 3 reads
  // of 1,000,000 points in 1.5 s give 2,000,000 points/s.
  state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}

void Transfer(benchmark::State& state, int type) {
  const Section& s = Data();
  if (!s.ok) return state.SkipWithError("cannot write the section file");
  s.log.Prepare();
  ShapefileTransferRequest req;
  req.sectionName = kTapName;
  // The count goes in as text, the form the request carries it in.
  req.pointCountText = std::to_string(kPoints);
  req.shapeType = type;
  req.pointKind = SHP_POINTS_ALL;
  std::string archive;
  for (auto _ : state) {
    const ShapefileTransferOutcome o = TransferShapefile(req, nullptr);
    if (o.result != SHP_TRANSFER_OK) state.SkipWithError(o.message.c_str());
    // Only the last iteration's archive path is kept; it is used for the size counter.
    archive = o.archivePath;
  }
  state.counters["points/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
  std::error_code ec;
  // The error_code form does not throw when the archive is missing. Bytes are divided by 1e6, so
  // 12,500,000 bytes show as 12.5.
  state.counters["archive MB"] = static_cast<double>(fs::file_size(archive, ec)) / 1e6;
}

void PointAll(benchmark::State& state) {
  // PointAll passes shape type 1 and PolyLine passes 0 into the same Transfer path.
  Transfer(state, 1);
}
void PolyLine(benchmark::State& state) {
  Transfer(state, 0);
}
}  // namespace

// Real time is measured rather than CPU time, since the runs are mostly file reads and writes.
BENCHMARK(ReadTap)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PointAll)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(PolyLine)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
