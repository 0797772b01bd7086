// Busy notes are seen while their work runs, on the private Wayland compositor as on X11: the
// compositor shows the note as the program paints it (the caption in the window, at the program's
// scale) and the busy pointer is set while its work is held on the worker; once the work is over
// the note is gone and the pointer is back. KRV_PAINT_SHOTS=<folder> keeps a picture of the
// screen at each look.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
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
// pointer the program set.
struct NoteSeen {
  bool there = false;  // a note existed to look at
  QImage picture;      // the note's client area as the program paints it, in device pixels
  QRect where;         // where the compositor shows it (empty: not shown)
  int text = 0;        // dark pixels of the caption there
  bool busyPointer = false;
};

void KeepShot(const QImage& image, const std::string& name) {
  if (const char* dir = std::getenv("KRV_PAINT_SHOTS"))
    image.save(QString("%1/wayland_busy_%2.png").arg(dir, QString::fromStdString(name)));
}

QImage Painted(const QWidget& note) {
  return const_cast<QWidget&>(note).grab().toImage().convertToFormat(QImage::Format_RGB32);
}

NoteSeen Look(const CBusyDlg* note, const std::string& name) {
  NoteSeen seen;
  if (!note) return seen;
  seen.there = true;
  seen.picture = Painted(*note);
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
  ASSERT_FALSE(seen.picture.isNull()) << "the note paints nothing " << when;
  EXPECT_FALSE(seen.where.isEmpty()) << "busy note not on the screen " << when;
  EXPECT_GT(seen.text, 40) << "busy note shows no caption " << when;
  EXPECT_TRUE(seen.busyPointer) << "no busy pointer " << when;
}

// The note once the event loop has had the compositor show it as painted.
NoteSeen LookPainted(const CBusyDlg* note, const std::string& name) {
  if (note)
    WaitFor([&] {
      return note->windowHandle() && note->windowHandle()->isExposed() &&
             !Find(krvwayland::Session().Screenshot(), Painted(*note)).isEmpty();
    });
  return Look(note, name);
}

// Gone from the screen: no part of the compositor's picture shows the note.
bool Gone(const QImage& picture) {
  QGuiApplication::sync();  // the compositor has had the program's requests so far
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
    SetLongStepWorkHookForTest(nullptr);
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

TEST_P(WaylandBusyNote, IsPaintedAtTheProgramsScaleAndBusyAndGoneWhenDeleted) {
  const NoteCase& c = GetParam();
  CBusyDlg* note = c.make();
  note->Create();
  const NoteSeen seen = LookPainted(note, c.name);
  const QSize logical = note->size();
  const qreal scale = note->devicePixelRatioF();
  delete note;
  ExpectShown(seen, "when made");
  // As large on the screen as the program's scale makes it (QT_SCALE_FACTOR too).
  EXPECT_EQ(seen.where.size(), logical * scale) << "the note is not shown at the program's scale " << scale;
  EXPECT_TRUE(Gone(seen.picture)) << "busy note still shown once deleted";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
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
  void Choose(int command) {
    QAction* action = main->MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }

  std::vector<NoteSeen> looks;
};

TEST_P(WaylandBusyNoteFlow, NoteIsShownWhileItsWorkRunsAndGoneAfter) {
  const FlowCase& c = GetParam();
  // The worker waits while the interface thread, which runs the step's event loop, looks.
  SetLongStepWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          looks.push_back(LookPainted(c.toolNote ? static_cast<CBusyDlg*>(*c.toolNote) : g_pConvertingDlg,
                                      std::string(c.name) + "_" + std::to_string(looks.size() + 1)));
        },
        Qt::BlockingQueuedConnection);
  });
  c.run(*this);
  if (HasFatalFailure()) return;
  SetLongStepWorkHookForTest(nullptr);

  ASSERT_EQ(looks.size(), 1u);
  ExpectShown(looks[0], "while its work runs");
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
