// Busy notes are seen while their work runs, on the private Wayland compositor as on X11: the
// compositor shows the note's picture (its title bar with the caption, and the caption in the
// window) and the busy pointer is set at the moment its work reads its first file, and nothing
// due or queued before the note ran meanwhile; once the work is over the note is gone and the
// pointer is back. KRV_PAINT_SHOTS=<folder> keeps a picture of the screen at each look.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "geotag/ui/PickerFixture.h"
#include "report/ui/ReportDlg.h"
#include "support/ui/UiTestSupport.h"
#include "wayland/WaylandTest.h"

namespace {

using namespace krvui;

// Where the picture is in the screenshot, pixel for pixel (the compositor's CPU renderer copies
// an opaque window unchanged); an empty rectangle when it is not there.
QRect Find(const QImage& screen, const QImage& picture) {
  if (screen.isNull() || picture.isNull()) return {};
  const QImage want = picture.convertToFormat(QImage::Format_RGB32);
  const int w = want.width(), h = want.height();
  const auto row = [&](int x, int y, int r) {
    return std::memcmp(screen.constScanLine(y + r) + x * 4, want.constScanLine(r), static_cast<size_t>(w) * 4) == 0;
  };
  for (int y = 0; y + h <= screen.height(); ++y)
    for (int x = 0; x + w <= screen.width(); ++x) {
      if (screen.pixel(x, y) != want.pixel(0, 0) || !row(x, y, 0)) continue;
      bool all = true;
      for (int r = 1; r < h && all; ++r) all = row(x, y, r);
      if (all) return QRect(x, y, w, h);
    }
  return {};
}

// Pixels much darker than the picture's corner inside its client area: the drawn text.
int TextPixels(const QImage& image) {
  if (image.isNull()) return 0;
  const int background = qGray(image.pixel(image.width() / 2, image.height() - 2));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < background - 96) ++dark;
  return dark;
}

// What a user sees of a busy note at one moment: the compositor's picture of the screen and the
// pointer the program set, taken without handling an event first.
struct NoteSeen {
  bool there = false;  // a note existed to look at
  QImage picture;      // what the note is painted from
  QRect where;         // where the compositor shows it (empty: not shown)
  int text = 0;        // dark pixels of the caption there
  bool busyPointer = false;
};

void KeepShot(const QImage& image, const std::string& name) {
  if (const char* dir = std::getenv("KRV_PAINT_SHOTS"))
    image.save(QString("%1/wayland_busy_%2.png").arg(dir, QString::fromStdString(name)));
}

NoteSeen Look(const CBusyDlg* note, const std::string& name) {
  NoteSeen seen;
  if (!note) return seen;
  seen.there = true;
  seen.picture = note->Picture();
  const QImage screen = krvwayland::Session().Screenshot();
  KeepShot(screen, name);
  seen.where = Find(screen, seen.picture);
  if (!seen.where.isEmpty()) seen.text = TextPixels(screen.copy(seen.where));
  const QCursor* cursor = QGuiApplication::overrideCursor();
  seen.busyPointer = cursor && cursor->shape() == Qt::WaitCursor;
  return seen;
}

void ExpectShown(const NoteSeen& seen, const std::string& when) {
  ASSERT_TRUE(seen.there) << "no busy note " << when;
  ASSERT_FALSE(seen.picture.isNull()) << "the compositor was handed no picture of the note " << when;
  EXPECT_FALSE(seen.where.isEmpty()) << "busy note not on the screen " << when;
  EXPECT_GT(seen.text, 80) << "busy note shows no caption " << when;  // in its title bar and window
  EXPECT_TRUE(seen.busyPointer) << "no busy pointer " << when;
}

// Gone from the screen: no part of the compositor's picture shows the note.
bool Gone(const QImage& picture) {
  return Find(krvwayland::Session().Screenshot(), picture).isEmpty();
}

class WaylandBusyTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!krvwayland::SkipReason().empty()) GTEST_SKIP() << "needs a Wayland compositor: " << krvwayland::SkipReason();
    ASSERT_TRUE(QGuiApplication::platformName().startsWith("wayland")) << QGuiApplication::platformName().toStdString();
  }
  void TearDown() override {
    SetConversionWorkHookForTest(nullptr);
    SetNotifier(&notifier);
    CloseReportWindow();
    main.reset();  // the tool windows with it
    UiTest::TearDown();
  }

 public:
  std::unique_ptr<CKrvToolDlg> main;
};

// ---- each note as its caller makes it ----

struct NoteCase {
  const char* name;
  CBusyDlg* (*make)();
};
void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.name;
}

class WaylandBusyNote : public WaylandBusyTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(WaylandBusyNote, IsPaintedAndBusyWhenMadeAndGoneWhenDeleted) {
  const NoteCase& c = GetParam();
  // Due or queued before the note: run only once the caller's work could have run.
  int timers = 0, calls = 0;
  QTimer::singleShot(0, qApp, [&timers] { ++timers; });
  QMetaObject::invokeMethod(
      qApp, [&calls] { ++calls; }, Qt::QueuedConnection);
  CBusyDlg* note = c.make();
  QElapsedTimer clock;
  clock.start();
  note->Create();
  const qint64 ms = clock.elapsed();
  const NoteSeen seen = Look(note, c.name);  // where the caller's work starts
  EXPECT_EQ(timers, 0) << "a timer ran while the note came up";
  EXPECT_EQ(calls, 0) << "a queued call ran while the note came up";
  std::printf("[ note %s painted in %lld ms ]\n", c.name, static_cast<long long>(ms));
  EXPECT_LT(ms, 300) << "the note took too long to come up";
  delete note;
  ExpectShown(seen, "when made");
  EXPECT_TRUE(Gone(seen.picture)) << "busy note still shown once deleted";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
  EXPECT_TRUE(WaitFor([&] { return timers == 1 && calls == 1; })) << "what waited did not run after the note";
}

const NoteCase kNotes[] = {
    {"Converting", []() -> CBusyDlg* { return new CCOVDlg(nullptr); }},
    {"Reading", []() -> CBusyDlg* { return new CRLDlg(nullptr); }},
    {"Analyzing", []() -> CBusyDlg* { return new CDLGANAL(nullptr); }},
};

INSTANTIATE_TEST_SUITE_P(EachNote, WaylandBusyNote, ::testing::ValuesIn(kNotes),
                         [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

// ---- each note in its program's flow ----

class WaylandBusyNoteFlow;

struct FlowCase {
  const char* name;
  CDLGANAL** toolNote;  // the tool window's note, or null for the start-up conversion's
  std::function<void(WaylandBusyNoteFlow&)> run;
};
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

class WaylandBusyNoteFlow : public WaylandBusyTest, public ::testing::WithParamInterface<FlowCase> {
 protected:
  void SetUp() override {
    WaylandBusyTest::SetUp();
    if (IsSkipped()) return;
    FixtureDevice device;
    device.files = {{"20130325/10_20_30.TES", LogBytes(30)}};
    MakeDevice(StartDir(), device);
    main = std::make_unique<CKrvToolDlg>();
    ASSERT_TRUE(main->OnInitDialog());
    pickertest::UseStandInMapScript();  // the map pages load nothing from the network
    main->show();
    ASSERT_TRUE(WaitFor([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }))
        << "main window never shown";
  }

 public:
  // A LOG file listed first whose status cannot be read (its target is gone): the tools' scan
  // tries it first and says so at once.
  void BreakFirstLogFile() {
    const fs::path broken = DeviceDir() / "20130101" / "00_00_00.TES";
    fs::create_directories(broken.parent_path());
    fs::create_symlink(tmp.path() / "gone.TES", broken);
  }
  void Choose(int command) {
    QAction* action = main->MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }

  std::vector<NoteSeen> looks;
  // Due before the work: counted at each look.
  int ticks = 0;
  std::vector<int> ticksAtLook;
};

TEST_P(WaylandBusyNoteFlow, NoteIsShownWhenTheWorkReadsItsFirstFileAndGoneAfter) {
  const FlowCase& c = GetParam();
  const auto look = [&](const CBusyDlg* note) {
    ticksAtLook.push_back(ticks);
    looks.push_back(Look(note, std::string(c.name) + "_" + std::to_string(looks.size() + 1)));
  };
  LookingNotifier looking(notifier, [&] { look(c.toolNote ? *c.toolNote : nullptr); });
  if (c.toolNote) {
    BreakFirstLogFile();
    notifier.Expect("Can't access LOG data!", "NOTE", MsgIcon::Warning);
    SetNotifier(&looking);
    QTimer::singleShot(0, qApp, [this] { ++ticks; });  // due when the command starts
  } else {
    // The worker waits while the interface thread, which only runs the conversion's wait, looks.
    SetConversionWorkHookForTest([&] {
      QMetaObject::invokeMethod(
          qApp, [&] { look(g_pConvertingDlg); }, Qt::BlockingQueuedConnection);
    });
  }
  c.run(*this);
  SetNotifier(&notifier);
  if (HasFatalFailure()) return;
  SetConversionWorkHookForTest(nullptr);
  notifier.Verify();

  ASSERT_EQ(looks.size(), 1u);
  ExpectShown(looks[0], "at the work's first file");
  if (c.toolNote) {
    EXPECT_EQ(ticksAtLook[0], 0) << "a timer due at the command ran before its work";
  }
  EXPECT_TRUE(Gone(looks[0].picture)) << "busy note still shown after its work";
  EXPECT_EQ(c.toolNote ? *c.toolNote : static_cast<QWidget*>(g_pConvertingDlg), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
}

// The tool windows' notes after a restore from minimised are not driven here: a Wayland
// compositor tells no client that its window was minimised.
const FlowCase kFlows[] = {
    {"GeotaggingOpen", &g_pGeoAnalyzeDlg, [](WaylandBusyNoteFlow& t) { t.Choose(ID_TOOL_GEOTAG); }},
    {"ShapefileOpen", &g_pShapefileAnalyzeDlg, [](WaylandBusyNoteFlow& t) { t.Choose(ID_TOOL_SHAPEFILE); }},
    {"StartUpConversion", nullptr, [](WaylandBusyNoteFlow& t) { t.main->OnTimer(kStartTimerId); }},
};

INSTANTIATE_TEST_SUITE_P(EachFlow, WaylandBusyNoteFlow, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

}  // namespace
