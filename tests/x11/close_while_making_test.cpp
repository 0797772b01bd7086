// Windows closed through the window manager while another window of theirs is being made: the
// geotagging window closed while Make Report builds its report (at each of the report's steps),
// and a busy note closed while its window's work runs. On the private X server with its window
// manager, the close is the manager's WM_DELETE_WINDOW; the step's worker is held until the
// program has read it. The close is carried out once the window being made is whole and shown,
// nothing is deleted under its own function, and the main window closes as ever afterwards.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "geotag/ui/GEODlg.h"
#include "report/ui/ReportDlg.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"
#include "x11/DemoMainWindowTest.h"
#include "x11/X11Test.h"

namespace {

using namespace krvui;
using krvx11::DeleteRequestSeen;
using krvx11::WindowWatch;
using krvx11::XWindow;

class CloseWhileMaking : public krvx11::DemoMainWindowTest {
 protected:
  void TearDown() override {
    SetLongStepWorkHookForTest(nullptr);
    DemoMainWindowTest::TearDown();
  }

 public:
  void Choose(int command) {
    QAction* action = main->MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }
  // Gone from the screen once the program's requests so far have reached the server.
  bool Gone(XWindow window) {
    QGuiApplication::sync();
    return !server->Viewable(window);
  }
  // The window manager's close of the main window, as its title bar's button asks it.
  void ExpectMainWindowCloses() {
    bool finished = false;
    QObject::connect(main.get(), &QDialog::finished, [&] { finished = true; });
    server->Close(mainWatch->Id());
    EXPECT_TRUE(WaitFor([&] { return finished; })) << "the main window no longer closes";
    EXPECT_FALSE(main->isVisible());
  }
  // Holds the given step (counted from 1 once this is called) on its worker while the window
  // manager is asked to close `window()`; true in *read once the program has read the request.
  void CloseDuringStep(int step, std::function<XWindow()> window, bool* read, bool* openDuringStep,
                       std::function<bool()> open) {
    auto steps = std::make_shared<std::atomic<int>>(0);
    SetLongStepWorkHookForTest([=, this] {
      if (++*steps != step) return;
      QMetaObject::invokeMethod(
          qApp,
          [=, this] {
            const XWindow id = window();
            if (!id) return;
            DeleteRequestSeen request(id);
            server->Close(id);
            *read = WaitFor([&] { return request.seen; });
            QApplication::processEvents();
            *openDuringStep = open();
          },
          Qt::BlockingQueuedConnection);
    });
  }
};

class GeotaggingClosedWhileItsReportIsMade : public CloseWhileMaking, public ::testing::WithParamInterface<int> {};

TEST_P(GeotaggingClosedWhileItsReportIsMade, GoesOnceTheReportIsWholeAndTheMainWindowStillCloses) {
  Choose(ID_TOOL_GEOTAG);
  GEODlg* geo = g_pGeoDlg;
  ASSERT_NE(geo, nullptr);
  WindowWatch geoWatch(geo);
  ASSERT_TRUE(krvx11::SettlePaint(*server, geoWatch)) << "the geotagging window never shown";
  const XWindow geoWindow = geoWatch.Id();
  auto* make = geo->Ctl<QPushButton>(IDC_GEO_MAKE_REPORT);
  ASSERT_TRUE(make->isEnabled()) << "the demo device gave no section";

  bool read = false, openDuringStep = false;
  CloseDuringStep(
      GetParam(), [geoWindow] { return geoWindow; }, &read, &openDuringStep,
      [geo] { return geo->isVisible() && g_pReportDlg != nullptr && LongStepRunning(); });
  // The report window whole: shown, with its section and its Create Report button.
  const LookAtClose atClose(geo, [] {
    const CREPDlg* report = g_pReportDlg;
    const QWidget* create = report ? report->Ctl(IDC_REPORT_CREATE) : nullptr;
    return report && report->isVisible() && report->HasSection() && create && create->isVisible();
  });
  ClickButton(make);
  SetLongStepWorkHookForTest(nullptr);

  ASSERT_TRUE(read) << "the window manager's close never came";
  EXPECT_TRUE(openDuringStep) << "closed under the report's step";
  EXPECT_TRUE(atClose.closed) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "the geotagging window closed before its report window was whole";
  EXPECT_EQ(g_pReportDlg, nullptr) << "the report window outlived its geotagging window";
  EXPECT_FALSE(g_bReportDlgOpen);
  EXPECT_FALSE(g_bGeoDlgOpen);
  EXPECT_TRUE(Gone(geoWindow)) << "the geotagging window is still shown";
  ExpectMainWindowCloses();
}

const char* const kReportSteps[] = {"ReadingTheSection", "WritingThePictures", "WritingTheMapPage"};

INSTANTIATE_TEST_SUITE_P(AtEachStep, GeotaggingClosedWhileItsReportIsMade, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kReportSteps[info.param - 1]);
                         });

// A close asked of a busy note (its title bar's button, or Alt+F4 while it has the focus: the
// window manager's WM_DELETE_WINDOW either way) is a close of the window it stands over, carried
// out once the work is over and the window being made is whole; the note itself stays until then.
// A tool window's note stands over the main window while the tool window is made: its close ends
// that opening, and the program goes on.
class NoteClosed;

struct NoteCase {
  const char* name;
  CBusyDlg* (*note)();
  bool overMain;                 // else over the geotagging window, restored from minimised
  void (*start)(NoteClosed& t);  // what the user does that brings the note
  bool (*whole)(NoteClosed& t);  // what the user asked for is done and shown
  // The tool window a note over the main window is opening: its close ends that opening, not the
  // program (null: the note's close is one of the window it stands over).
  QWidget* (*opening)() = nullptr;
};
void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.name;
}

class NoteClosed : public CloseWhileMaking, public ::testing::WithParamInterface<NoteCase> {
 public:
  // Minimised with the title bar's button, then restored from the task bar: its rescan runs.
  void MinimiseAndRestore(QWidget* window) {
    ASSERT_NE(window, nullptr);
    WindowWatch watch(window);
    ASSERT_TRUE(krvx11::SettlePaint(*server, watch)) << "tool window never shown";
    server->Minimise(watch.Id());
    ASSERT_TRUE(WaitFor([&] { return !watch.Exposed() && window->isMinimized(); })) << "tool window not minimised";
    server->Activate(watch.Id());
    ASSERT_TRUE(WaitFor([&] { return !window->isMinimized() && watch.Exposed(); })) << "tool window not restored";
  }
  // The note's window once the window manager has it on the screen.
  XWindow Shown(CBusyDlg* (*note)()) {
    XWindow id = 0;
    WaitFor([&] {
      id = note() ? static_cast<XWindow>(note()->internalWinId()) : 0;
      return id && server->Viewable(id);
    });
    return id;
  }
};

TEST_P(NoteClosed, IsACloseOfTheWindowItStandsOver) {
  const NoteCase& c = GetParam();
  if (!c.overMain) {
    Choose(ID_TOOL_GEOTAG);
    ASSERT_NE(g_pGeoDlg, nullptr);
  }
  bool finished = false;
  QObject::connect(main.get(), &QDialog::finished, [&] { finished = true; });
  bool read = false, openDuringStep = false, noteDuringStep = false;
  QWidget* over = c.overMain ? static_cast<QWidget*>(main.get()) : g_pGeoDlg;
  CloseDuringStep(
      1, [this, &c] { return Shown(c.note); }, &read, &openDuringStep,
      [&] {
        noteDuringStep = c.note() && c.note()->isVisible();
        return over->isVisible() && LongStepRunning();
      });
  const LookAtClose atClose(over, [&] { return c.whole(*this); });
  c.start(*this);
  if (HasFatalFailure()) return;
  SetLongStepWorkHookForTest(nullptr);

  ASSERT_TRUE(read) << "the window manager's close of the note never came";
  EXPECT_TRUE(openDuringStep) << "closed under the step";
  EXPECT_TRUE(noteDuringStep) << "the note went before its work was over";
  EXPECT_EQ(c.note(), nullptr) << "the note outlived its work";
  if (c.opening) {
    // What waited for the window's making has had its turn once a call queued now comes back.
    bool queuedBack = false;
    QMetaObject::invokeMethod(
        qApp, [&] { queuedBack = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return queuedBack; }));
    EXPECT_FALSE(c.opening() && c.opening()->isVisible()) << "the window whose opening was closed is shown";
    EXPECT_FALSE(finished) << "the program ended";
    EXPECT_TRUE(main->isVisible());
    ExpectMainWindowCloses();
    return;
  }
  EXPECT_FALSE(over->isVisible()) << "the close of the note was dropped";
  EXPECT_TRUE(atClose.held) << "closed before what the user asked for was done and shown";
  if (c.overMain) {
    EXPECT_TRUE(finished) << "the program runs on";
    EXPECT_EQ(shell.opened, std::vector<std::string>{}) << "a page opened for a program that closes";
  } else {
    EXPECT_FALSE(g_bGeoDlgOpen);
    EXPECT_FALSE(finished) << "the main window closed with the tool window";
    ExpectMainWindowCloses();
  }
}

const NoteCase kNotes[] = {
    {"StartUpConversion", []() -> CBusyDlg* { return g_pConvertingDlg; }, true,
     [](NoteClosed& t) { t.main->OnTimer(kStartTimerId); },
     [](NoteClosed& t) { return t.main->Ctl<QListWidget>(IDC_OUTPUT_LIST)->count() > 0; }},
    {"GeotaggingOpen", []() -> CBusyDlg* { return g_pGeoAnalyzeDlg; }, true,
     [](NoteClosed& t) { t.Choose(ID_TOOL_GEOTAG); }, [](NoteClosed&) { return g_pGeoDlg && g_pGeoDlg->isVisible(); },
     []() -> QWidget* { return g_pGeoDlg; }},
    {"ShapefileOpen", []() -> CBusyDlg* { return g_pShapefileAnalyzeDlg; }, true,
     [](NoteClosed& t) { t.Choose(ID_TOOL_SHAPEFILE); },
     [](NoteClosed&) { return g_pShapefileDlg && g_pShapefileDlg->isVisible(); },
     []() -> QWidget* { return g_pShapefileDlg; }},
    {"GeotaggingRestore", []() -> CBusyDlg* { return g_pGeoAnalyzeDlg; }, false,
     [](NoteClosed& t) { t.MinimiseAndRestore(g_pGeoDlg); },
     [](NoteClosed&) { return g_pGeoDlg->Ctl<QComboBox>(IDC_GEO_SECTION)->count() > 0; }},
};

INSTANTIATE_TEST_SUITE_P(EachNote, NoteClosed, ::testing::ValuesIn(kNotes),
                         [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

// The window manager's close of a note that the program reads only after the note's work ended
// and the note went (a compositor's close in the note's last moments): it is carried out as a
// close of the window the note stood over, never lost with the note.
TEST_F(CloseWhileMaking, ACloseOfANoteReadAfterItWentIsStillCarriedOut) {
  bool finished = false;
  QObject::connect(main.get(), &QDialog::finished, [&] { finished = true; });
  std::unique_ptr<krvx11::DeleteRequestHeld> request;
  bool held = false, openAfterStep = false;
  auto steps = std::make_shared<std::atomic<int>>(0);
  SetLongStepWorkHookForTest([&, steps] {
    if (++*steps != 1) return;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          XWindow id = 0;
          WaitFor([&] {
            id = g_pConvertingDlg ? static_cast<XWindow>(g_pConvertingDlg->internalWinId()) : 0;
            return id && server->Viewable(id);
          });
          if (!id) return;
          request = std::make_unique<krvx11::DeleteRequestHeld>(id);
          server->Close(id);
          held = WaitFor([&] { return request->held; });
        },
        Qt::BlockingQueuedConnection);
  });
  main->OnTimer(kStartTimerId);
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(held) << "the window manager's close of the note never came";
  openAfterStep = main->isVisible();
  EXPECT_EQ(g_pConvertingDlg, nullptr) << "the note outlived its work";
  EXPECT_GT(main->Ctl<QListWidget>(IDC_OUTPUT_LIST)->count(), 0) << "the conversion did not end";
  EXPECT_TRUE(openAfterStep) << "closed before the close was read";
  server->SendAgain(request->message);
  // The ceiling ends the wait where the close is lost.
  EXPECT_TRUE(WaitFor([&] { return finished; }, std::chrono::seconds(20))) << "the close of the note was lost";
  EXPECT_FALSE(main->isVisible());
}

}  // namespace
