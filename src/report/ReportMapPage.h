// The report's track map: a photo-track page the geotagging window already wrote for the same
// section (PTGM_<stamp>.html, photos and all) is reused as it is; otherwise REPGM_<stamp>.html, its
// data file REPGM_<stamp>.xml and the data file's script twin are written into the work folder as
// one set (platform/StagedFiles.h).
#pragma once

#include <string>

#include "report/ReportOptions.h"
#include "report/ReportTrack.h"

enum class ReportMapResult {
  Written,
  Reused,
  DataFailed,  // the data file or its twin could not be written: the earlier set stays as it was
  PageFailed,  // the page could not be written (the same), or a rename of the set failed
  NoPoints,
};

// Sets options.mapPageName, mapDataName, photoCount and movingAverageSpeedKmh and the globals
// g_strReportMapPagePath, g_strReportMapDataPath, g_strReportPhotoPrefix; clears
// inputs.fromGeotagging (and g_bReportFromGeotagging) when no photo-track page is found.
ReportMapResult WriteTrackMapPage(const ReportTrack& track, ReportInputs& inputs, ReportOptions& options);

// The number a photo count file holds: its first line, decimal digits only (blanks around
// allowed, at most 19 characters); 0 when missing or anything else.
int32_t ReadReportPhotoCount(const std::string& path);
