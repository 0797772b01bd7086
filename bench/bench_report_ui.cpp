// A report for a 10,000-point section (the longest a section file holds): the window built as the
// report button builds it (section read, eight charts on screen and as BMP pictures, the REPGM_
// map page), then Create Report (eight JPEG pictures and the HTML page). Core steps alone are
// timed too. Runs offscreen; the page is "opened" by a stand-in, so no browser starts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <clocale>
#include <filesystem>
#include <string>

#include "BenchLog.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "platform/ShellOpener.h"
#include "report/ReportCharts.h"
#include "report/ReportHtml.h"
#include "report/ReportMapPage.h"
#include "report/ReportTrack.h"
#include "report/ui/ReportDlg.h"
#include "sections/TrackSection.h"

namespace {

namespace fs = std::filesystem;

class NoOpener : public ShellOpener {
 public:
  ShellOpenResult Open(const std::string&) override { return ShellOpenResult::Opened; }
};

struct Section {
  Section() : log(10000, "report") {
    log.Prepare();
    g_strWorkDir = (log.dir / "out").string() + "/";
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(log.log, log.dir / "out", SectionSplitOptions(), names);
    ok = split.result == SPLIT_OK && !split.sections.empty() && split.sections[0].pointCount == 10000;
    if (ok) section = split.sections[0];
  }
  void Inputs() const {
    g_strWorkDir = (log.dir / "out").string() + "/";
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_nReportPointCount = section.pointCount;
    g_strReportTrackFile = g_strWorkDir + section.fileName;
    g_strReportTrackColor = "ff0000";
    g_nReportPushCount = section.pushCount;
    g_bReportFromGeotagging = true;
  }
  BenchLog log;
  LogSection section;
  bool ok = false;
};

const Section& Data() {
  static const Section data;
  return data;
}

void BM_ReportWindowAndReport(benchmark::State& state) {
  const Section& d = Data();
  if (!d.ok) return state.SkipWithError("cannot cut the section");
  NoOpener opener;
  ShellOpener* previous = SetShellOpener(&opener);
  for (auto _ : state) {
    d.Inputs();
    CloseReportWindow();
    OpenReportWindow(nullptr);
    if (!g_pReportDlg || !g_pReportDlg->HasSection()) return state.SkipWithError("no report");
    g_pReportDlg->OnBnClickedCreateReport();
    if (g_ReportOptions.chartImageNames[7].find(".jpg") == std::string::npos) return state.SkipWithError("no JPEG");
  }
  CloseReportWindow();
  SetShellOpener(previous);
  state.SetItemsProcessed(state.iterations() * 10000);
}

// The parts without Qt: read, the eight series, map page and data file, the HTML page.
void BM_ReportCoreSteps(benchmark::State& state) {
  const Section& d = Data();
  if (!d.ok) return state.SkipWithError("cannot cut the section");
  for (auto _ : state) {
    d.Inputs();
    ReportTrack track;
    ReportTrackStats stats;
    if (ReadReportTrack(g_strReportTrackFile, 10000, track, stats) != REPORT_TRACK_OK)
      return state.SkipWithError("cannot read");
    size_t labels = 0;
    for (int k = 0; k < 8; ++k) labels += BuildReportSeries(k, track, 1.0, 1.0).labels.size();
    benchmark::DoNotOptimize(labels);
    ReportInputs inputs = CurrentReportInputs();
    ReportOptions options;
    options.SetStatistics(stats);
    ReportMapFiles mapFiles;
    const ReportMapResult map = WriteTrackMapPage(track, ReportMapRequestFromSettings(), inputs, options, mapFiles);
    if (map != ReportMapResult::Written) return state.SkipWithError("no map");
    KeepReportMapFiles(map, mapFiles);
    options.reportPageName = "REPORT.html";
    if (WriteHtmlReport(g_strWorkDir + "REPORT.html", options, 10000, "KRV-505", "x") != ReportPageResult::Ok)
      return state.SkipWithError("no page");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

BENCHMARK(BM_ReportWindowAndReport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportCoreSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  LoadGeoTexts(0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
