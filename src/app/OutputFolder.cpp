/*
 * Builds the path of the program's own output folder inside the documents folder and creates it,
 * falling back to the documents folder itself when creation fails. It also moves the files of
 * earlier runs out of that folder into the trash, and copies a driver information file into it
 * once. The sweep only looks at the folder's direct entries. It picks out regular files whose
 * names end in one of the listed extensions, compared without regard to ASCII case.
 */
#include "app/OutputFolder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/Settings.h"
#include "platform/FileCopy.h"
#include "platform/FileLookup.h"
#include "platform/PathWalk.h"
#include "platform/Trash.h"

namespace fs = std::filesystem;

namespace {
// The Windows search also matched ".html" by "*.htm" (short names); the pages are outputs too.
// The map pages' data files go with their script twins (".xml.js").
constexpr const char* kSweptExtensions[] = {".zip", ".kmz", ".htm", ".html", ".gpx",  ".plt",   ".txt",
                                            ".tk2", ".xml", ".tef", ".jpg",  ".jpeg", ".bmp",   ".nmea",
                                            ".csv", ".log", ".kml", ".tap",  ".tes",  ".xml.js"};
}  // namespace

std::string OwnOutputFolder(const std::string& docs) {
  if (docs.empty()) return {};
  std::string folder = docs;
  // Both "/d" and "/d/" give "/d/" followed by the folder name and "/", so the result never holds
  // a doubled slash.
  if (folder.back() != '/') folder += '/';
  return folder + g_strOutputDirName + "/";
}

std::string PrepareOutputFolder(const std::string& docs) {
  const std::string own = OwnOutputFolder(docs);
  if (MakeFoldersChecked(own)) return own;
  std::string fallback = docs;
  // The result still ends in "/"; on this path an empty docs gives "/".
  if (fallback.empty() || fallback.back() != '/') fallback += '/';
  return fallback;
}

bool IsSweptOutputName(const std::string& name) {
  const std::string_view n(name);
  for (const char* ext : kSweptExtensions) {
    const std::string_view e(ext);
    // This is a suffix test, and the length check keeps substr in range. "Track.KMZ" matches
    // ".kmz", and "page.xml.js" matches ".xml.js".
    if (n.size() >= e.size() && EqualsIgnoreAsciiCase(n.substr(n.size() - e.size()), e)) return true;
  }
  return false;
}

int SweepOutputFiles(const std::string& folder, const std::string& trashFolder) {
  int moved = 0;
  std::error_code ec;
  std::vector<fs::path> doomed;
  // Any iteration error ends the loop quietly, so a folder that cannot be opened sweeps nothing
  // and returns 0.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // symlink_status: a link is no file of ours, whatever it points at.
    if (it->symlink_status(typeEc).type() == fs::file_type::regular &&
        IsSweptOutputName(it->path().filename().string()))
      doomed.push_back(it->path());
  }
  // Files are gathered first and moved afterwards, so the directory is not changed while it is
  // being iterated. Only files the trash call reports as trashed are counted.
  for (const fs::path& p : doomed)
    if (MoveToTrash(p.string(), trashFolder) == TrashResult::Trashed) ++moved;
  return moved;
}

void CopyDriverInfo(const std::string& startDir, const std::string& outputDir) {
  std::error_code ec;
  const fs::path target = fs::path(outputDir) / "USB_DRV.inf";
  // symlink_status makes a link at the target, even a dangling one, count as present.
  if (fs::exists(fs::symlink_status(target, ec))) return;
  const std::string name = FindNameInDir(startDir, "USB_DRV.inf");
  if (name.empty()) return;
  (void)CopyFileWhole((fs::path(startDir) / name).string(), target.string());
}
