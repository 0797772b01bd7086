// A conversion runs on the long-step runner (app/base/LongStep.h) while the user-interface thread
// keeps processing events, so the window and the busy window stay painted; user input is refused
// until it ends, and a second conversion asked for meanwhile (the Transfer command, the start-up
// timer) does not start. A window the user closes meanwhile is closed once the conversion has
// ended and said its result.
#pragma once

#include <functional>

// True while a conversion started from the main window is under way.
bool ConversionRunning();

// Test seam: run on the worker thread before the conversion itself (to hold a long conversion).
// Empty in the installed program; its setter is built into the test programs only
// (ConversionRunTestSeam.cpp).
extern std::function<void()> g_conversionWorkHook;
void SetConversionWorkHookForTest(std::function<void()> hook);
