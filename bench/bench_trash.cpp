// The clean-up of a killed retire on a desktop trash that holds 100,000 entries and no note of the
// program: what every start and every retire of a file set pays before it moves anything.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Trash.h"

namespace {
namespace fs = std::filesystem;

constexpr int kEntries = 100000;

struct FullTrash {
  fs::path dir;
  bool ok = true;
  FullTrash() {
    dir = fs::temp_directory_path() / ("krv-bench-trash-" + std::to_string(getpid()));
    fs::create_directories(dir / "Trash" / "files");
    fs::create_directories(dir / "Trash" / "info");
    for (int i = 0; i < kEntries && ok; ++i) {
      const std::string name = "GM_" + std::to_string(i) + ".html";
      for (const fs::path& p : {dir / "Trash" / "files" / name, dir / "Trash" / "info" / (name + ".trashinfo")}) {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ok = fd >= 0 && ::close(fd) == 0 && ok;
      }
    }
  }
  ~FullTrash() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_TrashLeftoversOfAFullTrash(benchmark::State& state) {
  static const FullTrash trash;
  if (!trash.ok) {
    state.SkipWithError("cannot fill the trash");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RemoveOwnTrashLeftovers((trash.dir / "Trash").string()));
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_TrashLeftoversOfAFullTrash)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
