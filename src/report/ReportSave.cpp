#include "report/ReportSave.h"

#include <filesystem>
#include <system_error>

#include "common/Format.h"
#include "mapwriter/DataTwin.h"
#include "platform/FileCopy.h"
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
    for (int k = 0; k < o.photoCount; ++k) names.push_back(Format("%s%d.jpg", photoPrefix.c_str(), k));
  return names;
}

namespace {

// A folder under parent that did not exist before: stamp, then stamp_2, stamp_3, ...
bool MakeFreshFolder(const fs::path& parent, const std::string& stamp, fs::path& made) {
  for (int n = 1; n <= 10000; ++n) {
    const fs::path candidate = parent / (n == 1 ? stamp : stamp + "_" + std::to_string(n));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      made = candidate;
      return true;
    }
    if (ec) return false;  // not merely there already
  }
  return false;
}

}  // namespace

ReportSaveResult SaveReportSet(const std::string& chosenPath, const std::string& workDir, const std::string& stamp,
                               const std::vector<std::string>& names) {
  ReportSaveResult result;
  fs::path parent = fs::path(chosenPath).parent_path();
  if (parent.empty() || stamp.empty()) return result;
  fs::path folder;
  if (!MakeFreshFolder(parent, stamp, folder)) {
    result.folder = (parent / stamp).string();
    return result;
  }
  result.folderMade = true;
  result.folder = folder.string();
  for (const std::string& name : names) {
    if (CopyFileWhole((fs::path(workDir) / name).string(), (folder / name).string()) != FileCopyResult::Ok)
      result.failed.push_back(name);
  }
  return result;
}
