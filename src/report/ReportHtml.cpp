/*
 * Builds the HTML report page as one string and writes it to a file. PageText accumulates the
 * markup. BuildHtmlReport emits the head with styles and the slideshow script, the optional map
 * frame, the summary table from ReportSummaryRows, and the slideshow controls. WriteHtmlReport
 * writes the result through OutputFile. The slideshow is driven by data: ReportSlideshowCharts
 * picks chart indexes, whose descriptions, picture names and titles become three parallel
 * JavaScript arrays that the script indexes with nowIndex. Labels are read from global text slots
 * when the page is built, and the speed rows show whatever ComputeReportAverages last stored in
 * the options.
 */
#include "report/ReportHtml.h"

#include <string_view>

#include "common/Escape.h"
#include "common/Format.h"
#include "common/UiTextGeo.h"
#include "common/Units.h"
#include "platform/OutputFile.h"
#include "report/ReportCharts.h"

namespace {

// An unloaded text slot gives an empty label instead of a null string.
const char* Text(const char* slot) {
  return slot ? slot : "";
}

std::string Html(std::string_view text) {
  return EscapeHtmlText(text);
}

std::string SpeedText(double kmh) {
  return Format("%.2f Km/h (%.2f Mile/h)", kmh, kmh / kKmPerMile);
}

std::string AltitudeText(int metres) {
  return Format("%d Meters (%.2f Feets)", metres, metres * kFeetPerMetre);
}

// Accumulates the page in memory. Take moves the text out, so call it once, after the last write.
class PageText {
 public:
  // One tab, the fixed text, a line end.
  void WriteIndentedLine(std::string_view text) {
    m_out += '\t';
    m_out += text;
    m_out += '\n';
  }
  // Adds no tab and no line end, so escaped labels sit inline between the lines written around
  // them.
  void Raw(std::string_view text) { m_out += text; }
  std::string Take() { return std::move(m_out); }

 private:
  std::string m_out;
};

// The label is HTML-escaped and placed between the opening font line and the closing row line.
void SectionHeader(PageText& page, const std::string& label) {
  page.WriteIndentedLine(
      "<table class=\"block_c\" width=\"100%\" rules=\"none\" align=\"left\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"0\">");
  page.WriteIndentedLine("<tr><td class=\"selected\" width=\"14%\" align=\"center\"><font color=\"#ffffff\">");
  page.Raw(Html(label));
  page.WriteIndentedLine("</font></td><td width=\"86%\">&nbsp;</td></tr>");
  page.WriteIndentedLine("</table>");
}

// Same order as kReportChartSpecs, so chart must be 0..7. It returns the current language's
// global.
const std::string* ChartTitle(int chart) {
  static const std::string* const kTitles[8] = {&g_strChartSpeed,    &g_strChartAltitude, &g_strChartHeading,
                                                &g_strChartDistance, &g_strChartSpeedJ,   &g_strChartAltitudeJ,
                                                &g_strChartHeadingJ, &g_strChartDistanceJ};
  return kTitles[chart];
}

// For example, name "imgs" with no items gives "var imgs = [];". Each item goes through
// QuotedJsString, separated by commas.
std::string JsArray(const char* name, const std::vector<std::string>& items) {
  std::string s = "var ";
  s += name;
  s += " = [";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) s += ",";
    s += QuotedJsString(items[i]);
  }
  s += "];";
  return s;
}

// Uses the globals declared just before it in the same block: desc, imgs, cTitle, Photo_Timer,
// onPause, nowIndex, IconFolder, PlayTitle and PauseTitle. REFF shows entry 0 and arms a 2000 ms
// timer. Rot_Photo advances modulo the count unless paused, then re-arms itself. Previous, next
// and stop cancel the timer. RUN_PAUSE restarts rotation when no timer is set; otherwise it only
// toggles onPause and the timer keeps running.
constexpr std::string_view kSlideshowScript = R"(function ImgLink(i) {
	if (imgs.length == 0) return;
	document.getElementById("ChartDesc").textContent = desc[i];
	document.getElementById("ChartImg").src = imgs[i];
	document.getElementById("ChartTitle").textContent = cTitle[i];
}
function StopTimer() {
	if (Photo_Timer !== null) clearTimeout(Photo_Timer);
	Photo_Timer = null;
}
function ShowRunButton(running) {
	var b = document.getElementById("RUN_PAUSE");
	b.src = IconFolder + (running ? "BTN_PAUSE.jpg" : "BTN_RUN.jpg");
	b.title = running ? PauseTitle : PlayTitle;
	b.alt = b.title;
}
function REFF() {
	ImgLink(0);
	Photo_Timer = setTimeout(Rot_Photo, 2000);
}
function Rot_Photo() {
	if (!onPause && imgs.length > 0) {
		nowIndex = (nowIndex + 1) % imgs.length;
		ImgLink(nowIndex);
	}
	Photo_Timer = setTimeout(Rot_Photo, 2000);
}
function REW1() {
	StopTimer();
	ShowRunButton(false);
	if (imgs.length == 0) return;
	nowIndex = (nowIndex + imgs.length - 1) % imgs.length;
	ImgLink(nowIndex);
}
function FORD1() {
	StopTimer();
	ShowRunButton(false);
	if (imgs.length == 0) return;
	nowIndex = (nowIndex + 1) % imgs.length;
	ImgLink(nowIndex);
}
function STOP1() {
	StopTimer();
	ShowRunButton(false);
	nowIndex = 0;
	ImgLink(0);
}
function RUN_PAUSE1() {
	if (Photo_Timer === null) {
		ShowRunButton(true);
		onPause = false;
		Rot_Photo();
	} else {
		onPause = !onPause;
		ShowRunButton(!onPause);
	}
}
)";

}  // namespace

// For example, 3725 gives "1 Hour 2 Minute 5 Second". A negative input reads as 0.
std::string ReportHoursMinutesSeconds(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return Format("%lld Hour %d Minute %d Second", static_cast<long long>(seconds / 3600),
                static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
}

void ComputeReportAverages(ReportOptions& o) {
  // km per second times 3600 gives km/h: 10 km over 1800 s gives 20. A zero time gives 0 instead
  // of dividing by zero.
  o.averageSpeedKmh = o.totalSeconds > 0 ? o.distanceKm / o.totalSeconds * 3600.0 : 0.0;
  o.movingAverageSpeedKmh = o.movingSeconds > 0 ? o.distanceKm / o.movingSeconds * 3600.0 : 0.0;
}

std::vector<ReportSummaryRow> ReportSummaryRows(const ReportOptions& o, int32_t pointCount,
                                                const std::string& deviceName) {
  // The order is the page order. The page HTML-escapes the value of row 0 only and bolds rows from
  // index 3.
  return {
      {Text(g_txtRepPageDeviceName), deviceName},
      {Text(g_txtRepPagePoints), Format("%d", pointCount)},
      {Text(g_txtRepPageDistance), Format("%.2f Km(%.2f Mile)", o.distanceKm, o.distanceKm / kKmPerMile)},
      {Text(g_txtRepPageTotalTime),
       ReportHoursMinutesSeconds(o.totalSeconds) + " ( " + o.startText + " ~ " + o.endText + " )"},
      {Text(g_txtRepPageMoveTime), ReportHoursMinutesSeconds(o.movingSeconds)},
      {Text(g_txtRepPageStopTime), ReportHoursMinutesSeconds(o.stoppedSeconds)},
      {Text(g_txtRepPageAvgSpeedTotal), SpeedText(o.averageSpeedKmh)},
      {Text(g_txtRepPageAvgSpeedMove), SpeedText(o.movingAverageSpeedKmh)},
      {Text(g_txtRepPageMaxSpeed), SpeedText(o.maxSpeedKmh)},
      {Text(g_txtRepPageMaxAltitude), AltitudeText(o.maxAltitude)},
      {Text(g_txtRepPageMinAltitude), AltitudeText(o.minAltitude)},
      {Text(g_txtRepPageZone), o.zoneText},
  };
}

std::vector<int> ReportSlideshowCharts(const ReportOptions& o) {
  std::vector<int> charts;
  // Charts without a picture name are left out, so every slideshow entry has an image source.
  // Indexes come out in increasing chart order.
  for (int k = 0; k < kReportCharts; ++k)
    if (o.items[k].checked && !o.chartImageNames[k].empty()) charts.push_back(k);
  return charts;
}

const std::vector<std::string>& ReportPageIconNames() {
  // Must name every picture the page loads: the four buttons plus BTN_RUN.jpg, which the script
  // switches to.
  static const std::vector<std::string> names = {"BTN_REW.jpg", "BTN_PAUSE.jpg", "BTN_RUN.jpg", "BTN_STOP.jpg",
                                                 "BTN_FORD.jpg"};
  return names;
}

std::string BuildHtmlReport(const ReportOptions& o, int32_t pointCount, const std::string& deviceName,
                            const std::string& iconBase) {
  PageText page;
  // Ends in "/" so that picture names can be appended directly, both here and in the script.
  const std::string iconFolder = iconBase + "/img/";
  page.Raw("<!DOCTYPE html>\n<html>\n<head>\n");
  page.WriteIndentedLine("<title>KRV_Tool</title>");
  page.WriteIndentedLine("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  page.WriteIndentedLine("<style type=\"text/css\">");
  page.WriteIndentedLine(".grey { background: #ecedf4; }");
  page.WriteIndentedLine(
      ".block_c { border-bottom: #9b9b9b 1px solid; margin: 0.5em 0 1px 1px; float: left; width: 100%; }");
  page.WriteIndentedLine(".selected { background-color: #9b9b9b; }");
  page.WriteIndentedLine(
      "H6 { padding: 0.3em; margin-top: 0; margin-bottom: 0.3em; font-size: 1em; background: #9b9b9b; "
      "color: #fff; }");
  page.WriteIndentedLine("body { margin: 10px; padding: 10px; }");
  page.WriteIndentedLine("div#intro0, div#intro1, div#intro2, div#intro3, div#intro4, div#intro5 { font-size: 14pt; }");
  page.WriteIndentedLine("div#ChartDesc { white-space: pre-wrap; }");
  page.WriteIndentedLine("</style>");
  page.WriteIndentedLine("<basefont size=\"3\" color=\"#7d7d7d\">");

  // Slideshow data: escaped string literals, shown with textContent.
  std::vector<std::string> desc, imgs, titles;
  // The three arrays stay parallel: entry i of each belongs to the same chart.
  for (int k : ReportSlideshowCharts(o)) {
    desc.push_back(o.items[k].description);
    imgs.push_back(o.chartImageNames[k]);
    titles.push_back(*ChartTitle(k));
  }
  page.WriteIndentedLine("<script type=\"text/javascript\">");
  page.WriteIndentedLine("//<![CDATA[");
  page.WriteIndentedLine("var Photo_Timer = null;");
  page.WriteIndentedLine("var onPause = false;");
  page.WriteIndentedLine("var nowIndex = 0;");
  // These array names must match the identifiers used in kSlideshowScript.
  page.WriteIndentedLine(JsArray("desc", desc));
  page.WriteIndentedLine(JsArray("imgs", imgs));
  page.WriteIndentedLine(JsArray("cTitle", titles));
  page.WriteIndentedLine("var IconFolder = " + QuotedJsString(iconFolder) + ";");
  page.WriteIndentedLine("var PlayTitle = " + QuotedJsString(Text(g_txtRepPagePlay)) + ";");
  page.WriteIndentedLine("var PauseTitle = " + QuotedJsString(Text(g_txtRepPagePause)) + ";");
  // Written raw because the script carries its own tabs and line ends.
  page.Raw(kSlideshowScript);
  page.WriteIndentedLine("//]]>");
  page.WriteIndentedLine("</script>");
  page.Raw("</head>\n");
  // The slideshow starts only on load, once the elements below exist for ImgLink to fill.
  page.WriteIndentedLine("<body onload=\"REFF();\" bgcolor=\"#ffffff\">");

  if (o.items[kReportMapItem].checked) {
    SectionHeader(page, Text(g_txtRepTabTrackMap));
    if (!o.mapDescription.empty()) {
      page.WriteIndentedLine("<div id=\"intro0\">");
      page.Raw(EscapeHtmlLines(o.mapDescription));
      page.WriteIndentedLine("<br></div>");
    }
    // The page name is escaped because it is placed inside an attribute.
    page.WriteIndentedLine(
        "<div><iframe src=\"" + Html(o.mapPageName) +
        "\" width=\"100%\" height=\"500\" scrolling=\"no\" frameborder=\"0\" align=\"midle\"></iframe></div>");
  }

  // Summary table.
  page.WriteIndentedLine("<table width=\"99%\"><tr><td>");
  SectionHeader(page, Text(g_txtRepPageTrackInfo));
  page.WriteIndentedLine("<div id=\"intro5\">");
  page.WriteIndentedLine("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">");
  page.WriteIndentedLine("<tr><th colspan=\"2\"><H6>");
  page.Raw(Html(Text(g_txtRepPageTrackInfo)));
  page.WriteIndentedLine("</H6></th></tr>");
  const std::vector<ReportSummaryRow> rows = ReportSummaryRows(o, pointCount, deviceName);
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool bold = i >= 3;  // from "Total Time" on
    // Rows alternate, starting with grey on the first row.
    page.WriteIndentedLine(i % 2 == 0 ? "<tr class=\"grey\">" : "<tr>");
    page.WriteIndentedLine(bold ? "<td align=\"left\" width=\"30%\"><b>" : "<td align=\"left\" width=\"30%\">");
    page.Raw(Html(rows[i].label));
    page.WriteIndentedLine(bold ? "</b></td>" : "</td>");
    page.WriteIndentedLine("<td width=\"70%\">");
    // The device name is outside text; the other values are numbers and times.
    page.Raw(i == 0 ? Html(rows[i].value) : EscapeXmlText(rows[i].value));
    page.WriteIndentedLine("</td></tr>");
  }
  page.WriteIndentedLine("</table>");
  page.WriteIndentedLine("</div>");
  page.WriteIndentedLine("</td></tr></table>");

  // Slideshow.
  struct Button {
    const char* id;
    const char* title;
    const char* picture;
    const char* call;
  };
  // RUN_PAUSE starts with the pause icon and the Pause title, because REFF starts rotation on
  // load. ShowRunButton changes both later.
  const Button buttons[] = {{"REW", Text(g_txtRepPagePrevious), "BTN_REW.jpg", "REW1()"},
                            {"RUN_PAUSE", Text(g_txtRepPagePause), "BTN_PAUSE.jpg", "RUN_PAUSE1()"},
                            {"STOP", Text(g_txtRepPageStop), "BTN_STOP.jpg", "STOP1()"},
                            {"FORD", Text(g_txtRepPageNext), "BTN_FORD.jpg", "FORD1()"}};
  page.WriteIndentedLine(
      "<table class=\"block_c\" width=\"100%\" rules=\"none\" align=\"left\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"0\">");
  page.WriteIndentedLine(
      "<tr><td class=\"selected\" width=\"14%\" align=\"center\"><div id=\"ChartTitle\" "
      "style=\"color:#ffffff\"></div></td>");
  page.WriteIndentedLine(
      "<td width=\"86%\"><table id=\"ImgCtrlTable\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
  // The ids must match the script's getElementById("RUN_PAUSE"). The onclick values name the
  // script's functions.
  for (const Button& b : buttons) {
    const std::string title = Html(b.title);
    page.WriteIndentedLine(std::string("<td style=\"cursor:pointer\"><img id=\"") + b.id + "\" name=\"" + b.id +
                           "\" src=\"" + Html(iconFolder + b.picture) + "\" title=\"" + title + "\" alt=\"" + title +
                           "\" onclick=\"" + b.call + "\"></td>");
  }
  page.WriteIndentedLine("</tr><tr><td colspan=\"4\"></td></tr></table></td></tr>");
  page.WriteIndentedLine("</table>");
  // ChartDesc, ChartImg and the ChartTitle cell are empty until ImgLink fills them. With no
  // entries they stay empty, because ImgLink returns early.
  page.WriteIndentedLine("<div id=\"ChartDesc\"></div>");
  page.WriteIndentedLine("<div id=\"chart1\" align=\"center\"><img id=\"ChartImg\" alt=\"\"></div>");
  page.WriteIndentedLine("</body>");
  page.Raw("</html>\n");
  return page.Take();
}

ReportPageResult WriteHtmlReport(const std::string& path, const ReportOptions& options, int32_t pointCount,
                                 const std::string& deviceName, const std::string& iconBase) {
  OutputFile out;
  // CreateFailed means the file could not be opened; WriteFailed means Close reported a failure.
  if (!out.Open(path, OutputFile::Text)) return ReportPageResult::CreateFailed;
  // The whole page is built in memory before anything is written.
  out.Write(BuildHtmlReport(options, pointCount, deviceName, iconBase));
  return out.Close() ? ReportPageResult::Ok : ReportPageResult::WriteFailed;
}
