#include "report/ReportSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/Settings.h"
#include "mapwriter/DataTwin.h"
#include "mapwriter/PageFiles.h"
#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "platform/PathWalk.h"
#include "report/ReportHtml.h"

namespace fs = std::filesystem;

std::vector<std::string> ReportSetNames(const ReportOptions& o, bool fromGeotagging, const std::string& photoPrefix) {
  std::vector<std::string> names;
  if (!o.reportPageName.empty()) names.push_back(o.reportPageName);
  if (o.items[kReportMapItem].checked) {
    if (!o.mapPageName.empty()) names.push_back(o.mapPageName);
    if (!o.mapDataName.empty()) {
      names.push_back(o.mapDataName);
      names.push_back(DataTwinName(o.mapDataName));  // the map page reads it when opened from disk
    }
  }
  for (int k : ReportSlideshowCharts(o)) names.push_back(o.chartImageNames[k]);
  if (fromGeotagging)
    for (int k = 0; k < o.photoCount; ++k) names.push_back(PhotoCopyName(photoPrefix, k));
  return names;
}

ReportSetIcons ReportSetIconsOf(const ReportOptions& o) {
  ReportSetIcons icons;
  if (!g_strIconBaseUrl.empty()) return icons;  // a server: the set works anywhere as it is
  const std::string programDir = ProgramDir();
  if (programDir.empty()) return icons;
  icons.pageFolder = EffectiveIconBase(g_strIconBaseUrl, programDir) + "/img/";
  icons.diskFolder = ProgramIconDir(programDir) + "/img/";
  if (!o.reportPageName.empty()) icons.pages.emplace_back(o.reportPageName, ReportPageIconNames());
  // The map page is a photo-track page, written for the report or reused from the geotagging.
  if (o.items[kReportMapItem].checked && !o.mapPageName.empty())
    icons.pages.emplace_back(o.mapPageName, PhotoTrackPageIconNames());
  return icons;
}

namespace {

constexpr const char* kSetIconFolder = "img";

// A folder under parent that did not exist before: stamp, then stamp_2, stamp_3, ...
bool MakeFreshFolder(const fs::path& parent, const std::string& stamp, fs::path& made) {
  const WalkedPath walked = WalkPath(parent.string(), LastName::Follow);
  if (walked.refusal != WalkRefusal::None) return false;  // another user's link on the way
  for (int n = 1; n <= 10000; ++n) {
    const fs::path candidate = fs::path(walked.path) / (n == 1 ? stamp : stamp + "_" + std::to_string(n));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      made = candidate;
      return true;
    }
    if (ec) return false;  // not merely there already
  }
  return false;
}

// "2013-03-25T10-20-30", or with "_2", "_3", ... after it: a folder a save made.
bool IsReportSetFolderName(std::string_view name) {
  constexpr std::string_view kForm = "dddd-dd-ddTdd-dd-dd";
  if (name.size() < kForm.size()) return false;
  for (size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kForm[i] == 'd' ? !digit : name[i] != kForm[i]) return false;
  }
  name.remove_prefix(kForm.size());
  if (name.empty()) return true;
  if (name.size() < 2 || name[0] != '_') return false;
  for (char c : name.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// What a save that was killed left: its temporary files in the chosen folder and in the report
// folders there. Those of this process are left alone (a writer of it may be at work there).
void RemoveLeftoversOfEarlierSaves(const fs::path& parent) {
  RemoveStaleTempFiles(parent.string());
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (it->symlink_status(typeEc).type() != fs::file_type::directory ||
        !IsReportSetFolderName(it->path().filename().string()))
      continue;
    RemoveStaleTempFiles(it->path().string());
    const fs::path icons = it->path() / kSetIconFolder;
    if (fs::symlink_status(icons, typeEc).type() == fs::file_type::directory) RemoveStaleTempFiles(icons.string());
  }
}

// Copies a page as a whole new file with every `from` text replaced by `to`. The number of
// replacements, or -1 when the page could not be read or the copy not written.
long CopyPageReplacing(const std::string& source, const std::string& target, std::string_view from,
                       std::string_view to) {
  const int in = OpenRegularForReading(source);
  if (in < 0) return -1;
  AtomicFile out;
  if (!out.Open(target)) {
    ::close(in);
    return -1;
  }
  std::vector<char> buffer(1 << 20);
  std::string pending, done;
  long count = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    pending.append(buffer.data(), static_cast<size_t>(n));
    done.clear();
    size_t pos = 0;
    for (size_t hit; (hit = pending.find(from, pos)) != std::string::npos; pos = hit + from.size(), ++count) {
      done.append(pending, pos, hit - pos);
      done += to;
    }
    // A match may begin in the last bytes and end in the next read.
    const size_t keep = std::min(pending.size() - pos, from.size() - 1);
    done.append(pending, pos, pending.size() - pos - keep);
    pending.erase(0, pending.size() - keep);
    if (!out.Write(done.data(), done.size())) {
      ok = false;
      break;
    }
  }
  ::close(in);
  ok = ok && out.Write(pending.data(), pending.size()) && out.Commit();
  if (!ok) out.Abort();
  return ok ? count : -1;
}

}  // namespace

ReportSaveResult SaveReportSet(const std::string& chosenPath, const std::string& workDir, const std::string& stamp,
                               const std::vector<std::string>& names, const ReportSetIcons& icons) {
  ReportSaveResult result;
  fs::path parent = fs::path(chosenPath).parent_path();
  if (parent.empty() || stamp.empty()) return result;
  RemoveLeftoversOfEarlierSaves(parent);
  fs::path folder;
  if (!MakeFreshFolder(parent, stamp, folder)) {
    result.folder = (parent / stamp).string();
    return result;
  }
  result.folderMade = true;
  result.folder = folder.string();
  const std::string setIcons = std::string(kSetIconFolder) + "/";
  std::vector<std::string> iconNames;  // the pictures the copied pages name, once each
  for (const std::string& name : names) {
    const std::string from = (fs::path(workDir) / name).string(), to = (folder / name).string();
    const std::vector<std::string>* pageIcons = nullptr;
    if (!icons.Empty())
      for (const auto& [page, pictures] : icons.pages)
        if (page == name) pageIcons = &pictures;
    if (!pageIcons) {
      if (CopyFileWhole(from, to) != FileCopyResult::Ok) result.failed.push_back(name);
      continue;
    }
    const long replaced = CopyPageReplacing(from, to, icons.pageFolder, setIcons);
    if (replaced < 0) result.failed.push_back(name);
    if (replaced <= 0) continue;
    for (const std::string& picture : *pageIcons)
      if (std::find(iconNames.begin(), iconNames.end(), picture) == iconNames.end()) iconNames.push_back(picture);
  }
  // A picture the program's folder lacks was missing on this computer too; it is not a failure.
  std::error_code ec;
  bool folderReady = false;
  for (const std::string& picture : iconNames) {
    const std::string from = icons.diskFolder + picture;
    if (!fs::is_regular_file(from, ec)) continue;
    if (!folderReady) folderReady = MakeFoldersChecked((folder / kSetIconFolder).string());
    if (!folderReady || CopyFileWhole(from, (folder / kSetIconFolder / picture).string()) != FileCopyResult::Ok)
      result.failedIcons.push_back(from);
  }
  return result;
}
