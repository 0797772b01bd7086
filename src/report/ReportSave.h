// Saving a report: the page and the files it names by bare file name, copied from the work folder
// into a new folder <chosen folder>/<stamp>. A second save never writes into an earlier set: the
// folder is then <stamp>_2, <stamp>_3, ...
#pragma once

#include <string>
#include <vector>

#include "report/ReportOptions.h"

// The files of the set, in copy order: page, map page, its data file and the data file's script
// twin (map checked), the pictures of the charts the page shows, the photo copies of a reused
// photo-track page.
std::vector<std::string> ReportSetNames(const ReportOptions& options, bool fromGeotagging,
                                        const std::string& photoPrefix);

struct ReportSaveResult {
  bool folderMade = false;
  std::string folder;               // the folder made (absolute)
  std::vector<std::string> failed;  // names that could not be copied
};

// chosenPath: the path picked in the save dialog; only its folder is used.
ReportSaveResult SaveReportSet(const std::string& chosenPath, const std::string& workDir, const std::string& stamp,
                               const std::vector<std::string>& names);
