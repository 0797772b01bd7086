/*
 * Gathers the facts of the running process (current folder, executable's folder, user name,
 * /proc/self/mounts) into a DeviceSearchInput for FindStartFolder. FindStartFolder tries places in
 * a fixed order and stops at the first whose probe finds the device folder. ParseMountTable splits
 * and unescapes the mount lines, and mount points under the user's media folders rank before other
 * media or removable mounts. When nothing is found, the result keeps the current folder and a line
 * listing where the search looked.
 */
#include "platform/DeviceSearch.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/FileLookup.h"

namespace fs = std::filesystem;

namespace {

// Mount tables write blanks, tabs, line feeds and backslashes in paths as \ooo.
std::string DecodeOctalEscapes(std::string_view field) {
  const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // Example: \040 gives (0<<6)|(4<<3)|0 = 32, a blank; a backslash without three octal digits
    // after it is kept as it is.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
        isOctal(field[i + 3])) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // Strictly longer: a mount point equal to the prefix, such as /media/ itself, is no match.
  return s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Strips every trailing slash but keeps a lone "/", so "/media/x//" becomes "/media/x".
std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
  std::vector<MountEntry> entries;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    std::string_view fields[3];
    int n = 0;
    // Only the first three blank- or tab-separated fields are taken (source, mount point, type);
    // the rest of the line is ignored.
    while (n < 3) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const size_t end = line.find_first_of(" \t");
      fields[n++] = line.substr(0, end);
      line = end == std::string_view::npos ? std::string_view() : line.substr(end);
    }
    // Blank lines and lines of fewer than three fields are skipped; with three fields the first is
    // nonempty, so front() has a character to read.
    if (n < 3 || fields[0].front() == '#') continue;
    entries.push_back({DecodeOctalEscapes(fields[0]), DecodeOctalEscapes(fields[1]), std::string(fields[2])});
  }
  return entries;
}

DeviceSearchResult FindStartFolder(const DeviceSearchInput& in) {
  DeviceSearchResult result;
  const std::string looking = "Looked for " + in.deviceFolderName + " in: ";
  if (!in.commandLineFolder.empty()) {
    // The user's own choice wins, whatever it holds; the start-up then says what is missing.
    result.startFolder = WithoutTrailingSlash(in.commandLineFolder);
    // found may be false here; lookedIn then names only this folder.
    result.found = in.holdsDevice(result.startFolder);
    result.lookedIn = looking + result.startFolder;
    return result;
  }
  // This stays the answer when nothing below holds the device.
  result.startFolder = WithoutTrailingSlash(in.currentFolder);
  // The current folder is tried before the program's folder; a success here leaves lookedIn empty.
  for (const std::string& folder : {in.currentFolder, in.programFolder}) {
    if (!folder.empty() && in.holdsDevice(WithoutTrailingSlash(folder))) {
      result.startFolder = WithoutTrailingSlash(folder);
      result.found = true;
      return result;
    }
  }

  // Mounted volumes: the user's own mount folders first, then other removable ones, each group
  // in name order so the same mounts always give the same answer.
  const std::string userMedia = "/media/" + in.userName + "/";
  const std::string userRunMedia = "/run/media/" + in.userName + "/";
  std::vector<std::pair<int, std::string>> candidates;
  for (const MountEntry& m : in.mounts) {
    int group = -1;
    // The user group needs a name; without one every media mount lands in group 1.
    if (!in.userName.empty() && (StartsWith(m.mountPoint, userMedia) || StartsWith(m.mountPoint, userRunMedia)))
      group = 0;
    else if (StartsWith(m.mountPoint, "/media/") || StartsWith(m.mountPoint, "/run/media/"))
      group = 1;
    else if (StartsWith(m.source, "/dev/") && in.isRemovable && in.isRemovable(m.source))
      group = 1;
    // A /dev/ source outside the media folders counts only when isRemovable is set and says so;
    // other mounts are never probed.
    if (group >= 0) candidates.emplace_back(group, WithoutTrailingSlash(m.mountPoint));
  }
  // Pairs sort by group, then path, so (0,/media/u/Z) comes before (1,/media/A); unique then drops
  // a mount point listed twice in one group.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (const auto& [group, folder] : candidates) {
    if (in.holdsDevice(folder)) {
      result.startFolder = folder;
      result.found = true;
      return result;
    }
  }

  std::string places;
  for (const std::string& folder : {in.currentFolder, in.programFolder}) {
    if (folder.empty()) continue;
    places += WithoutTrailingSlash(folder);
    places += ", ";
  }
  // The user's folders appear as patterns, since every mount under them was probed.
  if (!in.userName.empty()) places += userMedia + "*, " + userRunMedia + "*, ";
  places += "the other removable drives";
  result.lookedIn = looking + places;
  return result;
}

bool FolderHoldsDevice(const std::string& folder, const std::string& deviceFolderName) {
  const std::string name = FindNameInDir(folder, deviceFolderName);
  if (name.empty()) return false;
  // stat follows links, so a link to a directory counts while a file of that name does not.
  struct stat st {};
  return ::stat((fs::path(folder) / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// /sys/class/block/<name>/removable, or that of the disk a partition belongs to.
bool SysfsRemovable(const std::string& source) {
  std::error_code ec;
  // canonical resolves links such as those under /dev/disk to the real node, whose name is looked
  // up under /sys/class/block.
  const fs::path device = fs::canonical(source, ec);
  if (ec) return false;
  const fs::path block = fs::canonical(fs::path("/sys/class/block") / device.filename(), ec);
  if (ec) return false;
  // The device's own folder is read first, then its parent, which for a partition is its disk; the
  // first file that yields a character decides, and only '1' means removable.
  for (const fs::path& dir : {block, block.parent_path()}) {
    std::ifstream f(dir / "removable");
    char c = 0;
    if (f.get(c)) return c == '1';
  }
  return false;
}

std::string UserName() {
  // The password database comes first and USER second; with neither the name is empty, which turns
  // off the user's media group.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

}  // namespace

DeviceSearchResult FindStartFolderHere(const std::string& commandLineFolder, const std::string& deviceFolderName) {
  DeviceSearchInput in;
  in.deviceFolderName = deviceFolderName;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  // An unreadable current folder is left empty, which FindStartFolder skips.
  in.currentFolder = ec ? std::string() : cwd.string();
  if (!commandLineFolder.empty())
    in.commandLineFolder = fs::absolute(fs::path(commandLineFolder), ec).lexically_normal().string();
  // /proc/self/exe links to the running executable; on failure the program folder stays empty.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) in.programFolder = exe.parent_path().string();
  in.userName = UserName();
  std::ifstream table("/proc/self/mounts");
  std::stringstream text;
  text << table.rdbuf();
  in.mounts = ParseMountTable(text.str());
  // deviceFolderName is captured by reference; the lambda is used only inside the FindStartFolder
  // call below, while that string still exists.
  in.holdsDevice = [&](const std::string& folder) { return FolderHoldsDevice(folder, deviceFolderName); };
  in.isRemovable = SysfsRemovable;
  return FindStartFolder(in);
}
