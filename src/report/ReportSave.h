// Saving a report: the page and the files it names by bare file name, copied from the work folder
// into a new folder <chosen folder>/<stamp>. A second save never writes into an earlier set: the
// folder is then <stamp>_2, <stamp>_3, ...
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/ReportOptions.h"

// The files of the set, in copy order: page, map page, its data file and the data file's script
// twin (map checked), the pictures of the charts the page shows, the photo copies of a reused
// photo-track page.
std::vector<std::string> ReportSetNames(const ReportOptions& options, bool fromGeotagging,
                                        const std::string& photoPrefix);

// The icons the set's pages take from the program's own folder (an empty IconBaseUrl), which
// another computer does not have: the set gets copies of them in its folder "img", and its pages
// name those copies instead.
struct ReportSetIcons {
  std::string pageFolder;  // the icon folder as the pages name it (a file address ending in "/")
  std::string diskFolder;  // the same folder on this computer, ending in "/"
  // Each page of the set (by name) with the pictures it takes from that folder.
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;
  bool Empty() const { return pageFolder.empty() || pages.empty(); }
};
// For the report page and, with the map checked, its map page; nothing when the pages take their
// icons from a server (IconBaseUrl set).
ReportSetIcons ReportSetIconsOf(const ReportOptions& options);

struct ReportSaveResult {
  bool folderMade = false;
  std::string folder;                    // the folder made (absolute)
  std::vector<std::string> failed;       // names that could not be copied
  std::vector<std::string> failedIcons;  // icon files (paths) that are there but could not be copied
};

// chosenPath: the path picked in the save dialog; only its folder is used. Temporary files that
// an earlier, killed save left in that folder and in its report folders are removed first.
ReportSaveResult SaveReportSet(const std::string& chosenPath, const std::string& workDir, const std::string& stamp,
                               const std::vector<std::string>& names, const ReportSetIcons& icons = {});
