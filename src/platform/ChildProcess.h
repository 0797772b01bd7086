// Helper programs of the desktop (xdg-open, xdg-mime, xdg-email) started with an argument list,
// never through a shell, looked up on PATH, with standard input from /dev/null.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

// Where a briefly run program's standard output and error go.
enum class ChildOutput { Inherit, Discard };

// RunBriefly's answer for a program that is still running when the wait ends.
inline constexpr int kChildStillRunning = -2;

// Starts argv and waits up to `wait` for it to end. Its exit code; -1 when it cannot be started or
// ends by a signal; kChildStillRunning when it runs on (a helper that starts a program in the
// foreground): a detached thread then reaps it, so it leaves no zombie.
int RunBriefly(const std::vector<std::string>& argv, std::chrono::milliseconds wait, ChildOutput output);

// Runs argv to its end with its standard output read into `text` (standard error discarded).
// False when it cannot be started or does not exit with 0.
bool RunForOutput(const std::vector<std::string>& argv, std::string& text);

// Test seam: called on the reaper's thread with the pid it has just reaped. Null in the installed
// program; its setter is built into the test programs only (ChildProcessTestSeam.cpp).
using ChildReapedHook = void (*)(pid_t pid);
extern std::atomic<ChildReapedHook> g_childReapedHook;
void SetChildReapedHookForTest(ChildReapedHook hook);
