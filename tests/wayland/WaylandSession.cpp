/*
 * Starts a private headless weston on its own runtime folder and socket name, then waits until it
 * sends READY=1 on a datagram notify socket, exits, or the session ceiling passes; if it is not
 * up, Start stops it and leaves the reason in m_error. Screenshot needs a started compositor: it
 * runs weston-screenshooter against that socket in a fresh numbered folder, waits for a clean exit
 * and loads the PNG left there. Stop ends the compositor through the shared session helpers, and
 * the destructor calls it.
 */
#include "wayland/WaylandSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/SessionProcess.h"

namespace krvwayland {

namespace {

namespace fs = std::filesystem;

// Given to weston as its socket name inside the private runtime folder, and copied into m_socket
// only once weston reports ready.
constexpr const char* kSocketName = "krv-wayland-0";

// No animation, no panel, no lock, one flat background: what a new window shows is its own
// picture at once, on a colour nothing of the program paints.
constexpr const char* kConfig =
    "[core]\nidle-time=0\n"
    "[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\nfocus-animation=none\n"
    "panel-position=none\nlocking=false\nbackground-color=0xff204060\n"
    "[input-method]\npath=\n";

}  // namespace

bool WaylandSession::Start(const std::string& workDir) {
  m_dir = workDir;
  m_error.clear();
  const std::string weston = krvtest::FindProgram("weston");
  if (weston.empty()) {
    m_error = "no Wayland compositor: weston is not installed (scripts/setup.sh installs the test packages)";
    return false;
  }
  if (krvtest::FindProgram("weston-screenshooter").empty()) {
    m_error = "no weston-screenshooter (package weston)";
    return false;
  }
  const fs::path runtime = fs::path(m_dir) / "runtime";
  std::error_code ec;
  fs::create_directories(runtime, ec);
  ::chmod(runtime.c_str(), 0700);
  m_runtime = runtime.string();
  const fs::path config = fs::path(m_dir) / "weston.ini";
  if (FILE* f = std::fopen(config.c_str(), "wb")) {
    std::fputs(kConfig, f);
    std::fclose(f);
  }
  // The compositor says READY=1 on this datagram socket once it takes clients.
  const fs::path notify = fs::path(m_dir) / "notify";
  const int notifyFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, notify.c_str(), sizeof address.sun_path - 1);
  // strncpy may cut the path short, so the length check rejects it instead: with a 108-byte
  // sun_path, at most 107 characters fit beside the terminating null.
  if (notifyFd < 0 || notify.string().size() >= sizeof address.sun_path ||
      ::bind(notifyFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    m_error = std::string("no Wayland compositor: notify socket: ") + std::strerror(errno);
    if (notifyFd >= 0) ::close(notifyFd);
    return false;
  }
  const fs::path log = fs::path(m_dir) / "weston.log";
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const fs::path home = fs::path(m_dir) / "home";
  fs::create_directories(home / ".config", ec);
  // WAYLAND_DISPLAY and DISPLAY are set empty so the outer session's values do not reach weston,
  // and HOME and XDG_CONFIG_HOME point inside workDir.
  m_compositor = krvtest::SpawnSessionProgram(
      {weston, "--config=" + config.string(), "--backend=headless-backend.so", "--use-pixman", "--debug",
       "--socket=" + std::string(kSocketName), "--modules=systemd-notify.so", "--width=1280", "--height=1024"},
      {{"XDG_RUNTIME_DIR", m_runtime},
       {"NOTIFY_SOCKET", notify.string()},
       {"HOME", home.string()},
       {"XDG_CONFIG_HOME", (home / ".config").string()},
       {"WAYLAND_DISPLAY", ""},
       {"DISPLAY", ""}},
      logFd, -1);
  if (logFd >= 0) ::close(logFd);
  // Up when it says so; given up when it ends first.
  const int exited = m_compositor > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, m_compositor, 0)) : -1;
  bool up = false, ended = m_compositor <= 0;
  const auto end = std::chrono::steady_clock::now() + krvtest::kSessionCeiling;
  while (!up && !ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p[2] = {{notifyFd, POLLIN, 0}, {exited, POLLIN, 0}};
    // On a timeout or interruption the loop goes round again and recomputes the time left, so the
    // whole wait stays within kSessionCeiling.
    if (::poll(p, exited >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) continue;
    if (p[0].revents & POLLIN) {
      char buf[256];
      const ssize_t n = ::recv(notifyFd, buf, sizeof buf, 0);
      // A notify datagram without READY=1 leaves up false, and the loop waits for the next one.
      up = n > 0 && std::string(buf, static_cast<size_t>(n)).find("READY=1") != std::string::npos;
    }
    // If readiness and exit arrive in the same pass, readiness wins.
    ended = !up && exited >= 0 && (p[1].revents & POLLIN);
  }
  ::close(notifyFd);
  if (exited >= 0) ::close(exited);
  if (!up) {
    m_error = "no Wayland compositor: weston did not start" + krvtest::LogTail(log.string());
    // Ends the spawned process, so a failed Start leaves nothing running.
    Stop();
    return false;
  }
  m_socket = kSocketName;
  return true;
}

void WaylandSession::Stop() {
  krvtest::EndSessionProgram(m_compositor);
}

QImage WaylandSession::Screenshot() {
  if (m_compositor <= 0) return {};
  // The screenshooter writes its picture into the folder it runs in, under a dated name.
  const fs::path dir = fs::path(m_dir) / ("shot-" + std::to_string(++m_shots));
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string shooter = krvtest::FindProgram("weston-screenshooter");
  const int logFd = ::open((dir.string() + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = krvtest::SpawnSessionProgram({shooter}, {{"XDG_RUNTIME_DIR", m_runtime}, {"WAYLAND_DISPLAY", m_socket}},
                                           logFd, -1, dir.string());
  if (logFd >= 0) ::close(logFd);
  int status = 0;
  // A failed spawn, a failed wait or a nonzero exit gives a null image.
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  QImage shot;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".png") shot.load(QString::fromStdString(entry.path().string()));
  fs::remove_all(dir, ec);
  // The conversion gives callers one pixel format whatever format the PNG had; a null image stays
  // null.
  return shot.convertToFormat(QImage::Format_RGB32);
}

}  // namespace krvwayland
