// The application object's single-instance lock for the benchmark programs that link the windows:
// in a temporary folder of the run's own, so that a KRV_Tool the user runs meanwhile is not refused.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/KrvToolApp.h"

namespace {

// Made before the lock, so removed after the lock is let go. A folder that could not be made
// leaves the template's name: no lock at all, rather than the user's.
struct LockFolder {
  LockFolder() {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/krv_bench_XXXXXX";
    made = ::mkdtemp(path.data()) != nullptr;
  }
  ~LockFolder() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(path, ec);
  }
  std::string path;
  bool made = false;
};

LockFolder& Folder() {
  static LockFolder folder;
  return folder;
}

}  // namespace

CSingleInstanceMutex g_instanceMutex(kInstanceMutexName, Folder().path);
