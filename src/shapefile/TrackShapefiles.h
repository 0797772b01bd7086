// The shapefile tool's Transfer: one LOG section (.tap file) to a zipped Point shapefile (all,
// push or shake-on points, one record each) or PolyLine shapefile (one line, one summary row),
// in the output folder g_strOutputDir. Core only: the window reads its fields, calls
// TransferShapefile and shows the outcome's message; so the checks and texts live here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"

enum ShapefilePointKind : int { SHP_POINTS_ALL = 0, SHP_POINTS_PUSH = 1, SHP_POINTS_SHAKE = 2 };

constexpr int SHP_WRITE_OK = 0;
constexpr int SHP_WRITE_FAILED = 4;

// What an export reads besides the window's controls, taken on the window thread, so that the
// export itself reads no global and may run on a worker.
struct ShapefileSettings {
  std::string outputDir;  // g_strOutputDir: the sections and the archives
  RunZone zone;           // the rows' local time
  std::string zoneText;   // the "Zone" field, in the device code page
  bool imperial = false;  // g_bImperial: feet and miles
  std::string codePage;   // of the table's text, named by the .cpg entry
};
// The settings as they are now: the window thread only (it refreshes the zone).
ShapefileSettings ShapefileSettingsNow();

// Archive name of an export, after the first row's local date and time.
std::string PointShapefileArchiveName(const TrackRow& first, int kind);
std::string PolyLineShapefileArchiveName(const TrackRow& first);

// "Point.shp/.shx/.dbf", made in a scratch folder of the export's own, zipped into
// SH_POINT_ALL_/PUSH_/SHAKE_<stamp>.zip in the output folder; nothing else there is touched.
// Every row goes into the box and into speed and heading; only rows of the kind are written.
// SHP_WRITE_OK, or SHP_WRITE_FAILED when a part cannot be created or written, the archive fails,
// or there is no row (no archive then, and no part file left).
int WritePointShapefile(const std::vector<TrackRow>& rows, int kind, const ShapefileSettings& settings);
// "PolyLine.*" zipped into SH_POLYLINE_<stamp>.zip: one line through every row, one summary row.
int WritePolyLineShapefile(const std::vector<TrackRow>& rows, const ShapefileSettings& settings);

enum ShapefileTransferResult : int {
  SHP_TRANSFER_OK = 0,
  SHP_TRANSFER_READ_FAILED = 1,
  SHP_TRANSFER_TOO_FEW_POINTS = 2,
  SHP_TRANSFER_NO_POINTS = 3,
  SHP_TRANSFER_WRITE_FAILED = SHP_WRITE_FAILED,
};

// What the window's controls hold when "Transfer" is pressed.
struct ShapefileTransferRequest {
  std::string sectionName;     // text of the section combo: a .tap name in the output folder
  std::string pointCountText;  // "Total points", "Push points", "Shake on points" fields
  std::string pushCountText;
  std::string shakeCountText;
  int shapeType = -1;  // type combo index: 0 PolyLine, 1 Point, -1 none selected
  int pointKind = -1;  // checked radio button: 0 all, 1 push, 2 shake-on, -1 none
};

struct ShapefileTransferOutcome {
  int result = SHP_TRANSFER_OK;
  // Shown with caption "Error" and the error icon; "" on success. A section that cannot be read,
  // or an archive refused for a link of another user or anything but a regular file at its name,
  // is named after the text, with why.
  std::string message;
  int listKind = 0;             // archive list to refresh on success: 1 line, 21/22/23 points
  bool selectPolyLine = false;  // no type was selected: select "1. PolyLine", hide the radios
  std::string archivePath;      // the archive written
};

// The checks and the export on the settings now (the window thread). `status` (may be empty)
// gets the status-line text before the writer runs and "" after it.
ShapefileTransferOutcome TransferShapefile(const ShapefileTransferRequest& request,
                                           const std::function<void(const std::string&)>& status);
// The same on settings taken before, without status texts: reads no global and writes none, so a
// worker may run it.
ShapefileTransferOutcome RunShapefileTransfer(const ShapefileTransferRequest& request,
                                              const ShapefileSettings& settings);
// The status-line text the Transfer of `request` shows while it works ("" when it shows none: no
// type chosen, or its counts refuse it).
std::string ShapefileTransferStatusText(const ShapefileTransferRequest& request);
// The failure text of the Transfer of `request`, for a Transfer that could not be run at all.
std::string ShapefileTransferFailedText(const ShapefileTransferRequest& request);
