// From a command to its busy note on screen: the note made over the window that asked, the step
// started on the long-step runner, and the note's first paint done by the event loop (the worker
// waits for it). Prints the milliseconds of each run; run it on the window system to measure
// (DISPLAY for X11, WAYLAND_DISPLAY with QT_QPA_PLATFORM=wayland, QT_SCALE_FACTOR as wished);
// without either it runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"

namespace {

// Keeps the promise at the note's first paint.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(std::promise<void>& painted) : m_painted(&painted) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_painted && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      m_painted->set_value();
      m_painted = nullptr;
    }
    return false;
  }

 private:
  std::promise<void>* m_painted;
};

template <class Note>
void BM_CommandToNote(benchmark::State& state) {
  QWidget asking;
  asking.setWindowTitle("KRV_Tool");
  asking.resize(640, 420);
  asking.show();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
  for (auto _ : state) {
    std::promise<void> painted;
    const std::shared_future<void> done = painted.get_future().share();
    FirstPaint watch(painted);
    qApp->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    Note* slot = nullptr;
    QString caption;
    {
      const ShownBusyNote<Note> note(&slot, &asking);
      RunLongStep([&done] { done.wait_for(std::chrono::seconds(10)); });
      caption = slot->windowTitle();
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    state.SetIterationTime(ms / 1000);
    std::printf("[ \"%s\" on screen %.1f ms after the command ]\n", qPrintable(caption), ms);
    QApplication::processEvents();
  }
}

BENCHMARK_TEMPLATE(BM_CommandToNote, CCOVDlg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_TEMPLATE(BM_CommandToNote, CRLDlg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_TEMPLATE(BM_CommandToNote, CDLGANAL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
