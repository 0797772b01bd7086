// Shared by the fuzz targets: most parsers read device files by path, so each target writes the
// input into a private device folder (<tmp>/KRV505) and points the start folder at it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/Settings.h"

namespace fuzz {

namespace fs = std::filesystem;

// A folder of its own, removed with what it holds when the object goes.
class OwnFolder {
 public:
  OwnFolder() {
    std::string templ = (fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/krv_fuzz_XXXXXX");
    if (!mkdtemp(templ.data())) std::abort();
    m_path = templ;
  }
  ~OwnFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

// The private folder of this process, made once (shared memory when there is some: fast). It
// goes when the process exits: libFuzzer ends a run through exit(), which destroys it. A finding
// (crash, timeout, leak) stops the process at once and leaves it, beside the finding.
inline const fs::path& Root() {
  static const OwnFolder root;
  return root.Path();
}

inline fs::path Device() {
  return Root() / "KRV505";
}
inline fs::path Output() {
  return Root() / "out";
}

// Globals back to their defaults, the start and output folders set to this process's folders,
// both emptied, and a fixed zone (so the machine's zone never enters).
inline void FreshDevice() {
  ResetGlobals();
  std::error_code ec;
  fs::remove_all(Device(), ec);
  fs::remove_all(Output(), ec);
  fs::create_directories(Device() / "SYS");
  fs::create_directories(Output());
  g_szStartDir = Root().string();
  g_bDeviceDriveValid = true;
  g_strOutputDir = Output().string() + "/";
  g_strListDir = g_strWorkDir = g_strOutputDir;
  g_bZoneChosen = true;
  g_strZoneText = "+8";
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Takes up to n bytes off the front of `rest`.
inline std::string_view Take(std::string_view& rest, size_t n) {
  const std::string_view part = rest.substr(0, n);
  rest.remove_prefix(part.size());
  return part;
}

}  // namespace fuzz
