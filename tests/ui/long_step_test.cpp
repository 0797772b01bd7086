// The long-step runner: while a step's worker runs, the windows are painted and timers run, but
// what the user does is refused (also what was queued before the step, and an input method's
// text), the busy pointer is up, a close is kept for after (a busy note's as one of the window it
// stands over), and a second step or the start-up tick waits for the first. A worker's exception
// fails its step and drops no close, and a worker that cannot be started leaves the runner as it
// was. Each worker is held on a promise the interface thread keeps, so nothing rests on how fast a
// thread is.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "geotag/ui/GEODlg.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;

namespace {

class LongStepRun : public UiTest {};

// The worker waits for `released` (the ceiling only stops a hang).
void Hold(const std::shared_future<void>& released) {
  released.wait_for(std::chrono::minutes(2));
}

// Kept from the interface thread once what was queued before it has been handled.
std::shared_future<void> ReleasedAfterQueued(std::promise<void>& release) {
  QMetaObject::invokeMethod(
      qApp, [&release] { release.set_value(); }, Qt::QueuedConnection);
  return release.get_future().share();
}

void PostClick(QWidget* w) {
  const QPointF centre(w->width() / 2.0, w->height() / 2.0);
  QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, centre, w->mapToGlobal(centre), Qt::LeftButton,
                                             Qt::LeftButton, Qt::NoModifier));
  QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, centre, w->mapToGlobal(centre), Qt::LeftButton,
                                             Qt::NoButton, Qt::NoModifier));
}

void PostSpace(QWidget* w) {
  QApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
  QApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
}

TEST_F(LongStepRun, InputQueuedWhenAStepStartsIsRefusedAndNotRunLate) {
  const struct {
    const char* what;
    void (*post)(QWidget*);
  } cases[] = {{"click", PostClick}, {"Space on the focused button", PostSpace}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPushButton button("Delete");
    button.show();
    button.setFocus();
    ASSERT_TRUE(WaitFor([&] { return button.isVisible() && button.hasFocus(); }));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    c.post(&button);
    std::promise<void> release;
    const std::shared_future<void> released = ReleasedAfterQueued(release);
    ASSERT_EQ(RunLongStep([&] { Hold(released); }), StepRun::Ran);
    EXPECT_EQ(clicks, 0) << "run during the step";
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "run once the step was over";
    c.post(&button);  // the button still works after the step
    EXPECT_TRUE(WaitFor([&] { return clicks == 1; }));
  }
}

TEST_F(LongStepRun, CloseAskedDuringAStepIsKeptAndCarriedOutAfterIt) {
  const struct {
    const char* what;
    bool ofItsNote;   // asked of the busy note over the window (its title bar, Alt+F4 on it)
    bool handedOver;  // the caller closes the windows itself, after saying the result
  } cases[] = {{"by the runner", false, false},
               {"by the caller", false, true},
               {"of its note, by the runner", true, false},
               {"of its note, by the caller", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    window.setWindowTitle("asked to close");
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    CCOVDlg* note = nullptr;
    const ShownBusyNote guard(c.ofItsNote ? &note : nullptr, &window);
    if (note) {
      ASSERT_TRUE(WaitFor([&] { return note->windowHandle() && note->windowHandle()->isExposed(); }));
    }
    bool openDuringStep = false;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          ClickCloseButton(note ? static_cast<QWidget*>(note) : &window);
          QApplication::processEvents();
          openDuringStep = window.isVisible() && LongStepRunning();
          release.set_value();
        },
        Qt::QueuedConnection);
    KeptCloses kept;
    ASSERT_EQ(RunLongStep([&] { Hold(released); }, c.handedOver ? &kept : nullptr), StepRun::Ran);
    EXPECT_TRUE(openDuringStep) << "closed under the step";
    if (c.handedOver) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0], &window);
      EXPECT_TRUE(window.isVisible()) << "closed before the caller said its result";
      EXPECT_TRUE(CloseKeptWindows(kept, &window));
    }
    EXPECT_FALSE(window.isVisible()) << "the close was forgotten";
    if (note) {
      EXPECT_TRUE(note->isVisible()) << "the note went before its work was over";
    }
  }
}

TEST_F(LongStepRun, InputMethodTextDuringAStepIsRefusedLikeTheKeys) {
  QLineEdit field;
  field.show();
  field.setFocus();
  ASSERT_TRUE(WaitFor([&] { return field.isVisible() && field.hasFocus(); }));
  // As an input method hands over what it has composed: to the focused control.
  auto commit = [] {
    QInputMethodEvent event;
    event.setCommitString("+9");
    QApplication::sendEvent(QGuiApplication::focusObject(), &event);
  };
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  QString duringStep = "not looked at";
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        commit();
        duringStep = field.text();
        release.set_value();
      },
      Qt::QueuedConnection);
  ASSERT_EQ(RunLongStep([&] { Hold(released); }), StepRun::Ran);
  EXPECT_EQ(duringStep.toStdString(), "") << "typed into the field during the step";
  EXPECT_EQ(field.text().toStdString(), "") << "typed into the field once the step was over";
  commit();  // the field still takes it after the step
  EXPECT_EQ(field.text().toStdString(), "+9");
}

// The busy pointer over the program's windows while the work runs, whether a note is up or not,
// and the ordinary one once it is over.
TEST_F(LongStepRun, EveryStepShowsTheBusyPointer) {
  auto busyPointer = [] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
  };
  {
    SCOPED_TRACE("a step of its own");
    bool busy = false;
    ASSERT_EQ(RunLongStep([&] {
                QMetaObject::invokeMethod(
                    qApp, [&] { busy = busyPointer(); }, Qt::BlockingQueuedConnection);
              }),
              StepRun::Ran);
    EXPECT_TRUE(busy);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
  }
  SCOPED_TRACE("a Transfer after the first conversion, which has no note");
  FixtureDevice device;
  device.files = {{"20130325/10_20_30.TES", LogBytes(30)}};
  MakeDevice(StartDir(), device);
  CKrvToolDlg main;
  ASSERT_TRUE(main.OnInitDialog());
  main.show();
  main.Tabs()->setCurrentIndex(1);
  g_bFirstConversion = false;
  bool busy = false, noted = true;
  SetConversionWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          busy = busyPointer();
          noted = g_pConvertingDlg != nullptr;
        },
        Qt::BlockingQueuedConnection);
  });
  ClickButton(main.Ctl<QPushButton>(IDC_TRANSFER));
  SetConversionWorkHookForTest(nullptr);
  EXPECT_FALSE(noted) << "a note came all the same";
  EXPECT_TRUE(busy) << "no busy pointer during the Transfer";
  EXPECT_EQ(Rows(main.Ctl<QListWidget>(IDC_OUTPUT_LIST)).size(), 1u) << "converted nothing";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
}

// A worker's exception is its step's failure, said to the caller once the closes asked during the
// step have been carried out or handed on; the runner takes the next step.
TEST_F(LongStepRun, AWorkersExceptionDropsNoCloseAndTheNextStepRuns) {
  const struct {
    const char* what;
    bool handedOver;
  } cases[] = {{"by the runner", false}, {"by the caller", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          ClickCloseButton(&window);
          QApplication::processEvents();
          release.set_value();
        },
        Qt::QueuedConnection);
    KeptCloses kept;
    StepRun run = StepRun::Ran;
    EXPECT_NO_THROW(run = RunLongStep(
                        [&] {
                          Hold(released);
                          throw std::runtime_error("out of memory");
                        },
                        c.handedOver ? &kept : nullptr));
    EXPECT_EQ(run, StepRun::Failed);
    if (c.handedOver) {
      ASSERT_EQ(kept.size(), 1u) << "the close was dropped";
      EXPECT_EQ(kept[0], &window);
      CloseKeptWindows(kept);
    }
    EXPECT_FALSE(window.isVisible()) << "the close was forgotten";
    EXPECT_FALSE(LongStepRunning());
    bool ran = false;
    EXPECT_EQ(RunLongStep([&] { ran = true; }), StepRun::Ran);
    EXPECT_TRUE(ran);
  }
}

// A worker thread the system will not give: the step says so and runs nothing, and the next step,
// once threads are to be had, runs as ever.
TEST_F(LongStepRun, AStepWhoseWorkerCannotStartSaysSoAndTheNextStepRuns) {
  bool ran = false;
  StepRun run = StepRun::Ran;
  {
    const NoNewThreads limit;
    EXPECT_NO_THROW(run = RunLongStep([&] { ran = true; }));
  }
  EXPECT_EQ(run, StepRun::NotStarted);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(LongStepRunning()) << "the runner stays taken";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "busy pointer left behind";
  EXPECT_EQ(RunLongStep([&] { ran = true; }), StepRun::Ran);
  EXPECT_TRUE(ran);
}

TEST_F(LongStepRun, WindowsArePaintedWhileTheWorkerRuns) {
  QWidget other;
  PaintCounter paints;
  other.installEventFilter(&paints);
  other.show();
  ASSERT_TRUE(WaitFor([&] { return paints.paints > 0; }));
  paints.paints = 0;
  // The worker goes on only once the window has been painted anew.
  std::promise<void> painted;
  const std::shared_future<void> released = painted.get_future().share();
  struct OnPaint : QObject {
    std::promise<void>* promise;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && promise) {
        promise->set_value();
        promise = nullptr;
      }
      return false;
    }
  } onPaint;
  onPaint.promise = &painted;
  other.installEventFilter(&onPaint);
  other.update();
  ASSERT_EQ(RunLongStep([&] { Hold(released); }), StepRun::Ran);
  EXPECT_EQ(onPaint.promise, nullptr) << "not painted while the worker ran";
  EXPECT_GT(paints.paints, 0);
}

TEST_F(LongStepRun, AStepAskedDuringAStepRunsNothingAndWhatWaitsRunsAfter) {
  bool innerRan = false;
  StepRun inner = StepRun::Ran;
  int after = 0, afterDuringStep = -1;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        inner = RunLongStep([&] { innerRan = true; });
        AfterLongStep([&] { ++after; });
        QApplication::processEvents();
        afterDuringStep = after;
        release.set_value();
      },
      Qt::QueuedConnection);
  ASSERT_EQ(RunLongStep([&] { Hold(released); }), StepRun::Ran);
  EXPECT_EQ(inner, StepRun::Busy);
  EXPECT_FALSE(innerRan);
  EXPECT_EQ(afterDuringStep, 0) << "ran during the step";
  EXPECT_TRUE(WaitFor([&] { return after == 1; })) << "never ran after the step";
  EXPECT_FALSE(LongStepRunning());
  AfterLongStep([&] { ++after; });  // no step: at once
  EXPECT_EQ(after, 2);
}

// The start-up tick that comes during a tool window's analysis converts once the analysis is
// over, not under it (its conversion would be refused, or change what the analysis reads).
TEST_F(LongStepRun, StartUpTickDuringAToolWindowsAnalysisConvertsOnceItIsOver) {
  FixtureDevice device;
  device.files = {{"20130325/10_20_30.TES", LogBytes(3)}};
  MakeDevice(StartDir(), device);
  CKrvToolDlg main;
  ASSERT_TRUE(main.OnInitDialog());
  main.show();
  auto* output = main.Ctl<QListWidget>(IDC_OUTPUT_LIST);
  int rowsDuringStep = -1;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        main.OnTimer(kStartTimerId);
        rowsDuringStep = output->count();
        release.set_value();
      },
      Qt::QueuedConnection);
  ASSERT_EQ(RunLongStep([&] { Hold(released); }), StepRun::Ran);
  EXPECT_EQ(rowsDuringStep, 0) << "converted under the analysis";
  ASSERT_TRUE(WaitFor([&] { return output->count() > 0; })) << "the tick never converted";
  EXPECT_EQ(main.Ctl<QLabel>(IDC_STATUS_LINE)->text(), "");
  EXPECT_EQ(g_pConvertingDlg, nullptr);
}

// The note of a tool window's analysis stands over the main window while the tool window is made:
// a close asked of it ends that opening (the tool window is not shown), not the program.
TEST_F(LongStepRun, ACloseOfAToolWindowsNoteEndsItsOpeningAndTheProgramGoesOn) {
  const struct {
    const char* what;
    int command;
    CDLGANAL** note;
    QWidget* (*window)();
    bool* open;
  } cases[] = {
      {"geotagging", ID_TOOL_GEOTAG, &g_pGeoAnalyzeDlg, []() -> QWidget* { return g_pGeoDlg; }, &g_bGeoDlgOpen},
      {"shapefile tool", ID_TOOL_SHAPEFILE, &g_pShapefileAnalyzeDlg, []() -> QWidget* { return g_pShapefileDlg; },
       &g_bShapefileDlgOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGlobals();
    fs::remove_all(DeviceDir());
    FixtureDevice device;
    device.files = {{"20130325/10_20_30.TES", LogBytes(3)}};
    MakeDevice(StartDir(), device);
    CKrvToolDlg main;
    ASSERT_TRUE(main.OnInitDialog());
    main.show();
    ASSERT_TRUE(WaitFor([&] { return main.windowHandle() && main.windowHandle()->isExposed(); }));
    bool finished = false;
    QObject::connect(&main, &QDialog::finished, [&] { finished = true; });
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> held{false};
    bool asked = false;
    SetLongStepWorkHookForTest([&] {
      if (held.exchange(true)) return;
      QMetaObject::invokeMethod(
          qApp,
          [&] {
            struct Release {
              std::promise<void>& promise;
              ~Release() { promise.set_value(); }
            } releaseOnReturn{release};
            ASSERT_TRUE(WaitFor([&] { return *c.note && (*c.note)->windowHandle(); }));
            ClickCloseButton(*c.note);
            QApplication::processEvents();
            asked = true;
          },
          Qt::QueuedConnection);
      Hold(released);
    });
    main.MenuAction(c.command)->trigger();
    SetLongStepWorkHookForTest(nullptr);
    ASSERT_TRUE(asked) << "the analysis ran no step";
    bool queuedBack = false;  // what was kept has had its turn once a call queued now comes back
    QMetaObject::invokeMethod(
        qApp, [&] { queuedBack = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return queuedBack; }));
    EXPECT_FALSE(finished) << "the program ended";
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(*c.note, nullptr) << "the note outlived its work";
    EXPECT_FALSE(c.window() && c.window()->isVisible()) << "the window whose note was closed is shown";
    EXPECT_FALSE(*c.open);
    // The program goes on: asked again, the window opens.
    main.MenuAction(c.command)->trigger();
    ASSERT_NE(c.window(), nullptr);
    EXPECT_TRUE(c.window()->isVisible());
    EXPECT_TRUE(*c.open);
  }
}

// The main window closed while the start-up tick waits for a tool window's analysis: once the
// close has been carried out, the tick neither converts nor opens a page.
TEST_F(LongStepRun, StartUpTickWaitingWhenTheMainWindowClosesConvertsNothingAndOpensNoPage) {
  const struct {
    const char* what;
    int command;
  } cases[] = {{"geotagging", ID_TOOL_GEOTAG}, {"shapefile tool", ID_TOOL_SHAPEFILE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGlobals();
    fs::remove_all(DeviceDir());
    fs::remove_all(Documents());
    FixtureDevice device;
    device.files = {{"20130325/10_20_30.TES", LogBytes(3)}};
    MakeDevice(StartDir(), device);
    shell.opened.clear();
    {
      CKrvToolDlg main;
      ASSERT_TRUE(main.OnInitDialog());
      main.show();
      ASSERT_TRUE(WaitFor([&] { return main.windowHandle() && main.windowHandle()->isExposed(); }));
      bool finished = false;
      QObject::connect(&main, &QDialog::finished, [&] { finished = true; });
      std::promise<void> release;
      const std::shared_future<void> released = release.get_future().share();
      std::atomic<bool> held{false};
      bool asked = false, openDuringStep = false;
      // The analysis's worker waits while the tick comes and the close button is pressed.
      SetLongStepWorkHookForTest([&] {
        if (held.exchange(true)) return;  // only the analysis is held
        QMetaObject::invokeMethod(
            qApp,
            [&] {
              struct Release {
                std::promise<void>& promise;
                ~Release() { promise.set_value(); }  // on every way out: the worker goes on
              } releaseOnReturn{release};
              main.OnTimer(kStartTimerId);
              ClickCloseButton(&main);
              QApplication::processEvents();
              openDuringStep = main.isVisible() && LongStepRunning();
              asked = true;
            },
            Qt::QueuedConnection);
        Hold(released);
      });
      QAction* action = main.MenuAction(c.command);
      ASSERT_NE(action, nullptr);
      action->trigger();
      SetLongStepWorkHookForTest(nullptr);
      ASSERT_TRUE(asked) << "the analysis ran no step";
      EXPECT_TRUE(openDuringStep) << "closed under the analysis";
      // What waited for the analysis has had its turn once a call queued now comes back.
      bool queuedBack = false;
      QMetaObject::invokeMethod(
          qApp, [&] { queuedBack = true; }, Qt::QueuedConnection);
      ASSERT_TRUE(WaitFor([&] { return queuedBack; }));
      EXPECT_TRUE(finished) << "the close was forgotten";
      EXPECT_FALSE(main.isVisible());
      EXPECT_EQ(main.Ctl<QListWidget>(IDC_OUTPUT_LIST)->count(), 0) << "converted after the close";
      EXPECT_EQ(g_pConvertingDlg, nullptr);
    }
    std::vector<std::string> pages;  // the start-up conversion's map pages
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(Documents(), ec))
      if (entry.path().filename().string().starts_with("GM_")) pages.push_back(entry.path().filename().string());
    EXPECT_EQ(pages, std::vector<std::string>{}) << "a page written after the close";
    EXPECT_EQ(shell.opened, std::vector<std::string>{}) << "a page opened after the close";
  }
}

}  // namespace
