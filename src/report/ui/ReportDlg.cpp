#include "report/ui/ReportDlg.h"

#include <unistd.h>

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <unordered_map>

#include "app/base/LongStep.h"
#include "app/base/UiTextQt.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextGeo.h"
#include "common/Units.h"
#include "convert/Dispatcher.h"
#include "mapwriter/TrackPage.h"
#include "platform/FileDialogs.h"
#include "platform/FileReplacement.h"
#include "platform/Notifier.h"
#include "platform/OutputFile.h"
#include "platform/ShellOpener.h"
#include "platform/qt/BrowserView.h"
#include "report/ReportHtml.h"
#include "report/ReportMapPage.h"
#include "report/ReportSave.h"
#include "report/ReportTrack.h"

CREPDlg* g_pReportDlg = nullptr;
bool g_bReportDlgOpen = false;

namespace {

bool g_reportBeingMade = false;

const char* const* const kJoinTexts[9] = {&g_txtRepJoinSpeed,    &g_txtRepJoinAltitude,  &g_txtRepJoinHeading,
                                          &g_txtRepJoinDistance, &g_txtRepJoinSpeedJ,    &g_txtRepJoinAltitudeJ,
                                          &g_txtRepJoinHeadingJ, &g_txtRepJoinDistanceJ, &g_txtRepJoinTrackMap};
const char* const* const kTabTexts[9] = {&g_txtRepTabSpeed,    &g_txtRepTabAltitude,  &g_txtRepTabHeading,
                                         &g_txtRepTabDistance, &g_txtRepTabSpeedJ,    &g_txtRepTabAltitudeJ,
                                         &g_txtRepTabHeadingJ, &g_txtRepTabDistanceJ, &g_txtRepTabTrackMap};
const char* const kEnglishTabs[9] = {"Speed",      "Altitude",  "Heading",    "Distance", "Speed_J",
                                     "Altitude_J", "Heading_J", "Distance_J", "Track Map"};

void SetAxisTitle(QAbstractAxis* axis, const std::string& text) {
  if (axis) axis->setTitleText(QString::fromStdString(text));
}

// What a step of the window's work that did not do its work says: that it could not start (no
// thread to be had), or the work's own failure text.
std::string StepFailureText(StepRun run, const std::string& failure) {
  if (run != StepRun::NotStarted) return failure;
  return g_txtRepNoThread && *g_txtRepNoThread
             ? g_txtRepNoThread
             : "The work could not be started: the system has no room for another thread.";
}

// A command's failure text; for a step that could not start, followed by why.
std::string CommandFailedText(StepRun run, const std::string& failed) {
  return run == StepRun::NotStarted ? failed + "\n\n" + StepFailureText(run, failed) : failed;
}

// A failure text that names its file and why, as a conversion's message names its output.
std::string NamingFile(const std::string& text, const std::string& path, const std::string& why) {
  return text + "\n\n" + path + "\n" + why;
}

// Why a writer gave up on a name: a link or odd file it refused (on the worker that wrote), else
// the write itself.
std::string WhyNotWritten(const RefusedName& refused) {
  switch (refused.refusal) {
    case ReplaceRefusal::ForeignLink:
    case ReplaceRefusal::NotRegular:
      return RefusalReason(refused.refusal == ReplaceRefusal::ForeignLink);
    default:
      return "could not be written.";
  }
}

std::string WhyNotRead(int result) {
  switch (result) {
    case REPORT_TRACK_ERR_OPEN:
      return "cannot be opened.";
    case REPORT_TRACK_ERR_HEADER:
      return "has no whole header.";
    default:
      return "holds fewer points than its section names.";
  }
}

constexpr const char* kDecodeFailedMessage = "Decode Log file (*.tef) failed!(Report)";
constexpr const char* kMapFailedMessage = "Convert Report Track HTM failed!";
constexpr const char* kChartFailedMessage = "Writing the chart picture failed: ";

// The current folder goes back to the start folder after a file dialog.
void BackToStartFolder() {
  if (g_szStartDir.empty()) return;
  if (chdir(g_szStartDir.c_str()) != 0) return;  // the folder then stays where it is
}

}  // namespace

QChart* MakeReportChart(const ReportSeries& s, const ReportChartTitles& titles, int axisStep) {
  auto* chart = new QChart();
  chart->setBackgroundBrush(Qt::white);
  chart->legend()->hide();
  auto* line = new QLineSeries(chart);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(s.values.size()));
  double lo = 0, hi = 0;
  for (size_t i = 0; i < s.values.size(); ++i) {
    points.append(QPointF(static_cast<double>(i), s.values[i]));
    lo = i ? std::min(lo, s.values[i]) : s.values[i];
    hi = i ? std::max(hi, s.values[i]) : s.values[i];
  }
  line->replace(points);
  chart->addSeries(line);

  // A category axis refuses a label it already holds; journey and time labels repeat, so a
  // repeated label gets invisible zero-width marks that keep it apart.
  auto* x = new QCategoryAxis(chart);
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  x->setStartValue(-1);
  x->setLabelsAngle(-90);
  x->setTruncateLabels(false);  // a time label cut to "2013-03-…" tells nothing
  std::unordered_map<std::string, int> seen;
  const size_t step = static_cast<size_t>(std::max(axisStep, 1));
  for (size_t i = 0; i < s.labels.size(); i += step) {
    const int repeat = seen[s.labels[i]]++;
    x->append(QString::fromStdString(s.labels[i]) + QString(repeat, QChar(0x200B)), static_cast<double>(i));
  }
  x->setRange(0, std::max<double>(1.0, static_cast<double>(s.values.size()) - 1));
  auto* y = new QValueAxis(chart);
  if (hi - lo < 1e-9) {
    lo -= 1;
    hi += 1;
  }
  y->setRange(lo, hi);
  y->applyNiceNumbers();
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  line->attachAxis(x);
  line->attachAxis(y);
  SetReportChartTitles(chart, titles);
  return chart;
}

void SetReportChartTitles(QChart* chart, const ReportChartTitles& titles) {
  chart->setTitle(QString::fromStdString(titles.title));
  const QList<QAbstractAxis*> xs = chart->axes(Qt::Horizontal);
  const QList<QAbstractAxis*> ys = chart->axes(Qt::Vertical);
  SetAxisTitle(xs.value(0), titles.xAxis);
  SetAxisTitle(ys.value(0), titles.yAxis);
}

QImage RenderReportChart(const ReportSeries& series, const ReportChartTitles& titles, int axisStep, QSize size) {
  // A chart on a hidden page renders collapsed: this view is laid out and shown, off screen.
  QChartView view(MakeReportChart(series, titles, axisStep));
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(size);
  view.show();  // laid out here; the events queued meanwhile wait for the window to be whole
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    view.render(&painter);
  }
  view.hide();
  return image;
}

bool ConvertBmpToJpeg(const QString& bmpPath, const QString& jpgPath) {
  QImageReader reader(bmpPath, "BMP");
  const QImage image = reader.read();
  if (image.isNull()) return false;
  // Encoded in memory and written whole, like every other output.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", 100)) return false;
  OutputFile out;
  if (!out.Open(jpgPath.toStdString(), OutputFile::Binary)) return false;
  out.WriteBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
  return out.Close();
}

CREPDlg::CREPDlg(QWidget*) : KrvDialog(nullptr) {
  setModal(false);
}

CREPDlg::~CREPDlg() {
  if (g_pReportDlg == this) {
    g_pReportDlg = nullptr;
    g_bReportDlgOpen = false;
  }
}

QChartView* CREPDlg::ChartView(int chart) const {
  return chart >= 0 && chart < kReportCharts ? m_charts[chart] : nullptr;
}

void CREPDlg::BuildControls() {
  // The row of tabs above the grid: every tab whole and in sight (no scroll arrows), so its
  // width is the window's least width; in the grid it would widen the window at every tab.
  auto* outer = new QVBoxLayout(this);
  m_tabs = new QTabBar(this);
  m_ctl.Add(IDC_REPORT_TAB, m_tabs);
  m_tabs->setUsesScrollButtons(false);
  m_tabs->setElideMode(Qt::ElideNone);
  m_tabs->setExpanding(false);
  for (const char* caption : kEnglishTabs) m_tabs->addTab(QString::fromUtf8(caption));
  outer->addWidget(m_tabs);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(grid, 1);
  auto* label = AddLabel(IDC_REPORT_DESC_LABEL, "Description");
  grid->addWidget(label, 2, 0);
  for (size_t p = 0; p < kReportPages.size(); ++p) {
    auto* box = new QCheckBox(this);
    m_ctl.Add(kReportPages[p].check, box);
    grid->addWidget(box, 1, 0, 1, 2);
    QLineEdit* edit = AddEdit(kReportPages[p].edit);
    grid->addWidget(edit, 2, 1);
    QWidget* view = nullptr;
    if (p < static_cast<size_t>(kReportCharts)) {
      auto* chart = new QChartView(this);
      chart->setRenderHint(QPainter::Antialiasing);
      chart->setMinimumSize(500, 300);
      m_charts[p] = chart;
      view = chart;
    } else {
      m_browser = new BrowserView(this);
      view = m_browser;
    }
    m_ctl.Add(kReportPages[p].view, view);
    grid->addWidget(view, 3, 0, 1, 4);
  }
  QPushButton* create = AddButton(IDC_REPORT_CREATE, "Creat Report");
  QPushButton* save = AddButton(IDC_REPORT_SAVE, "Save Report");
  grid->addWidget(create, 1, 3);
  grid->addWidget(save, 2, 3);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(3, 1);
  create->hide();
  save->hide();
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { OnTcnSelchangeChartTab(index); });
  connect(create, &QPushButton::clicked, this, [this] { OnBnClickedCreateReport(); });
  connect(save, &QPushButton::clicked, this, [this] { OnBnClickedSaveReport(); });
}

bool CREPDlg::Create(QWidget* parent) {
  if (parent) setParent(parent, windowFlags() | Qt::Dialog);
  setWindowIcon(ProgramIcon());
  setWindowTitle("KRV_Tool <Report>");
  resize(760, 600);
  BuildControls();
  CMyEdit().OnCtlColor(this);

  // What this window shows is fixed now: later clicks change the inputs, not this report.
  m_inputs = CurrentReportInputs();
  g_ReportOptions = ReportOptions();
  ReportTrack track;
  ReportTrackStats stats;
  std::array<ReportSeries, kReportCharts> series;
  int read = REPORT_TRACK_ERR_OPEN;
  StepRun run = StepRun::Ran;
  // The worker is given copies: it reads no setting and no member of this window.
  const RunZone zone = CurrentZone();
  const std::string trackFile = m_inputs.trackFile;
  const auto points = static_cast<unsigned>(m_inputs.pointCount);
  const bool imperial = g_bImperial;  // the charts' values stay in these units, and so do their titles
  const double altitudeFactor = imperial ? kFeetPerMetre : 1.0;
  const double distanceFactor = imperial ? kKmPerMile : 1.0;
  const bool readable = m_inputs.pointCount > 0 && !trackFile.empty();
  if (readable)
    run = RunLongStep([&] {
      read = ReadReportTrack(trackFile, points, zone, track, stats);
      if (read != REPORT_TRACK_OK) return;
      for (int k = 0; k < kReportCharts; ++k) series[k] = BuildReportSeries(k, track, distanceFactor, altitudeFactor);
    });
  if (!readable || run != StepRun::Ran || read != REPORT_TRACK_OK) {
    OnTcnSelchangeChartTab(0);
    const std::string text = !readable || run != StepRun::Ran
                                 ? StepFailureText(run, kDecodeFailedMessage)
                                 : NamingFile(kDecodeFailedMessage, trackFile, WhyNotRead(read));
    ShowMessage(this, text, "Error", MsgIcon::Error);
    return true;
  }
  m_hasSection = true;
  g_ReportOptions.SetStatistics(stats);
  g_strReportStamp = stats.reportStamp;
  g_nReportAxisStep = ReportAxisStep(m_inputs.pointCount);
  m_imperial = imperial;
  g_dReportAltitudeFactor = altitudeFactor;
  g_dReportDistanceFactor = distanceFactor;
  for (const ReportPageIds& page : kReportPages) Ctl<QCheckBox>(page.check)->setChecked(true);
  OnTcnSelchangeChartTab(0);
  BuildCharts(series);

  ReportMapResult map = ReportMapResult::PageFailed;
  const ReportMapRequest mapRequest = ReportMapRequestFromSettings();
  ReportInputs mapInputs = m_inputs;
  ReportOptions mapOptions = g_ReportOptions;
  ReportMapFiles mapFiles;
  RefusedName mapRefused;
  const StepRun mapRun = RunLongStep([&] {
    ClearLastRefusedName();
    map = WriteTrackMapPage(track, mapRequest, mapInputs, mapOptions, mapFiles);
    mapRefused = LastRefusedName();
  });
  if (mapRun == StepRun::Ran) {
    m_inputs = mapInputs;
    g_ReportOptions = mapOptions;
    KeepReportMapFiles(map, mapFiles);
  }
  if (mapRun != StepRun::Ran) {
    ShowMessage(this, StepFailureText(mapRun, kMapFailedMessage), "ERROR", MsgIcon::Error);
  } else if (map == ReportMapResult::DataFailed || map == ReportMapResult::PageFailed) {
    const std::string& failedFile = !mapRefused.name.empty()             ? mapRefused.name
                                    : map == ReportMapResult::DataFailed ? mapFiles.dataPath
                                                                         : mapFiles.pagePath;
    ShowMessage(this, NamingFile(kMapFailedMessage, failedFile, WhyNotWritten(mapRefused)), "ERROR", MsgIcon::Error);
  }
  if (!g_strReportMapPagePath.empty() && (map == ReportMapResult::Written || map == ReportMapResult::Reused)) {
    // Before the window is shown: the browser's view then exists when the window is first made,
    // so the window is not made anew (unmapped and mapped again) once the page starts to load.
    m_browser->Navigate(QString::fromStdString(g_strReportMapPagePath));
  }
  Ctl<QPushButton>(IDC_REPORT_CREATE)->show();
  ApplyLanguage(g_nLanguage);
  return true;
}

void CREPDlg::BuildCharts(const std::array<ReportSeries, kReportCharts>& series) {
  // Drawn here: the charts are widgets of this thread. The window is being made, and the busy
  // pointer is up over all of it; no event is handled in the middle.
  std::array<QImage, kReportCharts> pictures;
  std::array<std::string, kReportCharts> paths;
  for (int k = 0; k < kReportCharts; ++k) {
    const ReportChartTitles titles = ReportChartTitlesOf(k, g_nLanguage, m_imperial);
    m_charts[k]->setChart(MakeReportChart(series[k], titles, g_nReportAxisStep));
    pictures[k] = RenderReportChart(series[k], titles, g_nReportAxisStep, kReportChartPictureSize)
                      .convertToFormat(QImage::Format_RGB32);
    paths[k] = g_strWorkDir + ReportChartBmpName(k, g_strReportStamp);
  }
  // Written on a worker: the pictures are only read there, and nothing here changes them meanwhile.
  std::array<bool, kReportCharts> written{};
  std::array<RefusedName, kReportCharts> refused;
  const StepRun run = RunLongStep([&] {
    for (int k = 0; k < kReportCharts; ++k) {
      const QImage& rgb = pictures[k];
      ClearLastRefusedName();
      written[k] = WriteDibFile(paths[k], rgb.width(), rgb.height(), reinterpret_cast<const uint32_t*>(rgb.constBits()),
                                static_cast<int>(rgb.bytesPerLine() / 4));
      refused[k] = LastRefusedName();
    }
  });
  if (run != StepRun::Ran) {
    std::string names;
    for (const std::string& path : paths) names += "\n" + path;
    ShowMessage(this, StepFailureText(run, kChartFailedMessage + names), "ERROR", MsgIcon::Error);
    return;
  }
  for (int k = 0; k < kReportCharts; ++k) {
    // Only a picture that exists is ever named in the report.
    if (written[k]) {
      g_ReportOptions.chartImageNames[k] = ReportChartBmpName(k, g_strReportStamp);
      continue;
    }
    std::string text = kChartFailedMessage + paths[k];
    if (refused[k].refusal != ReplaceRefusal::None) text += "\n" + WhyNotWritten(refused[k]);
    ShowMessage(this, text, "ERROR", MsgIcon::Error);
  }
}

void CREPDlg::OnTcnSelchangeChartTab(int index) {
  if (index < 0 || index >= static_cast<int>(kReportPages.size())) index = 0;
  // Hide before show: showing lays the window out at once, and a window laid out with two pages
  // in the same cells grows and stays grown.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t p = 0; p < kReportPages.size(); ++p) {
      const bool shown = static_cast<int>(p) == index;
      if (shown != (pass == 1)) continue;
      for (int id : {kReportPages[p].view, kReportPages[p].check, kReportPages[p].edit})
        if (QWidget* w = Ctl(id)) w->setVisible(shown);
    }
}

void CREPDlg::OnBnClickedCreateReport() {
  // What the work reads is taken here: the pages' boxes and descriptions, the names and folders.
  // The page's labels are the language's texts, which only a language change (input, refused
  // during the step) sets.
  ReportOptions o = g_ReportOptions;
  std::array<std::pair<std::string, std::string>, kReportCharts> jpegs;  // BMP and JPEG paths
  for (int k = 0; k < kReportCharts; ++k) {
    ReportItem& item = o.items[k];
    item.checked = Ctl<QCheckBox>(kReportPages[k].check)->isChecked();
    item.description = item.checked ? Ctl<QLineEdit>(kReportPages[k].edit)->text().toStdString() : std::string();
    const std::string& name = o.chartImageNames[k];
    if (!item.checked || name.empty() || name.size() < 4 || name.compare(name.size() - 4, 4, ".bmp") != 0) continue;
    jpegs[k] = {g_strWorkDir + name, ReportChartJpgName(k, g_strReportStamp)};
  }
  const ReportPageIds& map = kReportPages[kReportMapItem - 1];
  o.items[kReportMapItem].checked = Ctl<QCheckBox>(map.check)->isChecked();
  o.mapDescription = o.items[kReportMapItem].checked ? Ctl<QLineEdit>(map.edit)->text().toStdString() : std::string();
  o.reportPageName = "REPORT" + g_strReportStamp + ".html";
  const std::string workDir = g_strWorkDir, deviceName = g_strDeviceName, iconBase = CurrentIconBase();
  const int32_t pointCount = m_inputs.pointCount;
  const std::string path = workDir + o.reportPageName;

  ReportPageResult page = ReportPageResult::CreateFailed;
  KeptCloses closes;
  const StepRun run = RunLongStep(
      [&] {
        for (int k = 0; k < kReportCharts; ++k) {
          const auto& [bmp, jpg] = jpegs[k];
          if (!bmp.empty() && ConvertBmpToJpeg(QString::fromStdString(bmp), QString::fromStdString(workDir + jpg)))
            o.chartImageNames[k] = jpg;
        }
        ComputeReportAverages(o);
        page = WriteHtmlReport(path, o, pointCount, deviceName, iconBase);
      },
      &closes);
  // The pictures converted before a failure stay named, as when the page cannot be written.
  if (run == StepRun::Ran || run == StepRun::Failed) g_ReportOptions = o;
  SayCreated(run, page, path);
  CloseKeptWindows(closes);  // once the result is said
}

void CREPDlg::SayCreated(StepRun run, ReportPageResult page, const std::string& path) {
  const std::string failed = "Create Report failed!(1)";
  if (run != StepRun::Ran || page != ReportPageResult::Ok) {
    ShowMessage(this, CommandFailedText(run, failed), "Error", MsgIcon::Error);
    return;
  }
  const ShellOpenResult opened = TheShellOpener().Open(path);
  if (opened == ShellOpenResult::NotFound) {  // gone again before it could be shown
    ShowMessage(this, "Create Report failed!(2)", "Error", MsgIcon::Error);
    return;
  }
  // A desktop without a browser for it does not undo the report: it is there and can be saved.
  if (opened != ShellOpenResult::Opened)
    ShowMessage(this, kReportNotOpenedMessage + path, "Create Report", MsgIcon::Warning);
  Ctl<QPushButton>(IDC_REPORT_SAVE)->show();
}

void CREPDlg::OnBnClickedSaveReport() {
  FileDialogRequest request;
  request.owner = this;
  request.title = "Save As...";
  request.filters = {{"Report File (*.html)", "*.html"}};
  request.defaultExtension = "html";
  request.initialName = g_strReportStamp;
  request.overwritePrompt = true;
  const FileDialogResult chosen = TheFileDialogs().GetSaveFileName(request);
  BackToStartFolder();
  if (!chosen.accepted) {
    ShowMessage(this, "Save Report failed.", "Error", MsgIcon::Error);
    return;
  }
  // Taken here; the copies are made on a worker.
  const std::string workDir = g_strWorkDir, stamp = g_strReportStamp;
  const std::vector<std::string> names =
      ReportSetNames(g_ReportOptions, m_inputs.fromGeotagging, g_strReportPhotoPrefix);
  const ReportSetIcons icons = ReportSetIconsOf(g_ReportOptions);
  ReportSaveResult saved;
  KeptCloses closes;
  const StepRun run = RunLongStep([&] { saved = SaveReportSet(chosen.path, workDir, stamp, names, icons); }, &closes);
  BackToStartFolder();
  SaySaved(run, saved);
  CloseKeptWindows(closes);  // once the result is said
}

void CREPDlg::SaySaved(StepRun run, const ReportSaveResult& saved) {
  if (run != StepRun::Ran) {
    ShowMessage(this, CommandFailedText(run, "Save Report failed."), "Error", MsgIcon::Error);
    return;
  }
  if (!saved.folderMade) {
    ShowMessage(this, "Save Report failed.\n\nThe folder " + saved.folder + " cannot be made.", "Error",
                MsgIcon::Error);
    return;
  }
  if (!saved.failed.empty() || !saved.failedIcons.empty()) {
    std::string text = "Save Report failed.\n\nThese files could not be copied into " + saved.folder + ":";
    for (const std::string& name : saved.failed) text += "\n" + g_strWorkDir + name;
    for (const std::string& path : saved.failedIcons) text += "\n" + path;
    ShowMessage(this, text, "Error", MsgIcon::Error);
    return;
  }
  ShowMessage(this, "The report is saved in " + saved.folder, "Save Report", MsgIcon::Information);
}

void CREPDlg::ApplyLanguage(int language) {
  if (language < 0 || language > 4) language = 0;
  LoadGeoTexts(language);
  for (size_t p = 0; p < kReportPages.size(); ++p)
    if (auto* box = Ctl<QCheckBox>(kReportPages[p].check)) box->setText(UiText(*kJoinTexts[p]));
  m_ctl.SetTexts({
      {IDC_REPORT_DESC_LABEL, g_txtRepDescription},
      {IDC_REPORT_CREATE, g_txtRepCreate},
      {IDC_REPORT_SAVE, g_txtRepSave},
  });
  ApplyTabCaptions();
  for (int k = 0; k < kReportCharts; ++k)
    if (m_charts[k] && m_charts[k]->chart())
      SetReportChartTitles(m_charts[k]->chart(), ReportChartTitlesOf(k, language, m_imperial));
}

void CREPDlg::ApplyTabCaptions() {
  if (!m_tabs) return;
  for (int p = 0; p < static_cast<int>(kReportPages.size()); ++p) m_tabs->setTabText(p, UiText(*kTabTexts[p]));
  g_bReportLangChanged = false;
  // Longer captions (German) widen the window rather than hide tabs behind scroll arrows.
  const int needed = m_tabs->sizeHint().width() + 2 * layout()->contentsMargins().left() + 4;
  if (width() < needed) resize(needed, height());
}

bool CREPDlg::event(QEvent* e) {
  // Tab captions of a language change that reached the window while it was away.
  if (g_bReportLangChanged && (e->type() == QEvent::FocusIn || e->type() == QEvent::WindowActivate ||
                               e->type() == QEvent::MouseMove || e->type() == QEvent::Enter))
    ApplyTabCaptions();
  return KrvDialog::event(e);
}

void CREPDlg::closeEvent(QCloseEvent* event) {
  g_bReportDlgOpen = false;
  hide();
  event->ignore();  // hidden, not destroyed: the next report click builds a new window
}

bool ReportWindowBeingMade() {
  return g_reportBeingMade;
}

void OpenReportWindow(QWidget* geoWindow) {
  if (g_reportBeingMade) return;
  if (g_pReportDlg && g_bReportDlgOpen) {
    g_pReportDlg->show();
    g_pReportDlg->raise();
    return;
  }
  if (g_pReportDlg) {
    g_pReportDlg->hide();
    delete g_pReportDlg;
    g_pReportDlg = nullptr;
  }
  // A close asked meanwhile (the geotagging window's takes this window with it) waits for the end.
  const WindowMaking making;
  // The charts are drawn on this thread between the steps: the pointer stays busy over it all.
  const BusyPointer pointer;
  const QScopedValueRollback<bool> beingMade(g_reportBeingMade, true);
  g_pReportDlg = new CREPDlg();
  g_pReportDlg->Create(geoWindow);
  g_pReportDlg->show();
  g_bReportDlgOpen = true;
}

void CloseReportWindow() {
  g_bReportDlgOpen = false;
  if (!g_pReportDlg) return;
  g_pReportDlg->hide();
  // Deleted from the event loop: the close can come from the report window's own handler (a kept
  // close carried out once its step is over), which still runs.
  g_pReportDlg->deleteLater();
  g_pReportDlg = nullptr;
}

void ApplyReportLanguage(int language) {
  if (!g_pReportDlg || !g_bReportDlgOpen) return;
  g_bReportLangChanged = true;
  g_pReportDlg->ApplyLanguage(language);
}
