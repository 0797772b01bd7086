// Long work (reading the LOG store, a tool window's analysis, a conversion) runs here, one step at
// a time: on a worker thread, while this thread's event loop keeps the program's windows painted
// (the busy note among them). Meanwhile what the user does to the program's windows is refused,
// the busy pointer is shown over them, and a close is kept, to be carried out once the step is
// over (once the window being made is whole, when a step runs while one is made).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

// The top-level windows whose close the user asked for during a step, in the order asked (null:
// gone meanwhile). A close asked of a busy note is one of the window the note stands over.
using KeptCloses = std::vector<QPointer<QWidget>>;

// True while a step runs.
bool LongStepRunning();

enum class StepRun {
  Ran,
  Busy,        // another step is under way: nothing was run
  NotStarted,  // no worker could be started (the system's limits): nothing was run
  Failed,      // the work threw (memory, a thread of its own it could not start): its step failed
};

// Runs work on a worker and returns once it is done, the event loop running meanwhile. The work
// touches no window and no Qt object, and no global that a timer or queued call of this thread
// writes. The closes asked meanwhile are carried out before this returns, or handed to kept when
// the caller carries them out itself (once it has said the step's result); so are they when the
// work throws, which is the step's failure (Failed), never the program's end. Every result but
// Ran is a step that did not do its work, which its caller says.
StepRun RunLongStep(const std::function<void()>& work, KeptCloses* kept = nullptr);

// The busy pointer over the program's windows while it lives: every step has it, and so has work
// that must stay on this thread between steps (drawing a window's charts), handling no event.
class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Runs call at once when no step is under way, else from the event loop once the step is over:
// for a timer's or a restore's work, which must not change what a step's worker reads.
void AfterLongStep(std::function<void()> call);

// Closes the windows kept; true when one of them was owner and it closed. While a window is being
// made (WindowMaking) the closes wait for its end instead, and this says false.
bool CloseKeptWindows(const KeptCloses& windows, const QWidget* owner = nullptr);

// True while a close of window, asked while a window is being made, waits for the making's end.
bool CloseWaitsForMaking(const QWidget* window);

// Held by the code that makes a window and shows it (a tool window's opener, the report button,
// the program's start): no window is closed while one is being made, so no window's close
// handler deletes a window whose making is still running. The closes asked meanwhile are carried
// out when the outermost making ends, once the window is whole and shown.
class WindowMaking {
 public:
  WindowMaking();
  ~WindowMaking();
  WindowMaking(const WindowMaking&) = delete;
  WindowMaking& operator=(const WindowMaking&) = delete;
};

// Test seam: run on the worker before each step's work (to hold it while a test looks). Empty in
// the installed program; its setter is built into the test programs only (LongStepTestSeam.cpp).
extern std::function<void()> g_longStepWorkHook;
void SetLongStepWorkHookForTest(std::function<void()> hook);
