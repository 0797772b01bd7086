// A window of a busy note on a Wayland compositor, on a connection of the program's own, so it
// comes up and stays painted while the program's thread is busy and Qt's connection is not read.
// The toolkit's windows on Wayland are painted only by a turn of its event loop, which would run
// the program's timers and queued calls too; the compositor paints this one from a picture
// handed over once, and a thread of its own answers the compositor (its pings, a new
// configuration, the pointer over it) on that connection alone.
#pragma once

#include <memory>

class QImage;
class QString;

// True when Qt runs on its Wayland platform.
bool OnWayland();

class WaylandNote {
 public:
  // Shows `picture` (device pixels; `scale` of them make one pixel of the compositor's) in a
  // toplevel of the given caption, with the busy pointer over it, and returns once the
  // compositor has painted it (its first frame is done and, where the compositor tells,
  // presented), handling no event of the program meanwhile. Null where that cannot be done (not Wayland, no second connection, no xdg-shell,
  // the ceiling passed first): nothing is left on the screen then.
  static std::unique_ptr<WaylandNote> Show(const QImage& picture, int scale, const QString& caption,
                                           const QString& appId, int ceilingMs);
  ~WaylandNote();  // the window is gone from the compositor when this returns
  // The busy pointer over the note, or the ordinary one (while a message box is up over it).
  void SetBusyPointer(bool busy);
  WaylandNote(const WaylandNote&) = delete;
  WaylandNote& operator=(const WaylandNote&) = delete;

  struct State;

 private:
  explicit WaylandNote(std::unique_ptr<State> state);
  std::unique_ptr<State> m;
};
