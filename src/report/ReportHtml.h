// The HTML report page REPORT<stamp>.html: the track map frame (optional), the summary table and a
// slideshow of the chosen chart pictures. Labels come from the current UI language. User text
// reaches the page only escaped: HTML-escaped in markup, and in the script as escaped string
// literals that the page puts on screen with textContent, never as markup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportOptions.h"

struct ReportSummaryRow {
  std::string label;  // current language, not escaped
  std::string value;  // not escaped
};

// "%d Hour %d Minute %d Second" of a number of seconds (hours not folded into days).
std::string ReportHoursMinutesSeconds(int64_t seconds);
// The twelve rows of the summary table, in page order.
std::vector<ReportSummaryRow> ReportSummaryRows(const ReportOptions& options, int32_t pointCount,
                                                const std::string& deviceName);
// averageSpeedKmh and movingAverageSpeedKmh from the distance and the times (0 for no time).
void ComputeReportAverages(ReportOptions& options);

// The slideshow's entries: every checked chart whose picture exists by name, in chart order.
std::vector<int> ReportSlideshowCharts(const ReportOptions& options);

// The whole page. iconBase: the map pages' icon base (pictures at iconBase + "/img/").
std::string BuildHtmlReport(const ReportOptions& options, int32_t pointCount, const std::string& deviceName,
                            const std::string& iconBase);

// The pictures the page takes from its icon folder: the slideshow buttons.
const std::vector<std::string>& ReportPageIconNames();

enum class ReportPageResult { Ok, CreateFailed, WriteFailed };
// Writes the page into path (text mode, CR LF), replacing an existing file.
ReportPageResult WriteHtmlReport(const std::string& path, const ReportOptions& options, int32_t pointCount,
                                 const std::string& deviceName, const std::string& iconBase);
