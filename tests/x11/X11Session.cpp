/*
 * Starts a private X server and then a window manager on it for a test run, and ends both in Stop.
 * The server starts first because the manager is given its display, and any failure calls Stop and
 * leaves the reason in m_error. Each start is judged by a signal from the program itself: the
 * server writes its display number to a pipe, and the manager's start-up command writes to a named
 * pipe. The manager's wait is bounded by kSessionCeiling. Logs, the manager's home and config
 * file, and the named pipe all live in the folder given to Start.
 */
#include "x11/X11Session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/SessionProcess.h"

namespace krvx11 {

namespace {

namespace fs = std::filesystem;
using krvtest::kSessionCeiling;

}  // namespace

bool X11Session::Start(const std::string& workDir) {
  m_dir = workDir;
  // Cleared so that Error() after a second Start reports only this attempt.
  m_error.clear();
  // Short-circuit order matters: the manager is only spawned once m_display holds the server's
  // number.
  if (!StartServer() || !StartWindowManager()) {
    // Also ends the server when only the window manager failed.
    Stop();
    return false;
  }
  return true;
}

bool X11Session::StartServer() {
  const std::string xvfb = krvtest::FindProgram("Xvfb");
  // An empty path means the program was not found.
  if (xvfb.empty()) {
    m_error = "no X server: Xvfb is not installed (scripts/setup.sh installs the test packages)";
    return false;
  }
  int fds[2];
  // Close-on-exec keeps both pipe ends out of every other child; only the write end is handed to
  // the server.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    m_error = std::string("no X server: pipe: ") + std::strerror(errno);
    return false;
  }
  const int readFd = krvtest::HighFd(fds[0]), writeFd = krvtest::HighFd(fds[1]);
  const fs::path log = fs::path(m_dir) / "xvfb.log";
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The server writes its display number to fd 3 once it accepts connections.
  m_server = krvtest::SpawnSessionProgram(
      {xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, {}, logFd, writeFd);
  ::close(writeFd);
  // A log that could not be opened gives a negative fd, which is passed on and not closed.
  if (logFd >= 0) ::close(logFd);
  std::string number;
  // The parent has closed its copy of the write end, so if the server exits without writing, the
  // read sees end of input instead of waiting on the parent's own writer. A spawn failure
  // (m_server not positive) or an empty line both count as not up.
  const bool up = m_server > 0 && krvtest::ReadSessionLine(readFd, number) && !number.empty();
  ::close(readFd);
  if (!up) {
    m_error = "no X server: Xvfb did not start" + krvtest::LogTail(log.string());
    return false;
  }
  // A reported number such as 1 becomes ":1", the form DISPLAY takes.
  m_display = ":" + number;
  return true;
}

bool X11Session::StartWindowManager() {
  const std::string wm = krvtest::FindProgram("openbox");
  if (wm.empty()) {
    m_error = "no window manager: openbox is not installed (scripts/setup.sh installs the test packages)";
    return false;
  }
  // The manager's home and config folders sit in the work folder, so it reads nothing of the
  // user's settings.
  const fs::path home = fs::path(m_dir) / "home";
  const fs::path ready = fs::path(m_dir) / "wm-ready";
  std::error_code ec;
  fs::create_directories(home / ".config", ec);
  // This fails, for one, when the path already exists from an earlier Start in the same folder.
  if (::mkfifo(ready.c_str(), 0600) != 0) {
    m_error = std::string("no window manager: mkfifo: ") + std::strerror(errno);
    return false;
  }
  // Opened before the manager starts, so its start-up command finds a reader.
  const int readyFd = ::open(ready.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // O_NONBLOCK lets this open return at once with no writer yet; a blocking open of a FIFO for
  // reading would wait for one.
  if (readyFd < 0) {
    m_error = std::string("no window manager: ") + std::strerror(errno);
    return false;
  }
  const fs::path log = fs::path(m_dir) / "openbox.log";
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // No iconify animation: a restored window is mapped at once, not after frames on the manager's
  // own clock. Every other setting is the manager's default.
  const fs::path config = fs::path(m_dir) / "openbox-rc.xml";
  if (FILE* f = std::fopen(config.c_str(), "wb")) {
    std::fputs(
        "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
        "  <theme><animateIconify>no</animateIconify></theme>\n</openbox_config>\n",
        f);
    std::fclose(f);
  }
  // openbox runs its --startup command once it manages the screen.
  m_wm = krvtest::SpawnSessionProgram({wm, "--sm-disable", "--config-file", config.string(), "--startup",
                                       "/bin/sh -c 'echo up > " + ready.string() + "'"},
                                      {{"DISPLAY", m_display},
                                       {"HOME", home.string()},
                                       {"XDG_CONFIG_HOME", (home / ".config").string()},
                                       {"XDG_CACHE_HOME", (home / ".cache").string()}},
                                      logFd, -1);
  if (logFd >= 0) ::close(logFd);
  // Up when the start-up command writes; given up when the manager ends first.
  const int exited = m_wm > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, m_wm, 0)) : -1;
  std::string said;
  // When the spawn failed, ended starts true and the loop never runs.
  bool up = false, ended = m_wm <= 0;
  const auto end = std::chrono::steady_clock::now() + kSessionCeiling;
  while (!up && !ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The deadline passed, so up stays false and the start is reported as failed.
    if (left.count() <= 0) break;
    pollfd p[2] = {{readyFd, POLLIN, 0}, {exited, POLLIN, 0}};
    // A timeout or poll error goes back to the top, where the deadline check ends the loop once
    // time is out.
    if (::poll(p, exited >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) continue;
    if (p[0].revents & POLLIN) {
      char buf[64];
      const ssize_t n = ::read(readyFd, buf, sizeof buf);
      // Reads are gathered, since "up" may arrive in more than one piece.
      if (n > 0) said.append(buf, static_cast<size_t>(n));
      up = said.find("up") != std::string::npos;
    }
    // A readable process fd means the manager has exited, and that only ends the wait while "up"
    // has not been seen.
    ended = !up && exited >= 0 && (p[1].revents & POLLIN);
  }
  ::close(readyFd);
  if (exited >= 0) ::close(exited);
  if (!up) {
    m_error = "no window manager: openbox did not start" + krvtest::LogTail(log.string());
    return false;
  }
  return true;
}

// The manager is ended before the server it is a client of.
void X11Session::Stop() {
  krvtest::EndSessionProgram(m_wm);
  krvtest::EndSessionProgram(m_server);
}

}  // namespace krvx11
