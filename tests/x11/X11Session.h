// A private X server with a window manager on it, for window tests that need what only a real
// window system does: mapping, minimising and restoring through the window manager, exposure, and
// grabs of what the server shows. Xvfb picks its own display number (-displayfd), so several
// test programs run side by side; the window manager (openbox) says it is up through its
// start-up command. Both are waited for by their own signals, with a generous ceiling.
#pragma once

#include <sys/types.h>

#include <string>

namespace krvx11 {

class X11Session {
 public:
  X11Session() = default;
  ~X11Session() { Stop(); }
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  // Starts the server and the window manager, with workDir for their logs, home and signals.
  // False when either cannot start; Error() then says which and why, and nothing is left running.
  bool Start(const std::string& workDir);
  void Stop();
  const std::string& Display() const { return m_display; }  // ":N"
  const std::string& Error() const { return m_error; }

 private:
  bool StartServer();
  bool StartWindowManager();

  std::string m_dir, m_display, m_error;
  pid_t m_server = -1, m_wm = -1;
};

}  // namespace krvx11
