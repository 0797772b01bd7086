/*
 * Finds an entry of a folder by name, tolerant of ASCII case: the exact entry first, else the
 * case-insensitive match that is smallest in byte order. ResolveDevicePath applies this lookup
 * part by part under a base path.
 */
#include "platform/FileLookup.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string FindNameInDir(const std::string& dir, std::string_view name) {
  // A name that is empty, a dot entry or one holding a slash is never looked up and gives "".
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return {};
  std::error_code ec;
  const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
  const fs::path exact = folder / std::string(name);
  // symlink_status: a name that exists is found even when it is a dangling link.
  if (fs::exists(fs::symlink_status(exact, ec))) return std::string(name);
  std::string best;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualsIgnoreAsciiCase(entry, name) && (best.empty() || entry < best)) best = std::move(entry);
  }
  return best;
}

std::string ResolveDevicePath(const std::string& base, std::initializer_list<std::string_view> parts) {
  fs::path path(base);
  bool found = true;
  for (std::string_view part : parts) {
    std::string name;
    if (found) {
      name = FindNameInDir(path.string(), part);
      if (name.empty()) found = false;
    }
    // Example: parts {"DCIM","A"} under a folder holding "dcim" but no "a" give base/dcim/A. Once
    // a part is missing, no later part is looked up.
    path /= found ? name : std::string(part);
  }
  return path.string();
}
