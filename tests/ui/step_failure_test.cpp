// A long step whose work throws (memory, a thread of its own it could not start) failed as any
// other step fails: its window says so with the step's own failure text, nothing flagged around
// the step stays set, the program goes on and the next step runs.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <new>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "geotag/ui/GEODlg.h"
#include "report/ui/ReportDlg.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;

namespace {

class StepFailure : public UiTest {};

// The work of the step numbered `failing` (0: the first step once set) throws.
class FailingStep {
 public:
  explicit FailingStep(int failing) {
    SetLongStepWorkHookForTest([this, failing] {
      if (m_steps++ == failing) throw std::bad_alloc();
    });
  }
  ~FailingStep() { SetLongStepWorkHookForTest(nullptr); }
  FailingStep(const FailingStep&) = delete;
  FailingStep& operator=(const FailingStep&) = delete;

 private:
  int m_steps = 0;
};

void OpenToolWindow(CKrvToolDlg& main, int command) {
  QAction* action = main.MenuAction(command);
  ASSERT_NE(action, nullptr);
  action->trigger();
}

// The next step: a Transfer of the LOG listed, or, where device access failed and listed none,
// the geotagging window's scan.
bool TransferConverts(CKrvToolDlg& main) {
  g_bFirstConversion = false;
  ClickButton(main.Ctl<QPushButton>(IDC_TRANSFER));
  return Rows(main.Ctl<QListWidget>(IDC_OUTPUT_LIST)).size() == 1;
}

bool GeotaggingScans(CKrvToolDlg& main) {
  main.MenuAction(ID_TOOL_GEOTAG)->trigger();
  return g_pGeoDlg && g_pGeoDlg->Sections().size() == 1;
}

void MakeReport() {
  ASSERT_NE(g_pGeoDlg, nullptr);
  ClickButton(g_pGeoDlg->Ctl<QPushButton>(IDC_GEO_MAKE_REPORT));
}

TEST_F(StepFailure, AStepWhoseWorkThrowsSaysItsFailureAndTheProgramGoesOn) {
  std::string pictures = "Writing the chart picture failed: ";
  for (const char* prefix : {"SPD", "ALT", "HEAD", "DIS", "JSPD", "JALT", "JHEAD", "JDIS"})
    pictures += "\n" + (Documents() / "KRV505" / prefix).string() + "2013-03-25T18-20-30.bmp";
  const struct {
    const char* what;
    int failing;  // counted from the main window's making: 0 is its device access
    std::function<void(CKrvToolDlg&)> act;
    std::string text;
    const char* caption;
    MsgIcon icon;
    bool (*next)(CKrvToolDlg&) = TransferConverts;
  } cases[] = {
      {"device access", 0, [](CKrvToolDlg&) {}, "Can't access LOG data!", "NOTE", MsgIcon::Warning, GeotaggingScans},
      {"a Transfer", 1, [](CKrvToolDlg& main) { ClickButton(main.Ctl<QPushButton>(IDC_TRANSFER)); }, "Convert Failed!",
       "ERROR", MsgIcon::Error},
      {"the geotagging window's scan", 1, [](CKrvToolDlg& main) { OpenToolWindow(main, ID_TOOL_GEOTAG); },
       "Can't access LOG data!", "NOTE", MsgIcon::Warning},
      {"the shapefile tool's scan", 1, [](CKrvToolDlg& main) { OpenToolWindow(main, ID_TOOL_SHAPEFILE); },
       "Can't access LOG data!", "NOTE", MsgIcon::Warning},
      {"the report's track", 2,
       [](CKrvToolDlg& main) {
         OpenToolWindow(main, ID_TOOL_GEOTAG);
         MakeReport();
       },
       "Decode Log file (*.tef) failed!(Report)", "Error", MsgIcon::Error},
      {"the report's chart pictures", 3,
       [](CKrvToolDlg& main) {
         OpenToolWindow(main, ID_TOOL_GEOTAG);
         MakeReport();
       },
       pictures, "ERROR", MsgIcon::Error},
      {"the report's map page", 4,
       [](CKrvToolDlg& main) {
         OpenToolWindow(main, ID_TOOL_GEOTAG);
         MakeReport();
       },
       "Convert Report Track HTM failed!", "ERROR", MsgIcon::Error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGlobals();
    fs::remove_all(DeviceDir());
    FixtureDevice device;
    device.files = {{"20130325/10_20_30.TES", LogBytes(30)}};
    MakeDevice(StartDir(), device);
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    CKrvToolDlg main;
    {
      const FailingStep failing(c.failing);
      notifier.Expect(c.text, c.caption, c.icon);
      ASSERT_TRUE(main.OnInitDialog());
      main.show();
      main.Tabs()->setCurrentIndex(1);  // the Transfer button's
      c.act(main);
      notifier.Verify();
    }
    EXPECT_FALSE(LongStepRunning()) << "the runner stays taken";
    EXPECT_FALSE(ConversionRunning()) << "the conversion stays flagged";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
    EXPECT_TRUE(c.next(main)) << "the next step did nothing";
  }
}

}  // namespace
