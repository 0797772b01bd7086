#include "x11/X11Session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "support/TestSupport.h"

namespace krvx11 {

namespace {

namespace fs = std::filesystem;

// A loaded machine may take long to start a server; only a dead one is given up early.
constexpr auto kCeiling = std::chrono::seconds(90);

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// A descriptor above the standard ones and the one a child gets as 3, close-on-exec.
int HighFd(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int stderrFd,
            int fd3) {
  std::vector<std::string> envText = krvtest::EnvironmentWith(env);
  std::vector<char*> envp, args;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, stderrFd, 2);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&fa, fd3, 3);
  // Its own process group: nothing of the session gets the test's terminal signals.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Reads fd until a line ends, the writers close it (false) or the ceiling passes (false).
bool ReadLine(int fd, std::string& line) {
  const auto end = std::chrono::steady_clock::now() + kCeiling;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    line.append(buf, static_cast<size_t>(n));
    if (const size_t nl = line.find('\n'); nl != std::string::npos) {
      line.resize(nl);
      return true;
    }
  }
}

std::string Tail(const fs::path& log) {
  std::string text;
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char buf[4096];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    text.assign(buf, n);
    std::fclose(f);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "" : " (" + text + ")";
}

void End(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

bool X11Session::Start(const std::string& workDir) {
  m_dir = workDir;
  m_error.clear();
  if (!StartServer() || !StartWindowManager()) {
    Stop();
    return false;
  }
  return true;
}

bool X11Session::StartServer() {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) {
    m_error = "no X server: Xvfb is not installed (scripts/setup.sh installs the test packages)";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    m_error = std::string("no X server: pipe: ") + std::strerror(errno);
    return false;
  }
  const int readFd = HighFd(fds[0]), writeFd = HighFd(fds[1]);
  const fs::path log = fs::path(m_dir) / "xvfb.log";
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The server writes its display number to fd 3 once it accepts connections.
  m_server = Spawn({xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, {}, logFd,
                   writeFd);
  ::close(writeFd);
  if (logFd >= 0) ::close(logFd);
  std::string number;
  const bool up = m_server > 0 && ReadLine(readFd, number) && !number.empty();
  ::close(readFd);
  if (!up) {
    m_error = "no X server: Xvfb did not start" + Tail(log);
    return false;
  }
  m_display = ":" + number;
  return true;
}

bool X11Session::StartWindowManager() {
  const std::string wm = FindProgram("openbox");
  if (wm.empty()) {
    m_error = "no window manager: openbox is not installed (scripts/setup.sh installs the test packages)";
    return false;
  }
  const fs::path home = fs::path(m_dir) / "home";
  const fs::path ready = fs::path(m_dir) / "wm-ready";
  std::error_code ec;
  fs::create_directories(home / ".config", ec);
  if (::mkfifo(ready.c_str(), 0600) != 0) {
    m_error = std::string("no window manager: mkfifo: ") + std::strerror(errno);
    return false;
  }
  // Opened before the manager starts, so its start-up command finds a reader.
  const int readyFd = ::open(ready.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
  m_wm = Spawn({wm, "--sm-disable", "--config-file", config.string(), "--startup",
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
  bool up = false, ended = m_wm <= 0;
  const auto end = std::chrono::steady_clock::now() + kCeiling;
  while (!up && !ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p[2] = {{readyFd, POLLIN, 0}, {exited, POLLIN, 0}};
    if (::poll(p, exited >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) continue;
    if (p[0].revents & POLLIN) {
      char buf[64];
      const ssize_t n = ::read(readyFd, buf, sizeof buf);
      if (n > 0) said.append(buf, static_cast<size_t>(n));
      up = said.find("up") != std::string::npos;
    }
    ended = !up && exited >= 0 && (p[1].revents & POLLIN);
  }
  ::close(readyFd);
  if (exited >= 0) ::close(exited);
  if (!up) {
    m_error = "no window manager: openbox did not start" + Tail(log);
    return false;
  }
  return true;
}

void X11Session::Stop() {
  End(m_wm);
  End(m_server);
}

}  // namespace krvx11
