// The report window: one track section as eight charts and its track map, each with a "Join to
// the Report" box and a description, and the Create/Save Report buttons. The whole report is
// built when the window is made, from a snapshot of the report inputs taken then; later clicks of
// the report button while it is open only show it again.
#pragma once

#include <QImage>
#include <QSize>
#include <array>

#include "app/base/KrvDialog.h"
#include "app/base/LongStep.h"
#include "report/ReportCharts.h"
#include "report/ReportHtml.h"
#include "report/ReportOptions.h"
#include "report/ReportSave.h"

class QTabBar;
class QCheckBox;
class QChart;
class QChartView;
class BrowserView;

inline constexpr int IDD_REPORT = 190;
enum ReportControlId : int {
  IDC_REPORT_TAB = 1279,
  IDC_REPORT_BROWSER = 1289,
  IDC_REPORT_DESC_LABEL = 1284,
  IDC_REPORT_CREATE = 1163,
  IDC_REPORT_SAVE = 1211,
};
// Per page in tab order: shown control (chart or browser), check box, description edit.
struct ReportPageIds {
  int view, check, edit;
};
inline constexpr std::array<ReportPageIds, 9> kReportPages = {{{1280, 1286, 1113},
                                                               {1281, 1287, 1114},
                                                               {1282, 1288, 1115},
                                                               {1300, 1293, 1120},
                                                               {1297, 1291, 1117},
                                                               {1298, 1292, 1118},
                                                               {1299, 1294, 1119},
                                                               {1301, 1296, 1121},
                                                               {IDC_REPORT_BROWSER, 1290, 1116}}};

// Create Report wrote the report, but the desktop could not show it; the path follows.
inline constexpr const char* kReportNotOpenedMessage = "The report is written, but it could not be opened:\n";

// Pixel size of the chart pictures (the chart area of the window).
inline constexpr QSize kReportChartPictureSize(750, 460);

class CREPDlg : public KrvDialog {
  Q_OBJECT
 public:
  explicit CREPDlg(QWidget* parent = nullptr);
  ~CREPDlg() override;

  // Makes the window under parent and builds the whole report. A section that cannot be read is
  // reported; the window then exists without section data.
  bool Create(QWidget* parent);
  bool HasSection() const { return m_hasSection; }
  const ReportInputs& Inputs() const { return m_inputs; }
  QChartView* ChartView(int chart) const;

  void OnTcnSelchangeChartTab(int index);
  void OnBnClickedCreateReport();
  void OnBnClickedSaveReport();
  // All captions for language 0..4 (others: English), chart titles included; those stay in the
  // units the charts were drawn in, since their values do.
  void ApplyLanguage(int language);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void BuildCharts(const std::array<ReportSeries, kReportCharts>& series);
  void SayCreated(StepRun run, ReportPageResult page, const std::string& path);
  void SaySaved(StepRun run, const ReportSaveResult& saved);
  void ApplyTabCaptions();

  ReportInputs m_inputs;
  bool m_hasSection = false;
  bool m_imperial = false;  // the units the charts were drawn in
  QTabBar* m_tabs = nullptr;
  BrowserView* m_browser = nullptr;
  std::array<QChartView*, 8> m_charts{};
};

extern CREPDlg* g_pReportDlg;
extern bool g_bReportDlgOpen;

// The report button's window part: shows an open report window again, otherwise (after a close,
// or the first time) builds a new one from the current report inputs and shows it. The closes
// asked meanwhile wait until it is shown; while one is being made, this does nothing.
void OpenReportWindow(QWidget* geoWindow);
bool ReportWindowBeingMade();
// The geotagging window closes: the report window goes with it.
void CloseReportWindow();
// A language change reaching the geotagging window: relabels an open report window.
void ApplyReportLanguage(int language);

// One chart of the report: white, no legend, one line, a category label and tick every axisStep
// rows (every label kept, repeated ones too), an automatic value scale.
QChart* MakeReportChart(const ReportSeries& series, const ReportChartTitles& titles, int axisStep);
// Sets a chart's title and axis titles again (language or unit change).
void SetReportChartTitles(QChart* chart, const ReportChartTitles& titles);
// The chart drawn into a picture of the given size by a view of its own, laid out off screen;
// no event is handled meanwhile.
QImage RenderReportChart(const ReportSeries& series, const ReportChartTitles& titles, int axisStep, QSize size);
// The BMP picture converted to JPEG at quality 100; false when it cannot be read or written.
bool ConvertBmpToJpeg(const QString& bmpPath, const QString& jpgPath);
