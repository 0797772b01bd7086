// What the tests under the private X server share: why they skip (empty when the server and the
// window manager are up); a connection of the test's own that asks the window manager what a
// user's clicks ask and reads what the server shows; and waits on events only: a window exposed,
// mapped or unmapped, painted with nothing left to paint.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>
class QSocketNotifier;

namespace krvx11 {

// Empty when the tests run on the private X server; else what could not start.
const std::string& SkipReason();

using XWindow = uint32_t;

// The test's own connection. Map and unmap events of the windows it watches come in through
// the event loop, so a wait on the server's state wakes when that state changes.
class XServer : public QObject {
 public:
  XServer();
  ~XServer() override;
  bool Ok() const { return m_c != nullptr; }
  bool Viewable(XWindow window);  // mapped, with every window around it (the manager's frame)
  XWindow Frame(XWindow client);  // the window manager's frame around a client window
  void Watch(XWindow window);     // its map and unmap wake the waits
  // The window's mapped children, bottom first, and where it is on the screen (border left out).
  std::vector<XWindow> MappedChildren(XWindow window);
  QRect Geometry(XWindow window);
  // What the server shows in the window now (empty when it shows nothing), and its caption as the
  // window manager reads it (_NET_WM_NAME). Both only ask the server: any thread may call them.
  QImage Image(XWindow window);
  QString Title(XWindow window);
  // A window's property of 32-bit items as the server holds it (empty when it has none), and one
  // of atoms by their names: what the program asked of the window manager (_MOTIF_WM_HINTS,
  // _NET_WM_WINDOW_TYPE) and what the manager then allows (_NET_WM_ALLOWED_ACTIONS).
  std::vector<uint32_t> Cardinals(XWindow window, const char* property);
  std::vector<std::string> AtomNames(XWindow window, const char* property);
  // What the title bar's minimise button and a task bar's entry ask the window manager.
  void Minimise(XWindow client);
  void Activate(XWindow client);
  // What the title bar's close button asks the window manager (which then asks the program).
  void Close(XWindow client);
  // A message the window manager sent a client window (a close), sent to that window again.
  void SendAgain(const xcb_client_message_event_t& message);
  // A plain magenta window of the test's own over the given part of the screen, past the window
  // manager (as a menu or a tooltip of another program); shown when this returns, 0 when it
  // could not be shown. Uncover() takes it away: what was under it gets an expose.
  XWindow Cover(int x, int y, int width, int height);
  void Uncover(XWindow cover);
  int Events() const { return m_events; }
  // The MapNotify events of a watched window so far (Sync() first for all the server has sent).
  int Maps(XWindow window) const;
  // A round trip, then every event the server sent before it is counted.
  void Sync();

 private:
  void TakeEvents();
  uint32_t Atom(const char* name);
  void ClientMessage(XWindow window, uint32_t type, uint32_t data0);
  xcb_connection_t* m_c = nullptr;
  XWindow m_root = 0;
  QSocketNotifier* m_notifier = nullptr;
  int m_events = 0;
  std::map<XWindow, int> m_maps;
};

// Sees the window manager's WM_DELETE_WINDOW for one window as the program reads it.
// The window manager's message to a window (its close), kept from the program once read: the
// program reads it only once XServer::SendAgain hands it over, as a busy program reads late.
class DeleteRequestHeld : public QAbstractNativeEventFilter {
 public:
  explicit DeleteRequestHeld(XWindow window);
  ~DeleteRequestHeld() override;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;
  bool held = false;
  xcb_client_message_event_t message{};

 private:
  XWindow m_window;
  uint32_t m_protocols, m_delete;
};

class DeleteRequestSeen : public QAbstractNativeEventFilter {
 public:
  explicit DeleteRequestSeen(XWindow window);
  ~DeleteRequestSeen() override;
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override;
  bool seen = false;

 private:
  XWindow m_window;
};

// Counts how often the windows of the program's top-level widgets that `matches` picks are
// mapped: each native window such a widget gets (at its first show, and again when the toolkit
// makes it a new one) is watched from the moment it exists, before it can be mapped.
class MapCount : public QObject {
 public:
  MapCount(XServer& server, std::function<bool(const QWidget&)> matches);
  ~MapCount() override;
  int Maps();  // all their MapNotify events the server has sent so far
  int Windows() const { return static_cast<int>(m_windows.size()); }  // native windows made

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  XServer& m_server;
  std::function<bool(const QWidget&)> m_matches;
  std::vector<XWindow> m_windows;
};

// Counts what happens to a top-level widget and its window: exposes (shown, uncovered, restored,
// hidden) and the repaint manager's update requests. Follows the widget to a new native window
// (one that starts composing an embedded browser gets one).
class WindowWatch : public QObject {
 public:
  explicit WindowWatch(QWidget* top) : m_top(top) {
    top->installEventFilter(this);
    Hook();
  }
  int Exposes() const { return m_exposes; }
  int Updates() const { return m_updates; }
  bool Exposed() const { return m_window && m_window->isExposed(); }
  XWindow Id() const { return m_window ? static_cast<XWindow>(m_window->winId()) : 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Expose) ++m_exposes;
    if (watched == m_top && event->type() == QEvent::UpdateRequest) ++m_updates;
    if (watched == m_top && event->type() == QEvent::WinIdChange) Hook();
    return false;
  }

 private:
  void Hook() {
    QWindow* window = m_top ? m_top->windowHandle() : nullptr;
    if (window == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
  }
  QPointer<QWidget> m_top;
  QPointer<QWindow> m_window;
  int m_exposes = 0, m_updates = 0;
};

// Waits until the server shows the window and the program has painted it with nothing left to
// paint: the program's connection brought up to date with the server (a round trip), then a
// marker posted behind the pending update requests comes back with no expose and no update
// request in between. False when it never gets there.
bool SettlePaint(XServer& server, WindowWatch& watch);

QImage GrabScreen(const QRect& rect);

// A caption as the window manager draws it in a shown window's title bar.
struct TitleText {
  int label = 0;  // width the manager gives the caption
  int text = 0;   // width of what it draws there
  QRect frame;
};
// Waits until the window is shown and painted (SettlePaint), then reads its title bar: the
// frame's child above the client that holds the buttons, the edge's grips and the label, the
// widest of the full-height ones. Fails the test when there is none.
TitleText Title(XServer& server, QWidget& top);

}  // namespace krvx11
