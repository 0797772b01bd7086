// The report window on sections of demo tracks: its nine pages, the chart pictures and the map
// page it writes, the decode failure, the open/close rule of the report button, relabelling,
// Create Report (JPEG pictures, the page opened) and Save Report; then those commands once more as
// a user gives them: clicks on the tabs, the page boxes and the buttons, typed descriptions.
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/base/LongStep.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextGeo.h"
#include "demo/DemoTracks.h"
#include "geotag/ui/PickerFixture.h"
#include "platform/qt/BrowserView.h"
#include "report/ReportOptions.h"
#include "report/ui/ReportDlg.h"
#include "sections/TrackSection.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
namespace fs = std::filesystem;

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Spread of the grey values: a blank or single-colour picture gives about 0.
double GreyDeviation(const QImage& image) {
  double sum = 0, sum2 = 0;
  const int n = image.width() * image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const double g = qGray(image.pixel(x, y));
      sum += g;
      sum2 += g * g;
    }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

class ReportWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    work = tmp.path() / "work";
    fs::create_directories(work);
    g_strWorkDir = work.string() + "/";
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    g_strDeviceName = "KRV-505";
    LoadGeoTexts(0);
  }
  void TearDown() override {
    CloseReportWindow();
    UiTest::TearDown();
  }
  // The first section of a demo track (or of the given records), cut as the geotagging window does.
  LogSection Section(const std::vector<TesRecord>& records) {
    const fs::path log = tmp.path() / "track.TES";
    EXPECT_TRUE(WriteLogFile(log.string(), records));
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(log, work, SectionSplitOptions(), names);
    EXPECT_EQ(split.result, SPLIT_OK);
    EXPECT_FALSE(split.sections.empty());
    return split.sections.empty() ? LogSection() : split.sections.front();
  }
  LogSection DemoSection(int track = 0) { return Section(MakeDemoTrack(DemoTrackSet()[track])); }
  // What the report button stores before it opens the window.
  void Inputs(const LogSection& s) {
    g_nReportPointCount = s.pointCount;
    g_strReportTrackFile = g_strWorkDir + s.fileName;
    g_strReportTrackColor = ReportTrackColorText(255, 0, 0);
    g_nReportLineWidth = ReportLineWidthFromIndex(4);
    g_nReportPushCount = s.pushCount;
    g_bReportFromGeotagging = true;
  }
  CREPDlg& Open() {
    OpenReportWindow(nullptr);
    EXPECT_NE(g_pReportDlg, nullptr);
    return *g_pReportDlg;
  }
  void MaybeShoot(QWidget* w, const std::string& name) {
    QCoreApplication::processEvents();
    if (const char* dir = std::getenv("KRV_REPORT_SHOTS"))
      w->grab().save(QString::fromStdString(std::string(dir) + "/" + name));
  }
  fs::path work;
};

TEST_F(ReportWindowTest, BuildsPagesPicturesAndMapOfASection) {
  const LogSection s = DemoSection();
  Inputs(s);
  CREPDlg& dlg = Open();
  ASSERT_TRUE(dlg.HasSection());
  EXPECT_TRUE(g_bReportDlgOpen);
  EXPECT_EQ(dlg.windowTitle(), "KRV_Tool <Report>");
  auto* tabs = Ctl<QTabBar>(dlg, IDC_REPORT_TAB);
  ASSERT_EQ(tabs->count(), 9);
  const char* captions[] = {"Speed",      "Altitude",  "Heading",    "Distance", "Speed_J",
                            "Altitude_J", "Heading_J", "Distance_J", "Track Map"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(tabs->tabText(i), captions[i]);
  for (const ReportPageIds& p : kReportPages) {
    EXPECT_TRUE(Ctl<QCheckBox>(dlg, p.check)->isChecked()) << p.check;
    EXPECT_EQ(!Ctl<QCheckBox>(dlg, p.check)->isHidden(), p.check == 1286);  // page 0 is shown
    EXPECT_EQ(!dlg.Ctl(p.view)->isHidden(), p.view == 1280);
  }
  EXPECT_EQ(Ctl<QCheckBox>(dlg, 1291)->text(), "Speed_Journey Chart(Join to the Report)");
  EXPECT_FALSE(Ctl<QPushButton>(dlg, IDC_REPORT_CREATE)->isHidden());
  EXPECT_TRUE(Ctl<QPushButton>(dlg, IDC_REPORT_SAVE)->isHidden());

  // Tab 8 shows the browser with its box and edit, and only those.
  tabs->setCurrentIndex(8);
  EXPECT_FALSE(dlg.Ctl(IDC_REPORT_BROWSER)->isHidden());
  EXPECT_TRUE(dlg.Ctl(1280)->isHidden());
  EXPECT_FALSE(dlg.Ctl(1116)->isHidden());
  EXPECT_FALSE(dlg.Ctl(IDC_REPORT_DESC_LABEL)->isHidden());
  dlg.OnTcnSelchangeChartTab(12);  // an unknown index shows page 0
  EXPECT_FALSE(dlg.Ctl(1280)->isHidden());

  const std::string stamp = "2013-03-25T08-20-30";  // the walk starts 00:20:30 UTC, zone +8
  EXPECT_EQ(g_strReportStamp, stamp);
  EXPECT_EQ(g_nReportAxisStep, 75);  // 1200 points
  const char* prefixes[] = {"SPD", "ALT", "HEAD", "DIS", "JSPD", "JALT", "JHEAD", "JDIS"};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(prefixes[k]);
    const std::string name = std::string(prefixes[k]) + stamp + ".bmp";
    EXPECT_EQ(g_ReportOptions.chartImageNames[k], name);
    const std::string bmp = krvtest::ReadFile(work / name);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(Le32(bmp, 18), static_cast<uint32_t>(kReportChartPictureSize.width()));
    EXPECT_EQ(Le32(bmp, 22), static_cast<uint32_t>(kReportChartPictureSize.height()));
    const QImage picture(QString::fromStdString((work / name).string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(GreyDeviation(picture), 10.0);
    // One category label every step rows, whatever repeats.
    auto* axis = qobject_cast<QCategoryAxis*>(dlg.ChartView(k)->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->count(), (1200 + 74) / 75);
    EXPECT_EQ(dlg.ChartView(k)->chart()->title().toStdString(), captions[k]);
    if (const char* dir = std::getenv("KRV_REPORT_SHOTS"))
      picture.save(QString::fromStdString(std::string(dir) + "/picture_" + prefixes[k] + ".png"));
  }
  EXPECT_EQ(g_ReportOptions.mapPageName, "REPGM_20130325082030.html");
  EXPECT_TRUE(fs::exists(work / "REPGM_20130325082030.html"));
  EXPECT_TRUE(fs::exists(work / "REPGM_20130325082030.xml"));
  EXPECT_FALSE(dlg.Inputs().fromGeotagging);
  EXPECT_EQ(g_ReportOptions.totalSeconds, 1199 * 5);
  // The Track Map page shows the map page in the browser.
  auto* browser = Ctl<BrowserView>(dlg, IDC_REPORT_BROWSER);
  bool loaded = false;
  QObject::connect(browser, &BrowserView::DocumentComplete, [&loaded] { loaded = true; });
  ASSERT_TRUE(WaitFor([&] { return loaded; }));
  EXPECT_EQ(browser->url().toLocalFile().toStdString(), (work / "REPGM_20130325082030.html").string());
  tabs->setCurrentIndex(0);
  tabs->setCurrentIndex(8);
  EXPECT_FALSE(browser->isHidden());
  if (std::getenv("KRV_REPORT_SHOTS")) {
    ASSERT_TRUE(pickertest::WaitForPageFrames(*browser));
    MaybeShoot(&dlg, "report_map.png");
  }
}

TEST_F(ReportWindowTest, RepeatedLabelsKeepALabelEveryStep) {
  // 45 points standing still: every journey label is "0.00", every time label differs.
  std::vector<TesRecord> records;
  for (int i = 0; i < 45; ++i) records.push_back(krvtest::Rec(2013, 3, 25, 2, 0, i, 25.0, 121.5, 10));
  Inputs(Section(records));
  CREPDlg& dlg = Open();
  ASSERT_TRUE(dlg.HasSection());
  EXPECT_EQ(g_nReportAxisStep, 3);
  for (int k : {0, 4}) {
    auto* axis = qobject_cast<QCategoryAxis*>(dlg.ChartView(k)->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->count(), 15) << k;
    EXPECT_EQ(axis->endValue(axis->categoriesLabels().last()), 42.0);
  }
  // A picture of a flat line still shows its axes and titles.
  EXPECT_GT(GreyDeviation(QImage(QString::fromStdString((work / g_ReportOptions.chartImageNames[4]).string()))), 5.0);
}

TEST_F(ReportWindowTest, UnreadableSectionShowsTheDecodeFailure) {
  // The file is named, and why, where one was read.
  const struct {
    int32_t points;
    bool file;
    const char* why;
  } cases[] = {
      {0, true, ""}, {5, false, "cannot be opened."}, {100000, true, "holds fewer points than its section names."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    CloseReportWindow();
    Inputs(DemoSection());
    g_nReportPointCount = c.points;
    if (!c.file) g_strReportTrackFile = g_strWorkDir + "missing.tef";
    std::string text = "Decode Log file (*.tef) failed!(Report)";
    if (*c.why) text += "\n\n" + g_strReportTrackFile + "\n" + c.why;
    notifier.Expect(text, "Error", MsgIcon::Error);
    CREPDlg& dlg = Open();
    notifier.Verify();
    EXPECT_FALSE(dlg.HasSection());
    EXPECT_TRUE(g_bReportDlgOpen);  // the window still counts as open
    EXPECT_TRUE(Ctl<QPushButton>(dlg, IDC_REPORT_CREATE)->isHidden());
    EXPECT_TRUE(krvtest::ListFiles(work, "SPD").empty());
  }
}

TEST_F(ReportWindowTest, UnwritableOutputsAreReportedAndNeverEmbedded) {
  // Folders in the way of the speed picture and of the map page.
  const std::string stamp = "2013-03-25T08-20-30";
  fs::create_directories(work / ("SPD" + stamp + ".bmp") / "x");
  fs::create_directories(work / "REPGM_20130325082030.html" / "x");
  Inputs(DemoSection());
  const std::string why = "\nis not a regular file: it is not replaced.";
  notifier.Expect("Writing the chart picture failed: " + g_strWorkDir + "SPD" + stamp + ".bmp" + why, "ERROR",
                  MsgIcon::Error);
  notifier.Expect("Convert Report Track HTM failed!\n\n" + g_strWorkDir + "REPGM_20130325082030.html" + why, "ERROR",
                  MsgIcon::Error);
  CREPDlg& dlg = Open();
  notifier.Verify();
  ASSERT_TRUE(dlg.HasSection());
  EXPECT_EQ(g_ReportOptions.chartImageNames[0], "");
  EXPECT_EQ(g_ReportOptions.chartImageNames[1], "ALT" + stamp + ".bmp");
  Click(dlg, IDC_REPORT_CREATE);
  const std::string page = krvtest::ReadFile(work / ("REPORT" + stamp + ".html"));
  EXPECT_EQ(page.find("\"SPD" + stamp), std::string::npos);
  EXPECT_NE(page.find("\"ALT" + stamp + ".jpg\""), std::string::npos);
}

// Making the report reads the section and writes the chart pictures on workers, and draws the
// charts between those steps under the busy pointer; Save Report copies on a worker too.
TEST_F(ReportWindowTest, TheReportsFilesAreMadeOnWorkersAndItsChartsDrawnUnderTheBusyPointer) {
  const std::string stamp = "2013-03-25T08-20-30";
  const fs::path picture = work / ("SPD" + stamp + ".bmp");
  const fs::path reports = tmp.path() / "Reports";
  fs::create_directories(reports);
  // Whether the speed picture, and the saved set, were there as each step began.
  std::vector<std::pair<bool, bool>> atStep;
  SetLongStepWorkHookForTest([&] { atStep.emplace_back(fs::exists(picture), fs::exists(reports / stamp)); });
  struct DrawnCharts : QObject {
    int drawn = 0, busy = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      // A picture's chart is drawn by a view of its own, shown off screen to be laid out.
      const auto* view = qobject_cast<QChartView*>(watched);
      if (event->type() == QEvent::Show && view && view->testAttribute(Qt::WA_DontShowOnScreen)) {
        ++drawn;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::WaitCursor) ++busy;
      }
      return false;
    }
  } charts;
  qApp->installEventFilter(&charts);
  Inputs(DemoSection());
  CREPDlg& dlg = Open();
  qApp->removeEventFilter(&charts);
  ASSERT_TRUE(dlg.HasSection());
  EXPECT_GE(charts.drawn, kReportCharts);
  EXPECT_EQ(charts.busy, charts.drawn) << "a chart drawn under the arrow pointer";
  // The section, the pictures, the map page.
  EXPECT_EQ(atStep, (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}, {true, false}}));
  EXPECT_EQ(g_ReportOptions.chartImageNames[0], "SPD" + stamp + ".bmp");
  Click(dlg, IDC_REPORT_CREATE);
  atStep.clear();
  dialogs.AnswerSave((reports / "any.html").string());
  notifier.Expect("The report is saved in " + (reports / stamp).string(), "Save Report", MsgIcon::Information);
  Click(dlg, IDC_REPORT_SAVE);
  notifier.Verify();
  SetLongStepWorkHookForTest(nullptr);
  EXPECT_EQ(atStep, (std::vector<std::pair<bool, bool>>{{true, false}})) << "not copied on a worker";
  EXPECT_TRUE(fs::exists(reports / stamp / ("REPORT" + stamp + ".html")));
}

// Create Report converts the pictures and writes the page on a worker, under the busy pointer;
// a click, a key and the window system's close come meanwhile: the input is refused, the close
// kept until the page is opened and Save Report offered.
TEST_F(ReportWindowTest, CreateReportWritesOnAWorkerRefusesInputAndKeepsACloseUntilTheResult) {
  Inputs(DemoSection());
  CREPDlg& dlg = Open();
  ASSERT_TRUE(dlg.HasSection());
  const std::string stamp = g_strReportStamp;
  std::vector<fs::path> made = {work / ("REPORT" + stamp + ".html")};
  const char* prefixes[] = {"SPD", "ALT", "HEAD", "DIS", "JSPD", "JALT", "JHEAD", "JDIS"};
  for (const char* prefix : prefixes) made.push_back(work / (prefix + stamp + ".jpg"));
  auto* speedBox = Ctl<QCheckBox>(dlg, kReportPages[0].check);
  auto* speedText = Ctl<QLineEdit>(dlg, kReportPages[0].edit);
  auto* save = Ctl<QPushButton>(dlg, IDC_REPORT_SAVE);
  std::vector<bool> seenBefore;
  bool running = false, busy = false, shownDuringStep = false;
  SetLongStepWorkHookForTest([&] {
    for (const fs::path& f : made) seenBefore.push_back(fs::exists(f));
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          running = LongStepRunning();
          const QCursor* cursor = QGuiApplication::overrideCursor();
          busy = cursor && cursor->shape() == Qt::WaitCursor;
          const QPointF centre = QRectF(speedBox->rect()).center();
          QApplication::postEvent(
              speedBox, new QMouseEvent(QEvent::MouseButtonPress, centre, speedBox->mapToGlobal(centre), Qt::LeftButton,
                                        Qt::LeftButton, Qt::NoModifier));
          QApplication::postEvent(speedBox,
                                  new QMouseEvent(QEvent::MouseButtonRelease, centre, speedBox->mapToGlobal(centre),
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
          QApplication::postEvent(speedText, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
          QApplication::postEvent(speedText, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"));
          QueueWindowSystemClose(&dlg);
          QApplication::processEvents();
          shownDuringStep = dlg.isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const LookAtClose atClose(&dlg, [&] { return shell.opened.size() == 1 && !save->isHidden(); });
  Click(dlg, IDC_REPORT_CREATE);
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_EQ(seenBefore.size(), made.size()) << "written on the window thread";
  EXPECT_EQ(seenBefore, std::vector<bool>(made.size(), false));
  EXPECT_TRUE(running);
  EXPECT_TRUE(busy) << "the arrow pointer during the step";
  EXPECT_TRUE(shownDuringStep) << "closed under the step";
  for (const fs::path& f : made) EXPECT_TRUE(fs::exists(f)) << f;
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the result was said";
  EXPECT_FALSE(g_bReportDlgOpen);
  EXPECT_EQ(shell.opened, std::vector<std::string>{made[0].string()});
  EXPECT_TRUE(speedBox->isChecked()) << "a click ran during the step";
  EXPECT_EQ(speedText->text(), "") << "a key ran during the step";
  EXPECT_EQ(g_ReportOptions.chartImageNames[0], "SPD" + stamp + ".jpg");
}

// No thread to be had: the window says so in its language, and blames no file; nothing is
// created or saved.
TEST_F(ReportWindowTest, WorkThatCannotStartSaysSoInTheWindowsLanguage) {
  const struct {
    int language;
    const char* text;
  } languages[] = {
      {0, "The work could not be started: the system has no room for another thread."},
      {3, "Die Arbeit konnte nicht begonnen werden: Das System hat keinen Platz für einen weiteren Thread."},
  };
  const fs::path reports = tmp.path() / "Reports";
  fs::create_directories(reports);
  // The browser's own threads start with the first window that shows a page; only the report's
  // steps are to meet the limit.
  Inputs(DemoSection());
  Open();
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    g_nLanguage = l.language;
    LoadGeoTexts(l.language);
    CloseReportWindow();
    Inputs(DemoSection());
    notifier.Expect(l.text, "Error", MsgIcon::Error);
    {
      const NoNewThreads limit;
      Open();
    }
    notifier.Verify();
    EXPECT_FALSE(g_pReportDlg->HasSection());

    CloseReportWindow();
    CREPDlg& dlg = Open();
    ASSERT_TRUE(dlg.HasSection());
    const std::vector<std::string> before = krvtest::ListFiles(work);
    notifier.Expect(std::string("Create Report failed!(1)\n\n") + l.text, "Error", MsgIcon::Error);
    {
      const NoNewThreads limit;
      Click(dlg, IDC_REPORT_CREATE);
    }
    notifier.Verify();
    EXPECT_EQ(krvtest::ListFiles(work), before) << "created all the same";
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_TRUE(Ctl<QPushButton>(dlg, IDC_REPORT_SAVE)->isHidden());

    Click(dlg, IDC_REPORT_CREATE);
    shell.opened.clear();
    dialogs.AnswerSave((reports / "any.html").string());
    notifier.Expect(std::string("Save Report failed.\n\n") + l.text, "Error", MsgIcon::Error);
    {
      const NoNewThreads limit;
      Click(dlg, IDC_REPORT_SAVE);
    }
    notifier.Verify();
    EXPECT_TRUE(fs::is_empty(reports)) << "saved all the same";
  }
}

TEST_F(ReportWindowTest, AClickWhileOpenKeepsTheReportAfterACloseRebuildsIt) {
  const LogSection walk = DemoSection(0);
  Inputs(walk);
  CREPDlg* first = &Open();
  const std::string firstStamp = g_strReportStamp;
  const ReportOptions firstOptions = g_ReportOptions;
  const LogSection ride = DemoSection(2);
  Inputs(ride);
  EXPECT_EQ(&Open(), first);  // shown again, unchanged
  EXPECT_EQ(g_strReportStamp, firstStamp);
  EXPECT_EQ(first->Inputs().pointCount, walk.pointCount);  // its own snapshot, not the new click's
  EXPECT_EQ(g_ReportOptions.totalSeconds, firstOptions.totalSeconds);

  first->close();
  EXPECT_FALSE(g_bReportDlgOpen);
  CREPDlg& second = Open();
  EXPECT_TRUE(g_bReportDlgOpen);
  EXPECT_EQ(second.Inputs().pointCount, ride.pointCount);
  EXPECT_NE(g_strReportStamp, firstStamp);
  EXPECT_EQ(g_ReportOptions.reportPageName, "");  // a fresh record for a new window
}

TEST_F(ReportWindowTest, LanguageSwitchRelabelsEverything) {
  Inputs(DemoSection());
  CREPDlg& dlg = Open();
  const struct {
    int language;
    const char* tab0;
    const char* box0;
    const char* create;
    const char* file;
  } cases[] = {{1, nullptr, nullptr, nullptr, "report_zh_TW.png"},
               {2, nullptr, nullptr, nullptr, "report_zh_CN.png"},
               {3, nullptr, nullptr, nullptr, "report_de.png"},
               {4, nullptr, nullptr, nullptr, "report_ja.png"},
               {0, "Speed", "Speed Chart(Join to the Report)", "Create Report", "report_en.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ApplyReportLanguage(c.language);
    auto* tabs = Ctl<QTabBar>(dlg, IDC_REPORT_TAB);
    LoadGeoTexts(c.language);
    EXPECT_EQ(tabs->tabText(0).toStdString(), g_txtRepTabSpeed);
    EXPECT_EQ(tabs->tabText(8).toStdString(), g_txtRepTabTrackMap);
    EXPECT_EQ(Ctl<QCheckBox>(dlg, 1286)->text().toStdString(), g_txtRepJoinSpeed);
    EXPECT_EQ(Ctl<QLabel>(dlg, IDC_REPORT_DESC_LABEL)->text().toStdString(), g_txtRepDescription);
    EXPECT_EQ(Ctl<QPushButton>(dlg, IDC_REPORT_CREATE)->text().toStdString(), g_txtRepCreate);
    EXPECT_EQ(dlg.ChartView(5)->chart()->title().toStdString(), g_strChartAltitudeJ);
    EXPECT_EQ(dlg.ChartView(5)->chart()->axes(Qt::Horizontal).value(0)->titleText().toStdString(), g_strAxisJourney);
    if (c.tab0) {
      EXPECT_EQ(tabs->tabText(0), c.tab0);
      EXPECT_EQ(Ctl<QCheckBox>(dlg, 1286)->text(), c.box0);
      EXPECT_EQ(Ctl<QPushButton>(dlg, IDC_REPORT_CREATE)->text(), c.create);
    }
    MaybeShoot(&dlg, c.file);
  }
  // A hidden window is not relabelled; it is rebuilt at the next click anyway.
  dlg.close();
  ApplyReportLanguage(3);
  EXPECT_EQ(Ctl<QTabBar>(dlg, IDC_REPORT_TAB)->tabText(0), "Speed");
}

// Titles over the values they name: a unit change reaching a drawn report (as the geotagging
// window passes it on) leaves each chart in the units it was drawn in, also when the language
// changes then; the next report is drawn in the new units.
TEST_F(ReportWindowTest, AUnitChangeLeavesDrawnChartsTitledInTheirOwnUnits) {
  const auto titles = [](CREPDlg& dlg, int chart) {
    QChart* c = dlg.ChartView(chart)->chart();
    return c->axes(Qt::Horizontal).value(0)->titleText().toStdString() + " / " +
           c->axes(Qt::Vertical).value(0)->titleText().toStdString();
  };
  const auto firstValue = [](CREPDlg& dlg, int chart) {
    auto* line = qobject_cast<QLineSeries*>(dlg.ChartView(chart)->chart()->series().value(0));
    return line && line->count() ? line->at(0).y() : std::nan("");
  };
  const LogSection s = DemoSection();
  Inputs(s);
  g_bImperial = false;
  CREPDlg* dlg = &Open();
  ASSERT_TRUE(dlg->HasSection());
  const double metres = firstValue(*dlg, 1);
  EXPECT_EQ(titles(*dlg, 1), "Time / Altitude(Meter)");
  EXPECT_EQ(titles(*dlg, 4), "Journey(Km) / Speed(Km/Hr)");

  g_bImperial = true;
  ApplyReportLanguage(0);
  EXPECT_EQ(titles(*dlg, 1), "Time / Altitude(Meter)");
  EXPECT_EQ(titles(*dlg, 4), "Journey(Km) / Speed(Km/Hr)");
  EXPECT_EQ(titles(*dlg, 7), "Journey(Km) / Distance(Km)");
  EXPECT_EQ(firstValue(*dlg, 1), metres);
  ApplyReportLanguage(4);
  EXPECT_EQ(titles(*dlg, 1), "時刻 / 高度(m)");
  EXPECT_EQ(titles(*dlg, 4), "行程(km) / 速度(km/h)");
  EXPECT_EQ(dlg->ChartView(1)->chart()->title().toStdString(), "高度");

  // A new report after a close: feet and miles, and titled so.
  dlg->close();
  ApplyReportLanguage(0);
  dlg = &Open();
  EXPECT_EQ(titles(*dlg, 1), "Time / Altitude(Feet)");
  EXPECT_EQ(titles(*dlg, 4), "Journey(Mile) / Speed(Mile/Hr)");
  EXPECT_NEAR(firstValue(*dlg, 1), metres * 3.28084, 0.006);
}

TEST_F(ReportWindowTest, CreateAndSaveTheReport) {
  Inputs(DemoSection());
  CREPDlg& dlg = Open();
  const std::string stamp = g_strReportStamp;
  for (int id : {1287, 1288, 1293, 1292, 1294, 1296}) Ctl<QCheckBox>(dlg, id)->setChecked(false);
  Ctl<QLineEdit>(dlg, 1113)->setText("Speed \"quoted\" </script> a & b");
  Click(dlg, IDC_REPORT_CREATE);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], g_strWorkDir + "REPORT" + stamp + ".html");
  EXPECT_FALSE(Ctl<QPushButton>(dlg, IDC_REPORT_SAVE)->isHidden());
  EXPECT_EQ(g_ReportOptions.chartImageNames[0], "SPD" + stamp + ".jpg");
  EXPECT_EQ(g_ReportOptions.chartImageNames[4], "JSPD" + stamp + ".jpg");
  EXPECT_EQ(g_ReportOptions.chartImageNames[1], "ALT" + stamp + ".bmp");  // not chosen: stays
  const QImage jpeg(QString::fromStdString(g_strWorkDir + "SPD" + stamp + ".jpg"), "JPG");
  ASSERT_FALSE(jpeg.isNull());
  EXPECT_EQ(jpeg.size(), kReportChartPictureSize);
  EXPECT_GT(GreyDeviation(jpeg), 10.0);
  EXPECT_EQ(g_ReportOptions.items[0].description, "Speed \"quoted\" </script> a & b");
  const std::string page = krvtest::ReadFile(work / ("REPORT" + stamp + ".html"));
  EXPECT_NE(page.find("<iframe src=\"REPGM_20130325082030.html\""), std::string::npos);

  // Saving: the set lands in <chosen folder>/<stamp>/; a second save goes to a new folder.
  const fs::path reports = tmp.path() / "Reports";
  fs::create_directories(reports);
  dialogs.AnswerSave((reports / "myname.html").string());
  notifier.Expect("The report is saved in " + (reports / stamp).string(), "Save Report", MsgIcon::Information);
  Click(dlg, IDC_REPORT_SAVE);
  notifier.Verify();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, "Save As...");
  EXPECT_EQ(dialogs.Requests()[0].initialName, stamp);
  EXPECT_EQ(
      krvtest::ListFiles(reports / stamp),
      (std::vector<std::string>{"JSPD" + stamp + ".jpg", "REPGM_20130325082030.html", "REPGM_20130325082030.xml",
                                "REPGM_20130325082030.xml.js", "REPORT" + stamp + ".html", "SPD" + stamp + ".jpg"}));
  EXPECT_FALSE(fs::exists(reports / "myname.html"));
  // The saved pages name no icon of this computer's program folder.
  for (const std::string& page : {"REPORT" + stamp + ".html", std::string("REPGM_20130325082030.html")})
    EXPECT_EQ(krvtest::ReadFile(reports / stamp / page).find("file:"), std::string::npos) << page;
  EXPECT_NE(krvtest::ReadFile(work / ("REPORT" + stamp + ".html")).find("file:"), std::string::npos);

  // Map unchecked, no chart: the page alone, in a folder of its own.
  for (const ReportPageIds& p : kReportPages) Ctl<QCheckBox>(dlg, p.check)->setChecked(false);
  Click(dlg, IDC_REPORT_CREATE);
  dialogs.AnswerSave((reports / "x.html").string());
  notifier.Expect("The report is saved in " + (reports / (stamp + "_2")).string(), "Save Report", MsgIcon::Information);
  Click(dlg, IDC_REPORT_SAVE);
  notifier.Verify();
  EXPECT_EQ(krvtest::ListFiles(reports / (stamp + "_2")), std::vector<std::string>{"REPORT" + stamp + ".html"});

  // A source that went away is named.
  Ctl<QCheckBox>(dlg, 1290)->setChecked(true);
  Click(dlg, IDC_REPORT_CREATE);
  fs::remove(work / "REPGM_20130325082030.xml");
  dialogs.AnswerSave((reports / "x.html").string());
  notifier.Expect("Save Report failed.\n\nThese files could not be copied into " + (reports / (stamp + "_3")).string() +
                      ":\n" + g_strWorkDir + "REPGM_20130325082030.xml",
                  "Error", MsgIcon::Error);
  Click(dlg, IDC_REPORT_SAVE);
  notifier.Verify();

  dialogs.CancelSave();
  notifier.Expect("Save Report failed.", "Error", MsgIcon::Error);
  Click(dlg, IDC_REPORT_SAVE);
  notifier.Verify();

  // Written but not shown: said, and the set can still be saved; a page gone again is a failure.
  shell.result = ShellOpenResult::NoProgram;
  notifier.Expect(kReportNotOpenedMessage + g_strWorkDir + "REPORT" + stamp + ".html", "Create Report",
                  MsgIcon::Warning);
  Click(dlg, IDC_REPORT_CREATE);
  notifier.Verify();
  EXPECT_FALSE(Ctl<QPushButton>(dlg, IDC_REPORT_SAVE)->isHidden());
  shell.result = ShellOpenResult::NotFound;
  notifier.Expect("Create Report failed!(2)", "Error", MsgIcon::Error);
  Click(dlg, IDC_REPORT_CREATE);
  notifier.Verify();
}

// ---- as a user: clicks on tabs, boxes and buttons, typed descriptions ----

TEST_F(ReportWindowTest, ByUserTheClickedPagesMakeTheReportThatIsSaved) {
  using Names = std::vector<std::string>;
  const LogSection section = DemoSection();
  const fs::path reports = tmp.path() / "Reports";
  // A click on tab k, then on the page's own box when `toggle`.
  const auto page = [&](int k, bool toggle) {
    auto* tabs = Ctl<QTabBar>(*g_pReportDlg, IDC_REPORT_TAB);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(k).center());
    ASSERT_EQ(tabs->currentIndex(), k);
    if (toggle) ClickButton(Ctl<QCheckBox>(*g_pReportDlg, kReportPages[k].check));
  };
  const auto describe = [&](int k, const QString& text) {
    auto* edit = Ctl<QLineEdit>(*g_pReportDlg, kReportPages[k].edit);
    edit->setFocus();
    TypeText(edit, text);
  };
  const auto button = [&](int id) { ClickButton(Ctl<QPushButton>(*g_pReportDlg, id)); };
  struct Case {
    const char* what;
    std::function<void()> act;
    Names saved;   // what Save Report puts into <folder>/<stamp>/, the stamp written as "@"
    Names charts;  // the report's pictures, in order
    bool map;      // the report holds the map page
    std::function<void()> check;
  };
  const Case cases[] = {
      {"every page but Speed and the map clicked off, a description typed",
       [&] {
         for (int k = 1; k < 8; ++k) page(k, true);
         page(8, true);
         page(0, false);
         describe(0, "Fast & far");
       },
       {"REPORT@.html", "SPD@.jpg"},
       {"SPD@.jpg"},
       false,
       [&] { EXPECT_EQ(g_ReportOptions.items[0].description, "Fast & far"); }},
      {"Altitude and Distance_J clicked off, the map kept",
       [&] {
         page(1, true);
         page(7, true);
       },
       {"HEAD@.jpg", "JALT@.jpg", "JHEAD@.jpg", "JSPD@.jpg", "REPGM_20130325082030.html", "REPGM_20130325082030.xml",
        "REPGM_20130325082030.xml.js", "REPORT@.html", "DIS@.jpg", "SPD@.jpg"},
       {"SPD@.jpg", "HEAD@.jpg", "DIS@.jpg", "JSPD@.jpg", "JALT@.jpg", "JHEAD@.jpg"},
       true,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseReportWindow();
    fs::remove_all(reports);
    fs::create_directories(reports);
    shell.opened.clear();
    Inputs(section);
    Open().activateWindow();
    const std::string stamp = g_strReportStamp;
    c.act();
    button(IDC_REPORT_CREATE);
    ASSERT_EQ(shell.opened, Names{g_strWorkDir + "REPORT" + stamp + ".html"});
    dialogs.AnswerSave((reports / "any.html").string());
    notifier.Expect("The report is saved in " + (reports / stamp).string(), "Save Report", MsgIcon::Information);
    button(IDC_REPORT_SAVE);
    const auto stamped = [&](const Names& names) {
      Names out;
      for (std::string name : names) {
        if (const size_t at = name.find('@'); at != std::string::npos) name.replace(at, 1, stamp);
        out.push_back(name);
      }
      return out;
    };
    Names expected = stamped(c.saved);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(krvtest::ListFiles(reports / stamp), expected);
    // The page's slideshow names exactly the pictures of the pages left on, in page order.
    const std::string html = krvtest::ReadFile(reports / stamp / ("REPORT" + stamp + ".html"));
    std::string imgs = "var imgs = [";
    for (const std::string& name : stamped(c.charts)) imgs += (imgs.back() == '[' ? "\"" : ",\"") + name + "\"";
    EXPECT_NE(html.find(imgs + "];"), std::string::npos) << imgs;
    EXPECT_EQ(html.find("<iframe src=\"REPGM_20130325082030.html\"") != std::string::npos, c.map);
    if (c.check) c.check();
    notifier.Verify();
    dialogs.Verify();
  }
}

}  // namespace
