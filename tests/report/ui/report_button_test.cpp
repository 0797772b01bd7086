// The geotagging window's report button on the demo device: the selected section and the track
// line settings reach the report window, an open report stays as it is, a language change reaches
// it, and closing the geotagging window takes the report window with it.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <filesystem>

#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "geotag/ui/GEODlg.h"
#include "report/ReportOptions.h"
#include "report/ui/ReportDlg.h"
#include "support/ui/UiTestSupport.h"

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

}  // namespace
