// The main window keeps painting after a tool window has been open: on the private X server with
// its window manager, each tool window is opened (its page loaded where it has one) and closed,
// then the main window is minimised and restored and grabbed from the server. The grab must not
// be black, and its menu bar and tab strip must look as in the grab taken before.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <cstdlib>
#include <functional>

#include "app/KrvToolDlg.h"
#include "app/TrackInfoDlg.h"
#include "app/base/ToolWindow.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "demo/DemoTracks.h"
#include "devicecontent/ui/FavTrackDlg.h"
#include "devicecontent/ui/MarkDlg.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PickerFixture.h"
#include "geotag/ui/PositionPicker.h"
#include "platform/qt/BrowserView.h"
#include "report/ReportOptions.h"
#include "report/ui/ReportDlg.h"
#include "sections/TrackSection.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"
#include "x11/DemoMainWindowTest.h"
#include "x11/X11Test.h"

namespace {

using namespace krvui;
using krvx11::WindowWatch;

// Share of the pixels in rect whose colour differs between the pictures by more than a trace.
double Differing(const QImage& a, const QImage& b, const QRect& rect) {
  int differ = 0, all = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      ++all;
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24) ++differ;
    }
  return all ? static_cast<double>(differ) / all : 1.0;
}

double BlackShare(const QImage& image) {
  int black = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 16) ++black;
  return static_cast<double>(black) / std::max(1, image.width() * image.height());
}

// Distinct colours in rect: a drawn menu bar or tab strip has its texts, a blank one has one colour.
int Colours(const QImage& image, const QRect& rect) {
  QSet<QRgb> seen;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

class MainWindowPaint;

// One tool window: how it is opened from the main window (its page loaded) and closed again.
struct ToolCase {
  const char* name;
  std::function<void(MainWindowPaint&)> openAndClose;
};
void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

class MainWindowPaint : public krvx11::DemoMainWindowTest, public ::testing::WithParamInterface<ToolCase> {
 public:
  // The menu bar's entry of a command, chosen.
  void Choose(int command) {
    QAction* action = main->MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }
  // What the server shows of the main window now.
  QImage Grab() const {
    QScreen* screen = main->windowHandle()->screen();
    return screen->grabWindow(main->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect Area(const QWidget* w) const { return QRect(w->mapTo(main.get(), QPoint(0, 0)), w->size()); }
  QRect MenuBarArea() const { return Area(main->findChild<QMenuBar*>()); }
  QRect TabStripArea() const { return Area(main->Tabs()->tabBar()); }

  // Shows w, waits until the server shows it, and then until loaded() holds.
  void ShowAndWait(QWidget* w, const std::function<bool()>& loaded = {}) {
    ASSERT_NE(w, nullptr);
    w->show();
    WindowWatch watch(w);
    ASSERT_TRUE(WaitFor([&] { return watch.Exposed(); })) << w->windowTitle().toStdString() << " never shown";
    if (loaded) {
      ASSERT_TRUE(WaitFor(loaded)) << w->windowTitle().toStdString() << ": its page never loaded";
    }
  }
  // Closed as its title bar's button does; back when the window manager has taken its frame away.
  void CloseAndWait(QWidget* w) {
    WindowWatch watch(w);
    const krvx11::XWindow frame = server->Frame(watch.Id());
    server->Watch(frame);
    w->close();
    ASSERT_TRUE(WaitFor([&] { return !watch.Exposed() && !server->Viewable(frame); }))
        << w->windowTitle().toStdString() << " still shown";
  }

  // The geotagging window from the Tool menu, with its position-picker page loaded.
  GEODlg* OpenGeotagging() {
    Choose(ID_TOOL_GEOTAG);
    if (!g_pGeoDlg)
      ADD_FAILURE() << "no geotagging window";
    else
      ShowAndWait(g_pGeoDlg, [] { return g_bPickerPageLoaded != 0; });
    return g_pGeoDlg;
  }
  void OpenAndCloseGeotagging() {
    GEODlg* geo = OpenGeotagging();
    ASSERT_NE(geo, nullptr);
    CloseAndWait(geo);
  }
  // The report window of a demo track's first section, over the geotagging window.
  void OpenAndCloseReport() {
    GEODlg* geo = OpenGeotagging();
    ASSERT_NE(geo, nullptr);
    const fs::path log = tmp.path() / "track.TES";
    ASSERT_TRUE(WriteLogFile(log.string(), MakeDemoTrack(DemoTrackSet()[0])));
    OutputNameClaims names;
    const SectionSplit split = SplitTesFile(log, g_strWorkDir, SectionSplitOptions(), names);
    ASSERT_FALSE(split.sections.empty());
    const LogSection& s = split.sections.front();
    g_nReportPointCount = s.pointCount;
    g_strReportTrackFile = g_strWorkDir + s.fileName;
    g_strReportTrackColor = ReportTrackColorText(255, 0, 0);
    g_nReportLineWidth = ReportLineWidthFromIndex(4);
    g_nReportPushCount = s.pushCount;
    g_bReportFromGeotagging = true;
    OpenReportWindow(geo);
    ASSERT_NE(g_pReportDlg, nullptr);
    int loads = 0;
    auto* browser = g_pReportDlg->findChild<BrowserView*>();
    ASSERT_NE(browser, nullptr);
    QObject::connect(browser, &BrowserView::DocumentComplete, [&loads] { ++loads; });
    ShowAndWait(g_pReportDlg, [&] { return loads > 0; });
    CloseAndWait(g_pReportDlg);
    CloseAndWait(geo);
  }
  void OpenAndCloseTrackInfo() {
    ASSERT_GT(g_listLog->count(), 0);
    DoubleClickRow(g_listLog, 0);
    ASSERT_NE(g_pTrackInfoDlg, nullptr);
    ShowAndWait(g_pTrackInfoDlg);
    CloseAndWait(g_pTrackInfoDlg);
  }
  template <class Dlg>
  void OpenAndCloseTool(int command, Dlg*& pointer, const std::function<bool()>& loaded = {}) {
    Choose(command);
    ASSERT_NE(pointer, nullptr);
    ShowAndWait(pointer, loaded);
    CloseAndWait(pointer);
  }
};

TEST_P(MainWindowPaint, StaysDrawnWhenRestoredOrUncoveredAfterTheToolWindow) {
  const QImage before = Grab();
  ASSERT_FALSE(before.isNull());
  ASSERT_GT(Colours(before, MenuBarArea()), 2) << "menu bar not drawn even before";
  ASSERT_GT(Colours(before, TabStripArea()), 2) << "tab strip not drawn even before";

  GetParam().openAndClose(*this);
  if (HasFatalFailure()) return;
  // Minimised with the title bar's button and restored from the task bar, both through the window
  // manager, as a user does: the program only sees the window go and come back.
  server->Minimise(mainWatch->Id());
  ASSERT_TRUE(WaitFor([&] { return !mainWatch->Exposed(); })) << "main window not minimised";
  const int exposes = mainWatch->Exposes();
  server->Activate(mainWatch->Id());
  ASSERT_TRUE(WaitFor([&] { return mainWatch->Exposes() > exposes && mainWatch->Exposed(); }))
      << "main window not restored";
  ASSERT_TRUE(krvx11::SettlePaint(*server, *mainWatch)) << "main window not shown again";
  const QImage restored = Grab();
  // Covered by another program's window and uncovered: drawn again from what the program holds.
  const QPoint at = main->mapToGlobal(QPoint(0, 0));
  const krvx11::XWindow cover = server->Cover(at.x(), at.y(), main->width(), main->height());
  ASSERT_NE(cover, 0u) << "no covering window";
  const int beforeUncover = mainWatch->Exposes();
  server->Uncover(cover);
  ASSERT_TRUE(WaitFor([&] { return mainWatch->Exposes() > beforeUncover; })) << "no expose after the cover went";
  ASSERT_TRUE(krvx11::SettlePaint(*server, *mainWatch));
  const QImage uncovered = Grab();

  if (const char* dir = std::getenv("KRV_PAINT_SHOTS")) {
    before.save(QString("%1/%2_before.png").arg(dir, GetParam().name));
    restored.save(QString("%1/%2_restored.png").arg(dir, GetParam().name));
    uncovered.save(QString("%1/%2_uncovered.png").arg(dir, GetParam().name));
  }
  const struct {
    const char* what;
    const QImage& image;
  } grabs[] = {{"restored", restored}, {"uncovered", uncovered}};
  for (const auto& [what, image] : grabs) {
    ASSERT_EQ(image.size(), before.size()) << what;
    EXPECT_LT(BlackShare(image), BlackShare(before) + 0.05) << "black when " << what << " after " << GetParam().name;
    EXPECT_LT(Differing(before, image, MenuBarArea()), 0.02)
        << "menu bar not drawn when " << what << " after " << GetParam().name;
    EXPECT_LT(Differing(before, image, TabStripArea()), 0.05)
        << "tab strip not drawn when " << what << " after " << GetParam().name;
    EXPECT_LT(Differing(before, image, image.rect()), 0.1)
        << "not drawn again when " << what << " after " << GetParam().name;
  }
}

const ToolCase kTools[] = {
    {"NoToolWindow", [](MainWindowPaint&) {}},  // the check itself, on a main window left alone
    {"Geotagging", [](MainWindowPaint& t) { t.OpenAndCloseGeotagging(); }},
    {"Report", [](MainWindowPaint& t) { t.OpenAndCloseReport(); }},
    {"ViewMark",
     [](MainWindowPaint& t) {
       t.OpenAndCloseTool(ID_TOOL_VIEW_MARK, g_pMarkDlg, [] { return g_pMarkDlg->PageLoaded(); });
     }},
    {"FavoriteTrack", [](MainWindowPaint& t) { t.OpenAndCloseTool(ID_TOOL_FAV_TRACK, g_pFavTrackDlg); }},
    {"Shapefile", [](MainWindowPaint& t) { t.OpenAndCloseTool(ID_TOOL_SHAPEFILE, g_pShapefileDlg); }},
    {"TrackInfo", [](MainWindowPaint& t) { t.OpenAndCloseTrackInfo(); }},
};

INSTANTIATE_TEST_SUITE_P(EachToolWindow, MainWindowPaint, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

}  // namespace
