// The geotagging window's report button on the demo device: the selected section and the track
// line settings reach the report window, an open report stays as it is, a language change reaches
// it, and closing the geotagging window takes the report window with it; what the user does while
// the report's charts are drawn waits until the report window is whole, and a close during Create
// Report waits for the page.
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <filesystem>

#include "app/base/LongStep.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "geotag/ui/GEODlg.h"
#include "report/ReportOptions.h"
#include "report/ui/ReportDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
namespace fs = std::filesystem;

class ReportButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    work = tmp.path() / "work";
    fs::create_directories(work);
    g_strWorkDir = work.string() + "/";
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    LoadGeoTexts(0);
    FixtureDevice device;
    device.demoTracks = true;
    MakeDevice(StartDir(), device);
    geo = new GEODlg();
    g_pGeoDlg = geo;
    g_bGeoDlgOpen = true;
    ASSERT_TRUE(geo->Create(IDD_GEO, nullptr));
    geo->show();
  }
  void TearDown() override {
    delete geo;
    UiTest::TearDown();
  }
  GEODlg* geo = nullptr;
  fs::path work;
};

TEST_F(ReportButtonTest, TheSelectedSectionBecomesTheReport) {
  auto* names = Ctl<QComboBox>(*geo, IDC_GEO_SECTION);
  ASSERT_GT(names->count(), 1);
  names->setCurrentIndex(0);
  geo->OnCbnSelchangeLogSection();
  Ctl<QSlider>(*geo, IDC_GEO_RED)->setValue(10);
  Ctl<QSlider>(*geo, IDC_GEO_GREEN)->setValue(0);
  Ctl<QSlider>(*geo, IDC_GEO_BLUE)->setValue(255);
  Ctl<QComboBox>(*geo, IDC_GEO_WIDTH)->setCurrentIndex(9);
  const LogSection first = geo->Sections()[0];
  Click(*geo, IDC_GEO_MAKE_REPORT);
  ASSERT_NE(g_pReportDlg, nullptr);
  EXPECT_TRUE(g_bReportDlgOpen);
  EXPECT_TRUE(g_pReportDlg->HasSection());
  EXPECT_EQ(g_pReportDlg->Inputs().pointCount, first.pointCount);
  EXPECT_EQ(g_pReportDlg->Inputs().trackFile, g_strWorkDir + first.fileName);
  EXPECT_EQ(g_strReportTrackColor, "0a00ff");
  EXPECT_EQ(g_nReportLineWidth, 10);
  EXPECT_EQ(Ctl<QLabel>(*geo, IDC_GEO_STATUS)->text(), "");
  const std::string page = krvtest::ReadFile(g_strReportMapPagePath);
  EXPECT_NE(page.find("#0a00ff"), std::string::npos);

  // Another section while the report is open: only the inputs change.
  CREPDlg* report = g_pReportDlg;
  names->setCurrentIndex(1);
  geo->OnCbnSelchangeLogSection();
  Click(*geo, IDC_GEO_MAKE_REPORT);
  EXPECT_EQ(g_pReportDlg, report);
  EXPECT_EQ(report->Inputs().pointCount, first.pointCount);
  EXPECT_EQ(g_nReportPointCount, geo->Sections()[1].pointCount);

  geo->ApplyLanguage(2);
  EXPECT_EQ(Ctl<QTabBar>(*report, IDC_REPORT_TAB)->tabText(8), "轨迹地图");

  report->close();
  Click(*geo, IDC_GEO_MAKE_REPORT);
  ASSERT_NE(g_pReportDlg, nullptr);
  EXPECT_EQ(g_pReportDlg->Inputs().pointCount, geo->Sections()[1].pointCount);

  geo->close();
  EXPECT_EQ(g_pReportDlg, nullptr);
  EXPECT_FALSE(g_bReportDlgOpen);
}

// Posts `queue` once, when the first chart picture's view (laid out off screen) is shown.
class WhileAChartIsDrawn : public QObject {
 public:
  explicit WhileAChartIsDrawn(std::function<void()> queue) : m_queue(std::move(queue)) {
    qApp->installEventFilter(this);
  }
  ~WhileAChartIsDrawn() override { qApp->removeEventFilter(this); }
  bool queued = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!queued && event->type() == QEvent::Show && qobject_cast<QChartView*>(watched) &&
        static_cast<QWidget*>(watched)->testAttribute(Qt::WA_DontShowOnScreen)) {
      queued = true;
      m_queue();
    }
    return false;
  }

 private:
  std::function<void()> m_queue;
};

TEST_F(ReportButtonTest, WhatComesWhileTheChartsAreDrawnWaitsUntilTheReportIsWhole) {
  auto* make = Ctl<QPushButton>(*geo, IDC_GEO_MAKE_REPORT);
  auto whole = [] {
    return g_pReportDlg && g_pReportDlg->isVisible() && g_pReportDlg->HasSection() &&
           g_pReportDlg->Ctl(IDC_REPORT_CREATE)->isVisible();
  };
  {
    SCOPED_TRACE("a second Make Report");
    int clicks = 0;
    QObject::connect(make, &QPushButton::clicked, [&] { ++clicks; });
    // The click as the event loop receives it from the window system.
    const WhileAChartIsDrawn meanwhile([make] {
      const QPointF centre = QRectF(make->rect()).center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QApplication::postEvent(
            make, new QMouseEvent(type, centre, make->mapToGlobal(centre), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    });
    ClickButton(make);
    ASSERT_TRUE(meanwhile.queued) << "no chart drawn";
    EXPECT_EQ(clicks, 1) << "the second click ran while the report was made";
    CREPDlg* report = g_pReportDlg;
    EXPECT_TRUE(whole());
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1) << "the click given while the report was made ran late";
    EXPECT_EQ(g_pReportDlg, report);
  }
  {
    SCOPED_TRACE("the geotagging window's close");
    g_pReportDlg->close();  // the next Make Report builds the report anew
    const LookAtClose atClose(geo, whole);
    const WhileAChartIsDrawn meanwhile([this] { QueueWindowSystemClose(geo); });
    ClickButton(make);
    ASSERT_TRUE(meanwhile.queued) << "no chart drawn";
    ASSERT_TRUE(atClose.closed) << "the close was forgotten";
    EXPECT_TRUE(atClose.held) << "closed before the report was whole";
    EXPECT_FALSE(geo->isVisible());
    EXPECT_EQ(g_pReportDlg, nullptr);
  }
}

// A Make Report click that is read only after the geotagging window's close was carried out (a
// compositor may hand the close over first) does nothing: no report window is left alone.
TEST_F(ReportButtonTest, AClickReadAfterTheWindowsCloseMakesNoReport) {
  auto* make = Ctl<QPushButton>(*geo, IDC_GEO_MAKE_REPORT);
  ASSERT_TRUE(WaitFor([&] { return make->isVisible() && make->isEnabled(); }));
  const QPointF centre = QRectF(make->rect()).center();
  const auto post = [make, centre](QEvent::Type type) {
    QApplication::postEvent(
        make, new QMouseEvent(type, centre, make->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
  };
  const struct {
    const char* what;
    bool pressedBefore;  // the press was read before the close, the release after it
  } cases[] = {{"released after the close", true}, {"pressed and released after the close", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    geo->show();
    g_bGeoDlgOpen = true;
    ASSERT_TRUE(WaitFor([&] { return geo->isVisible() && make->isVisible(); }));
    int clicks = 0;
    const QMetaObject::Connection counted = QObject::connect(make, &QPushButton::clicked, [&] { ++clicks; });
    if (c.pressedBefore) post(QEvent::MouseButtonPress);
    QueueWindowSystemClose(geo);
    if (!c.pressedBefore) post(QEvent::MouseButtonPress);
    post(QEvent::MouseButtonRelease);
    bool queuedBack = false;  // everything posted before it has been handled
    QMetaObject::invokeMethod(
        qApp, [&] { queuedBack = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return queuedBack; }));
    QObject::disconnect(counted);
    EXPECT_FALSE(geo->isVisible()) << "the close was not carried out";
    EXPECT_EQ(clicks, 0) << "the click ran for a closed window";
    EXPECT_EQ(g_pReportDlg, nullptr) << "a report window stays open alone";
  }
  // Shown again, the window takes clicks as ever.
  geo->show();
  g_bGeoDlgOpen = true;
  ASSERT_TRUE(WaitFor([&] { return make->isVisible(); }));
  ClickButton(make);
  EXPECT_NE(g_pReportDlg, nullptr);
}

// The geotagging window's close, come while Create Report writes, takes the report window with it
// once the page is opened; the program goes on.
TEST_F(ReportButtonTest, AGeotaggingCloseDuringCreateReportWaitsForThePage) {
  Click(*geo, IDC_GEO_MAKE_REPORT);
  ASSERT_NE(g_pReportDlg, nullptr);
  ASSERT_TRUE(g_pReportDlg->HasSection());
  auto* create = Ctl<QPushButton>(*g_pReportDlg, IDC_REPORT_CREATE);
  const std::string page = g_strWorkDir + "REPORT" + g_strReportStamp + ".html";
  bool queued = false;
  SetLongStepWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          QueueWindowSystemClose(geo);
          QApplication::processEvents();
          queued = geo->isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const LookAtClose atClose(geo, [&] { return shell.opened == std::vector<std::string>{page}; });
  ClickButton(create);
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(queued) << "closed under the step";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the page was opened";
  EXPECT_FALSE(geo->isVisible());
  EXPECT_EQ(g_pReportDlg, nullptr);
  EXPECT_TRUE(fs::exists(page));
}

}  // namespace
