// A private Wayland compositor for window tests that need what only a real one does: a window
// mapped and painted, and a picture of what the compositor shows. weston runs headless with its
// CPU renderer and its debug protocols (the screenshooter), in a runtime folder of the run's own,
// and says it is up through the service manager's notify socket, which the session provides.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <string>

namespace krvwayland {

class WaylandSession {
 public:
  WaylandSession() = default;
  ~WaylandSession() { Stop(); }
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // Starts the compositor, with workDir for its runtime folder, log and pictures. False when it
  // cannot start; Error() then says why, and nothing is left running.
  bool Start(const std::string& workDir);
  void Stop();
  const std::string& RuntimeDir() const { return m_runtime; }
  const std::string& Socket() const { return m_socket; }  // WAYLAND_DISPLAY
  const std::string& Error() const { return m_error; }
  // What the compositor shows on its output now, taken by its screenshooter; null when that
  // failed. Handles no event of the calling thread.
  QImage Screenshot();

 private:
  std::string m_dir, m_runtime, m_socket, m_error;
  pid_t m_compositor = -1;
  int m_shots = 0;
};

}  // namespace krvwayland
