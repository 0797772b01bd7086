/*
 * Holds the report's globals at their start values and registers a reset that puts every one of
 * them, and g_ReportOptions, back to those same values. CurrentReportInputs copies the button's
 * inputs into one value. The remaining helpers turn the button's raw choices (count text, slider
 * positions, list index) and a point count into what those globals hold.
 */
#include "report/ReportOptions.h"

#include <algorithm>
#include <charconv>

#include "common/Format.h"
#include "common/Settings.h"

int32_t g_nReportPointCount = 0;
std::string g_strReportTrackFile;
std::string g_strReportTrackColor;
int32_t g_nReportLineWidth = 5;
int32_t g_nReportPushCount = 0;
std::string g_strMapApiKey;
bool g_bReportHybridMap = false;
bool g_bReportFromGeotagging = true;

std::string g_strReportStamp;
int16_t g_nReportAxisStep = 1;
double g_dReportAltitudeFactor = 1.0;
double g_dReportDistanceFactor = 1.0;
std::string g_strReportMapPagePath;
std::string g_strReportMapDataPath;
std::string g_strReportPhotoPrefix;

ReportOptions g_ReportOptions;

namespace {

void ResetReportGlobals() {
  g_nReportPointCount = 0;
  g_strReportTrackFile.clear();
  g_strReportTrackColor.clear();
  g_nReportLineWidth = 5;
  g_nReportPushCount = 0;
  g_strMapApiKey.clear();
  g_bReportHybridMap = false;
  g_bReportFromGeotagging = true;
  g_strReportStamp.clear();
  g_nReportAxisStep = 1;
  g_dReportAltitudeFactor = g_dReportDistanceFactor = 1.0;
  g_strReportMapPagePath.clear();
  g_strReportMapDataPath.clear();
  g_strReportPhotoPrefix.clear();
  g_ReportOptions = ReportOptions();
}

// The call runs while this file's statics are initialised; the flag only gives it a place to run.
[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset(&ResetReportGlobals);

}  // namespace

void ReportOptions::SetStatistics(const ReportTrackStats& stats) {
  totalSeconds = stats.totalSeconds;
  stoppedSeconds = stats.stoppedSeconds;
  movingSeconds = stats.movingSeconds;
  distanceKm = stats.distanceKm;
  maxSpeedKmh = stats.maxSpeedKmh;
  startText = stats.startText;
  endText = stats.endText;
  maxAltitude = stats.maxAltitude;
  minAltitude = stats.minAltitude;
  zoneText = stats.zoneText;
}

ReportInputs CurrentReportInputs() {
  ReportInputs in;
  in.pointCount = g_nReportPointCount;
  in.trackFile = g_strReportTrackFile;
  in.trackColor = g_strReportTrackColor;
  in.lineWidth = g_nReportLineWidth;
  in.pushCount = g_nReportPushCount;
  in.mapApiKey = g_strMapApiKey;
  in.hybridMap = g_bReportHybridMap;
  in.fromGeotagging = g_bReportFromGeotagging;
  return in;
}

// Leading blanks are spaces and tabs; trailing ones may also be CR and LF, so a line read with its
// end passes. " 42\r\n" gives 42; "42a" gives 0 because parsing stops short of the end; "-3" gives
// 0 through the sign check; a number beyond int32 gives 0 through the error code.
int32_t ParseReportCount(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) return 0;
  return value;
}

std::string ReportTrackColorText(int red, int green, int blue) {
  // Each part is clamped and then printed as two lower-case hex digits, so (300, 16, -5) gives
  // "ff1000".
  return Format("%02x%02x%02x", std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

int32_t ReportLineWidthFromIndex(int selectedIndex) {
  // Index -1 (nothing selected) gives width 0 and so 5; index 9 gives 10; index 10 gives 11 and so
  // 5.
  const int width = selectedIndex + 1;
  return width >= 1 && width <= 10 ? width : 5;
}

int16_t ReportAxisStep(int32_t pointCount) {
  static constexpr struct {
    int32_t upTo;
    int16_t step;
  } kSteps[] = {{20, 1},      {100, 3},     {500, 12},    {1000, 25},   {3000, 75},   {5000, 110},  {7000, 150},
                {10000, 230}, {15000, 340}, {20000, 450}, {25000, 560}, {30000, 670}, {40000, 900}, {60000, 1350}};
  // The first entry whose upTo is at least the count wins. A count of 20 or less, zero and
  // negatives included, gives 1; 21..100 gives 3; 2500 gives 75; above 60000 the fallback is 2000.
  for (const auto& s : kSteps)
    if (pointCount <= s.upTo) return s.step;
  return 2000;
}
