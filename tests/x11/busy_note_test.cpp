// Busy notes are seen while their work runs: on the private X server with its window manager, a
// note is mapped over the window that asked, shows its caption in the title bar and in the window,
// asks for a title bar without buttons, and the busy pointer is set, while its work is held on the
// worker; once the work is over the note is gone and the pointer is back. KRV_PAINT_SHOTS=<folder>
// keeps a picture of each note as the server shows it.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PickerFixture.h"
#include "report/ui/ReportDlg.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"
#include "x11/X11Test.h"

namespace {

using namespace krvui;
using krvx11::GrabScreen;
using krvx11::TitleText;
using krvx11::WindowWatch;
using krvx11::XServer;
using krvx11::XWindow;

// What a user sees of a busy note at one moment: the X server's answers and the pointer the
// program set. It reads the note's widget and the pointer, so it is taken on the interface
// thread.
struct NoteSeen {
  bool there = false;  // a note existed to look at
  XWindow window = 0;
  bool viewable = false;  // mapped, with the window manager's frame around it
  QString title;          // the caption the window manager shows
  QImage client;          // what the server shows inside the window
  bool busyPointer = false;
};

NoteSeen Look(XServer& server, const QWidget* note) {
  NoteSeen seen;
  if (!note) return seen;
  seen.there = true;
  seen.window = static_cast<XWindow>(note->internalWinId());
  if (!seen.window) return seen;
  seen.viewable = server.Viewable(seen.window);
  seen.title = server.Title(seen.window);
  seen.client = server.Image(seen.window);
  const QCursor* cursor = QGuiApplication::overrideCursor();
  seen.busyPointer = cursor && cursor->shape() == Qt::WaitCursor;
  return seen;
}

// Pixels much darker than the window's background: the drawn text.
int TextPixels(const QImage& image) {
  if (image.isNull()) return 0;
  const int background = qGray(image.pixel(0, 0));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < background - 96) ++dark;
  return dark;
}

void ExpectShown(const NoteSeen& seen, const char* caption, const std::string& when) {
  ASSERT_TRUE(seen.there) << "no busy note " << when;
  EXPECT_TRUE(seen.viewable) << "busy note not mapped " << when;
  EXPECT_EQ(seen.title.toStdString(), caption) << when;
  EXPECT_GT(TextPixels(seen.client), 40) << "busy note shows no text " << when;
  EXPECT_TRUE(seen.busyPointer) << "no busy pointer " << when;
}

// What the note asks of the window manager for its frame: a title bar (with the program's icon)
// and no button, so nothing the user can press to close, minimise or maximise it. In the Motif
// hints, the functions allowed leave out those three (a manager that honours them then draws no
// button for them) and the decorations, when given, keep the title and leave out the menu and
// the buttons; and it is a dialog, not an ordinary window.
void ExpectTitleBarWithoutButtons(XServer& server, XWindow window) {
  constexpr uint32_t kFunctionsGiven = 1u << 0, kDecorationsGiven = 1u << 1;
  constexpr uint32_t kFunctionAll = 1u << 0, kFunctionMinimise = 1u << 3, kFunctionMaximise = 1u << 4,
                     kFunctionClose = 1u << 5;
  constexpr uint32_t kDecorAll = 1u << 0, kDecorTitle = 1u << 3, kDecorMenu = 1u << 4, kDecorMinimise = 1u << 5,
                     kDecorMaximise = 1u << 6;
  const std::vector<uint32_t> hints = server.Cardinals(window, "_MOTIF_WM_HINTS");
  ASSERT_GE(hints.size(), 3u) << "no Motif hints on the note";
  const uint32_t flags = hints[0], functions = hints[1], decorations = hints[2];
  ASSERT_TRUE(flags & kFunctionsGiven) << "every function allowed, the buttons with them";
  EXPECT_EQ(functions & (kFunctionAll | kFunctionMinimise | kFunctionMaximise | kFunctionClose), 0u)
      << "functions " << functions;
  if (flags & kDecorationsGiven) {
    EXPECT_TRUE(decorations & kDecorTitle) << "decorations " << decorations;
    EXPECT_EQ(decorations & (kDecorAll | kDecorMenu | kDecorMinimise | kDecorMaximise), 0u)
        << "decorations " << decorations;
  }
  const std::vector<std::string> types = server.AtomNames(window, "_NET_WM_WINDOW_TYPE");
  ASSERT_FALSE(types.empty()) << "no window type on the note";
  EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_DIALOG");
}

void KeepShot(const QImage& image, const char* name) {
  if (const char* dir = std::getenv("KRV_PAINT_SHOTS")) image.save(QString("%1/busy_%2.png").arg(dir, name));
}

class X11BusyTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!krvx11::SkipReason().empty())
      GTEST_SKIP() << "needs an X server and a window manager: " << krvx11::SkipReason();
    server = std::make_unique<XServer>();
    ASSERT_TRUE(server->Ok()) << "no connection of the test's own to the X server";
  }
  void TearDown() override {
    SetLongStepWorkHookForTest(nullptr);
    SetNotifier(&notifier);
    CloseReportWindow();
    main.reset();  // the tool windows with it
    server.reset();
    UiTest::TearDown();
  }
  // Gone from the screen once the program's requests so far have reached the server.
  bool Gone(XWindow window) {
    QGuiApplication::sync();
    return !server->Viewable(window);
  }
  // The note as the user sees it once the event loop has mapped and painted it.
  NoteSeen LookPainted(const QWidget* note) {
    if (note)
      WaitFor([&] {
        const XWindow id = static_cast<XWindow>(note->internalWinId());
        return id && server->Viewable(id) && TextPixels(server->Image(id)) > 40;
      });
    return Look(*server, note);
  }

 public:
  std::unique_ptr<XServer> server;
  std::unique_ptr<CKrvToolDlg> main;
};

// ---- each note as its caller makes it ----

struct NoteCase {
  const char* name;
  CBusyDlg* (*make)();
  const char* caption;
};
void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.name;
}

class BusyNote : public X11BusyTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(BusyNote, IsMappedPaintedAndBusyOverItsWindowAndGoneWhenDeleted) {
  const NoteCase& c = GetParam();
  // The window that asked, off the screen's centre: the note comes up over it.
  QWidget asking;
  asking.setWindowTitle("asking");
  asking.setGeometry(40, 60, 640, 420);
  asking.show();
  ASSERT_NE(Title(*server, asking).text, 0) << "the asking window never shown";
  CBusyDlg* note = c.make();
  note->Create(&asking);
  const NoteSeen seen = LookPainted(note);
  const TitleText title = Title(*server, *note);
  KeepShot(GrabScreen(title.frame), c.name);
  ExpectTitleBarWithoutButtons(*server, seen.window);
  const QPoint noteCentre = server->Geometry(server->Frame(seen.window)).center();
  const QPoint askingCentre = server->Geometry(server->Frame(static_cast<XWindow>(asking.winId()))).center();
  delete note;
  ExpectShown(seen, c.caption, "when made");
  EXPECT_LE((noteCentre - askingCentre).manhattanLength(), 40)
      << "note at " << noteCentre.x() << "," << noteCentre.y() << ", its window's centre at " << askingCentre.x() << ","
      << askingCentre.y();
  EXPECT_TRUE(Gone(seen.window)) << "busy note still shown once deleted";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";

  // The caption whole in the title bar: drawn as wide as on a window with room to spare.
  QWidget wide;
  wide.setWindowTitle(c.caption);
  wide.resize(std::min(1100, QGuiApplication::primaryScreen()->availableGeometry().width()), 100);  // on the screen
  wide.show();
  const TitleText whole = Title(*server, wide);
  ASSERT_GT(whole.text, 0) << "no caption drawn on the wide window";
  EXPECT_GE(title.text, whole.text - 2) << "caption cut: " << title.text << " of " << whole.text << " pixels";
}

const NoteCase kNotes[] = {
    {"Converting", []() -> CBusyDlg* { return new CCOVDlg(nullptr); }, kConvertingCaption},
    {"Reading", []() -> CBusyDlg* { return new CRLDlg(nullptr); }, kReadingCaption},
    {"Analyzing", []() -> CBusyDlg* { return new CDLGANAL(nullptr); }, kAnalyzingCaption},
};

INSTANTIATE_TEST_SUITE_P(EachNote, BusyNote, ::testing::ValuesIn(kNotes),
                         [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

// ---- each note in its program's flow ----

class BusyNoteFlow;

struct FlowCase {
  const char* name;
  const char* caption;
  CDLGANAL** toolNote;  // the tool window's note, or null for the start-up conversion's
  std::function<void(BusyNoteFlow&)> run;
  int looks;  // the moments the note is looked at
};
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

class BusyNoteFlow : public X11BusyTest, public ::testing::WithParamInterface<FlowCase> {
 protected:
  void SetUp() override {
    X11BusyTest::SetUp();
    if (IsSkipped()) return;
    FixtureDevice device;
    device.files = {{"20130325/10_20_30.TES", LogBytes(30)}};
    MakeDevice(StartDir(), device);
    main = std::make_unique<CKrvToolDlg>();
    ASSERT_TRUE(main->OnInitDialog());
    pickertest::UseStandInMapScript();  // the map pages load nothing from the network
    main->show();
    WindowWatch watch(main.get());
    ASSERT_TRUE(krvx11::SettlePaint(*server, watch)) << "main window never shown";
  }

 public:
  void Choose(int command) {
    QAction* action = main->MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }
  // Minimised with the title bar's button and restored from the task bar, through the window
  // manager; back once the restore has been handled.
  void MinimiseAndRestore(QWidget* window) {
    ASSERT_NE(window, nullptr);
    WindowWatch watch(window);
    ASSERT_TRUE(krvx11::SettlePaint(*server, watch)) << "tool window never shown";
    server->Minimise(watch.Id());
    // Restored only once the program knows it is minimised (the manager says so after the unmap).
    ASSERT_TRUE(WaitFor([&] { return !watch.Exposed() && window->isMinimized(); })) << "tool window not minimised";
    const size_t before = looks.size();
    server->Activate(watch.Id());
    ASSERT_TRUE(WaitFor([&] { return looks.size() > before && watch.Exposed(); })) << "tool window not restored";
  }

  std::vector<NoteSeen> looks;
};

TEST_P(BusyNoteFlow, NoteIsShownWhileItsWorkRunsAndGoneAfter) {
  const FlowCase& c = GetParam();
  // The worker waits while the interface thread, which runs the step's event loop, looks.
  SetLongStepWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] { looks.push_back(LookPainted(c.toolNote ? static_cast<CBusyDlg*>(*c.toolNote) : g_pConvertingDlg)); },
        Qt::BlockingQueuedConnection);
  });
  c.run(*this);
  if (HasFatalFailure()) return;
  SetLongStepWorkHookForTest(nullptr);

  ASSERT_EQ(static_cast<int>(looks.size()), c.looks);
  for (size_t i = 0; i < looks.size(); ++i) {
    ExpectShown(looks[i], c.caption, "at look " + std::to_string(i + 1));
    EXPECT_TRUE(Gone(looks[i].window)) << "busy note still shown after its work, look " << i + 1;
  }
  EXPECT_EQ(c.toolNote ? *c.toolNote : static_cast<QWidget*>(g_pConvertingDlg), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
}

const FlowCase kFlows[] = {
    {"GeotaggingOpen", kAnalyzingCaption, &g_pGeoAnalyzeDlg, [](BusyNoteFlow& t) { t.Choose(ID_TOOL_GEOTAG); }, 1},
    {"ShapefileOpen", kAnalyzingCaption, &g_pShapefileAnalyzeDlg, [](BusyNoteFlow& t) { t.Choose(ID_TOOL_SHAPEFILE); },
     1},
    {"GeotaggingRestore", kAnalyzingCaption, &g_pGeoAnalyzeDlg,
     [](BusyNoteFlow& t) {
       t.Choose(ID_TOOL_GEOTAG);
       t.MinimiseAndRestore(g_pGeoDlg);
     },
     2},
    {"ShapefileRestore", kAnalyzingCaption, &g_pShapefileAnalyzeDlg,
     [](BusyNoteFlow& t) {
       t.Choose(ID_TOOL_SHAPEFILE);
       t.MinimiseAndRestore(g_pShapefileDlg);
     },
     2},
    {"StartUpConversion", kConvertingCaption, nullptr, [](BusyNoteFlow& t) { t.main->OnTimer(kStartTimerId); }, 1},
};

INSTANTIATE_TEST_SUITE_P(EachFlow, BusyNoteFlow, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

}  // namespace
