// What the report works on: the inputs the geotagging window's report button hands over, the
// state the report's steps share, and the ReportOptions record (chart choices, statistics and the
// names of the report set). A report window snapshots the inputs when it is built and starts from
// a fresh record, so a later click or an earlier report never leaks into it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/ReportTrack.h"

// Report inputs, written by the report button at every click.
extern int32_t g_nReportPointCount;
extern std::string g_strReportTrackFile;   // work folder + .tef name
extern std::string g_strReportTrackColor;  // "rrggbb", lower case
extern int32_t g_nReportLineWidth;         // 1..10, 5 at start
extern int32_t g_nReportPushCount;
extern std::string g_strMapApiKey;
extern bool g_bReportHybridMap;
extern bool g_bReportFromGeotagging;  // 1 at start; cleared when no photo-track page is found

// Report state shared by the report's steps.
extern std::string g_strReportStamp;  // "%04d-%02d-%02dT%02d-%02d-%02d" of the first point
extern int16_t g_nReportAxisStep;     // rows per category label and tick, 1 at start
extern double g_dReportAltitudeFactor;
extern double g_dReportDistanceFactor;
extern std::string g_strReportMapPagePath;
extern std::string g_strReportMapDataPath;
extern std::string g_strReportPhotoPrefix;

constexpr int kReportCharts = 8;
constexpr int kReportMapItem = 9;  // items[8] and chartImageNames[8] are never used

struct ReportItem {
  bool checked = false;
  std::string description;
};

struct ReportOptions {
  std::array<ReportItem, 10> items;
  std::string mapDescription;
  // 64 bits, as the reader sums them: a damaged section can jump years between points.
  int64_t totalSeconds = 0;
  int64_t stoppedSeconds = 0;
  int64_t movingSeconds = 0;
  double distanceKm = 0.0;
  double maxSpeedKmh = 0.0;
  double averageSpeedKmh = 0.0;
  double movingAverageSpeedKmh = 0.0;
  std::string startText, endText;
  int16_t maxAltitude = 0;
  int16_t minAltitude = 0;
  std::string zoneText;
  std::string reportPageName;
  std::string mapPageName, mapDataName;
  // Entries 0..7: the chart picture of the same item; empty while no picture file exists.
  std::array<std::string, 9> chartImageNames;
  int32_t photoCount = 0;

  // Takes the statistics of a read section.
  void SetStatistics(const ReportTrackStats& stats);
};

extern ReportOptions g_ReportOptions;

// The inputs as one value: what a report window keeps of the click that built it.
struct ReportInputs {
  int32_t pointCount = 0;
  std::string trackFile;
  std::string trackColor = "ff0000";
  int32_t lineWidth = 5;
  int32_t pushCount = 0;
  std::string mapApiKey;
  bool hybridMap = false;
  bool fromGeotagging = true;
};
// The current report input globals.
ReportInputs CurrentReportInputs();

// Helpers of the report button.
// The point-count text of a section: a decimal number (blanks around allowed); 0 otherwise.
int32_t ParseReportCount(std::string_view text);
// "rrggbb" of three slider positions (each clamped to 0..255).
std::string ReportTrackColorText(int red, int green, int blue);
// The "Width" list's selected index (-1 for none) as a line width: index + 1, or 5 outside 1..10.
int32_t ReportLineWidthFromIndex(int selectedIndex);

// Rows per category label and tick mark for a point count.
int16_t ReportAxisStep(int32_t pointCount);
