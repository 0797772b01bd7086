// What the private window-system sessions of the window tests (an X server and its window
// manager, a Wayland compositor) share to start and end their programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace krvtest {

// A loaded machine may take long to start a server; only a dead one is given up early.
constexpr auto kSessionCeiling = std::chrono::seconds(90);

// The program's path on PATH, empty when it is not there.
std::string FindProgram(const std::string& name);
// A descriptor above the standard ones and the one a child gets as 3, close-on-exec.
int HighFd(int fd);
// Starts argv[0] (a path) in a process group of its own, with the test's environment and `env`,
// no input, no output, stderr to stderrFd and fd3 (when >= 0) as its descriptor 3, in `dir` when
// one is given. -1 on failure.
pid_t SpawnSessionProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                          int stderrFd, int fd3, const std::string& dir = {});
// Reads fd until a line ends, the writers close it (false) or the ceiling passes (false).
bool ReadSessionLine(int fd, std::string& line);
// The start of a log, for a reason to skip: " (text)", or empty.
std::string LogTail(const std::string& log);
// Ends the process (SIGTERM) and reaps it; pid is -1 after.
void EndSessionProgram(pid_t& pid);

}  // namespace krvtest
