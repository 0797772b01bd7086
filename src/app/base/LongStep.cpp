#include "app/base/LongStep.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <thread>

#include "app/base/SmallDialogs.h"

std::function<void()> g_longStepWorkHook;

namespace {

bool g_stepRunning = false;
std::vector<std::function<void()>> g_afterStep;
int g_makingDepth = 0;
KeptCloses g_closesAfterMaking;  // asked while a window was being made

// What the user does to the program's windows (closing one too).
constexpr QEvent::Type kUserInput[] = {QEvent::MouseButtonPress,
                                       QEvent::MouseButtonRelease,
                                       QEvent::MouseButtonDblClick,
                                       QEvent::Wheel,
                                       QEvent::KeyPress,
                                       QEvent::KeyRelease,
                                       QEvent::Shortcut,
                                       QEvent::ShortcutOverride,
                                       QEvent::ContextMenu,
                                       QEvent::TouchBegin,
                                       QEvent::TouchUpdate,
                                       QEvent::TouchEnd,
                                       QEvent::TabletPress,
                                       QEvent::TabletRelease,
                                       QEvent::NativeGesture,
                                       QEvent::InputMethod,  // an input method's text, as the keys
                                       QEvent::Close};

bool IsUserInput(QEvent::Type type) {
  return std::find(std::begin(kUserInput), std::end(kUserInput), type) != std::end(kUserInput);
}

// While it lives, user input to every window of the program is dropped, not run late; a close the
// window system asks for is refused and kept.
class UserInputRefusal : public QObject {
 public:
  UserInputRefusal() { qApp->installEventFilter(this); }
  ~UserInputRefusal() override { qApp->removeEventFilter(this); }
  const KeptCloses& Closes() const { return m_closes; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsUserInput(event->type())) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close && event->spontaneous()) Keep(watched);
    event->ignore();
    return true;
  }

 private:
  void Keep(QObject* watched) {
    // The window system's close reaches the window first (its widget never sees this one).
    QWidget* top = nullptr;
    if (watched->isWidgetType()) {
      top = static_cast<QWidget*>(watched)->window();
    } else if (watched->isWindowType()) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == watched) top = w;
    }
    // A busy note has no close of its own: the user asks to close the window it stands over.
    if (const auto* note = qobject_cast<const CBusyDlg*>(top)) top = note->StandsFor();
    if (!top) return;
    for (const QPointer<QWidget>& kept : m_closes)
      if (kept == top) return;
    m_closes.emplace_back(top);
  }
  KeptCloses m_closes;
};

void RunAfterStep() {
  std::vector<std::function<void()>> calls = std::move(g_afterStep);
  g_afterStep.clear();
  // From the event loop: a caller that goes on after its step finds nothing changed under it.
  for (std::function<void()>& call : calls) QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

}  // namespace

BusyPointer::BusyPointer() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer() {
  QGuiApplication::restoreOverrideCursor();
}

bool LongStepRunning() {
  return g_stepRunning;
}

StepRun RunLongStep(const std::function<void()>& work, KeptCloses* kept) {
  if (g_stepRunning) return StepRun::Busy;
  KeptCloses closes;
  bool failed = false;
  bool started = false;
  {
    const QScopedValueRollback<bool> running(g_stepRunning, true);
    const UserInputRefusal refusal;
    const BusyPointer pointer;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker;
    try {
      worker = std::thread([&] {
        try {
          if (g_longStepWorkHook) g_longStepWorkHook();
          work();
        } catch (...) {
          // The step's failure, said by its caller: nothing the work throws ends the program.
          failed = true;
        }
        done = true;
        // By name: a functor's slot object would be freed on this thread while the loop's thread
        // reads it (safe by Qt's counted reference, but unseen by a race checker).
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
      });
    } catch (const std::exception&) {
      // No thread to be had (the system's limits): nothing runs, and the next step may.
    }
    started = worker.joinable();
    if (started) {
      // exec also returns when the application is told to quit; the worker is still waited for.
      if (!done) loop.exec();
      worker.join();
    }
    closes = refusal.Closes();
  }
  RunAfterStep();
  if (!started) return StepRun::NotStarted;
  // A failed step keeps them too: a close the user asked for is never forgotten.
  if (kept)
    kept->insert(kept->end(), closes.begin(), closes.end());
  else
    CloseKeptWindows(closes);
  return failed ? StepRun::Failed : StepRun::Ran;
}

void AfterLongStep(std::function<void()> call) {
  if (!g_stepRunning) {
    call();
    return;
  }
  g_afterStep.push_back(std::move(call));
}

bool CloseKeptWindows(const KeptCloses& windows, const QWidget* owner) {
  if (g_makingDepth > 0) {
    for (const QPointer<QWidget>& window : windows)
      if (window &&
          std::find(g_closesAfterMaking.begin(), g_closesAfterMaking.end(), window) == g_closesAfterMaking.end())
        g_closesAfterMaking.push_back(window);
    return false;
  }
  bool ownerClosed = false;
  for (const QPointer<QWidget>& window : windows)
    if (window && window->close() && window == owner) ownerClosed = true;
  return ownerClosed;
}

bool CloseWaitsForMaking(const QWidget* window) {
  return window &&
         std::find(g_closesAfterMaking.begin(), g_closesAfterMaking.end(), window) != g_closesAfterMaking.end();
}

WindowMaking::WindowMaking() {
  ++g_makingDepth;
}

WindowMaking::~WindowMaking() {
  if (--g_makingDepth > 0) return;
  const KeptCloses closes = std::move(g_closesAfterMaking);
  g_closesAfterMaking.clear();
  CloseKeptWindows(closes);
}
