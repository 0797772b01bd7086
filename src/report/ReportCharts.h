// The eight report charts as data: which value each plots over which labels, the label and value
// of every row, and the chart picture file. The window draws the series; nothing here knows Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportTrack.h"

enum class ReportValue { Speed, Altitude, Heading, Distance };

struct ReportChartSpec {
  const char* prefix;  // picture file prefix, "SPD" ...
  bool journey;        // labelled by the distance travelled instead of the time
  ReportValue value;
};
// In tab order: Speed, Altitude, Heading, Distance, then the same four over the journey.
extern const ReportChartSpec kReportChartSpecs[8];

// The title texts of chart k in the current language (g_strChart..., g_strAxis...).
struct ReportChartTitles {
  std::string title, xAxis, yAxis;
};
ReportChartTitles ReportChartTitlesOf(int chart);
// The same for language 0..4 (others: English) in the given units, whatever is loaded now: a chart
// keeps the units it was drawn in when the setting changes later.
ReportChartTitles ReportChartTitlesOf(int chart, int language, bool imperial);

struct ReportSeries {
  std::vector<std::string> labels;  // one per row
  std::vector<double> values;       // one per row, as the value text reads
  std::vector<std::string> valueTexts;
};

// Row i's time label, "2013-03-25T10:20:30".
std::string ReportTimeLabel(const ReportPoint& p);
// Chart k's labels and values. distanceFactor 1.60934 turns km into miles, altitudeFactor 3.28084
// metres into feet. Values use the rows' two-decimal distances and speeds, as the rows hold them;
// journey labels are the distance travelled, the sum of the unrounded distances.
ReportSeries BuildReportSeries(int chart, const ReportTrack& track, double distanceFactor, double altitudeFactor);

// prefix + stamp + ".bmp"
std::string ReportChartBmpName(int chart, const std::string& stamp);
std::string ReportChartJpgName(int chart, const std::string& stamp);

// A 24-bit bottom-up BMP (no colour table, resolution fields 0) of width x height pixels given
// as 0xAARRGGBB rows top-down, `stride` pixels apart. Replaces an existing file only once the new
// one is whole; a failed write keeps the earlier file. True when the whole file was written.
bool WriteDibFile(const std::string& path, int width, int height, const uint32_t* pixels, int stride);
