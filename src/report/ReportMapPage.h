// The report's track map: a photo-track page the geotagging window already wrote for the same
// section (PTGM_<stamp>.html, photos and all) is reused as it is; otherwise REPGM_<stamp>.html, its
// data file REPGM_<stamp>.xml and the data file's script twin are written into the work folder as
// one set (platform/StagedFiles.h).
#pragma once

#include <string>

#include "mapwriter/PhotoTrackPage.h"
#include "mapwriter/TrackPage.h"
#include "report/ReportOptions.h"
#include "report/ReportTrack.h"

enum class ReportMapResult {
  Written,
  Reused,
  DataFailed,  // the data file or its twin could not be written: the earlier set stays as it was
  PageFailed,  // the page could not be written (the same), or a rename of the set failed
  NoPoints,
};

// What writing the map page reads besides the track, as a value: the window builds it on its own
// thread, so the page may be written on a worker.
struct ReportMapRequest {
  std::string workDir;      // ends in "/"
  std::string zoneSuffix;   // "+08:00", after the data file's times
  PageAddresses addresses;  // map script and icon folder
  PhotoTrackPageLook look;  // units and labels
};
// From the settings and the zone in force: for the user-interface thread.
ReportMapRequest ReportMapRequestFromSettings();

// Where the page's set went.
struct ReportMapFiles {
  std::string pagePath;           // "" when none was chosen
  std::string dataPath;           // the report's own data file; "" when a photo-track page is reused
  std::string photoPrefix;        // the reused page's photo copies; "" otherwise
  bool noPhotoTrackPage = false;  // one was looked for and not found
};

// Sets options.mapPageName, mapDataName, photoCount and movingAverageSpeedKmh and files; clears
// inputs.fromGeotagging when no photo-track page is found. Reads and writes no global.
ReportMapResult WriteTrackMapPage(const ReportTrack& track, const ReportMapRequest& request, ReportInputs& inputs,
                                  ReportOptions& options, ReportMapFiles& files);
// Keeps what a write gave in g_strReportMapPagePath, g_strReportMapDataPath, g_strReportPhotoPrefix
// and g_bReportFromGeotagging (nothing for NoPoints).
void KeepReportMapFiles(ReportMapResult result, const ReportMapFiles& files);

// The number a photo count file holds: its first line, decimal digits only (blanks around
// allowed, at most 19 characters); 0 when missing or anything else.
int32_t ReadReportPhotoCount(const std::string& path);
