// A tool window with a map page comes up once: on the private X server with its window manager,
// the geotagging window opened from the menu and the report window first opened by Make Report
// are each mapped once and stay the window they were, also once their page has loaded (no unmap
// and a new window a moment later).
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <functional>

#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PickerFixture.h"
#include "geotag/ui/PositionPicker.h"
#include "platform/qt/BrowserView.h"
#include "report/ui/ReportDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"
#include "x11/DemoMainWindowTest.h"
#include "x11/X11Test.h"

namespace {

using namespace krvui;
using krvx11::MapCount;
using krvx11::WindowWatch;

class ToolWindowMap : public krvx11::DemoMainWindowTest {
 protected:
  static std::function<bool(const QWidget&)> Titled(const char* caption) {
    return [caption](const QWidget& w) { return w.windowTitle() == QString::fromUtf8(caption); };
  }
  // The geotagging window from the Tool menu, once its position-picker page has loaded.
  void OpenGeotagging() {
    QAction* action = main->MenuAction(ID_TOOL_GEOTAG);
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_NE(g_pGeoDlg, nullptr);
    ASSERT_TRUE(WaitFor([] { return g_bPickerPageLoaded != 0; })) << "the picker page never loaded";
  }
  // Shown by the server and painted, with its page loaded: what follows a load has happened.
  void ExpectShownOnce(QWidget* window, MapCount& maps) {
    ASSERT_NE(window, nullptr);
    WindowWatch watch(window);
    ASSERT_TRUE(krvx11::SettlePaint(*server, watch)) << "never shown";
    EXPECT_EQ(maps.Windows(), 1) << "made a new window after the first";
    EXPECT_EQ(maps.Maps(), 1) << "mapped again";
  }
};

TEST_F(ToolWindowMap, TheGeotaggingWindowIsMappedOnce) {
  MapCount maps(*server, Titled(kGeoCaption));
  OpenGeotagging();
  if (HasFatalFailure()) return;
  ExpectShownOnce(g_pGeoDlg, maps);
}

TEST_F(ToolWindowMap, TheReportWindowFirstOpenedByMakeReportIsMappedOnce) {
  OpenGeotagging();
  if (HasFatalFailure()) return;
  MapCount maps(*server, Titled("KRV_Tool <Report>"));
  ClickButton(g_pGeoDlg->Ctl<QPushButton>(IDC_GEO_MAKE_REPORT));
  ASSERT_NE(g_pReportDlg, nullptr);
  auto* browser = g_pReportDlg->findChild<BrowserView*>();
  ASSERT_NE(browser, nullptr);
  int loads = 0;
  QObject::connect(browser, &BrowserView::DocumentComplete, [&loads] { ++loads; });
  ASSERT_TRUE(WaitFor([&] { return loads > 0; })) << "the report's map page never loaded";
  ExpectShownOnce(g_pReportDlg, maps);
}

}  // namespace
