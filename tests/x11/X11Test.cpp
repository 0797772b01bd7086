/*
 * Gives window tests their own xcb connection to the test's X server, separate from the program's,
 * plus helpers built on it. XServer counts map notifications per watched window as its socket
 * becomes readable, and answers queries about viewability, frames, geometry, pixels and properties
 * through blocking round trips. It also sends window manager requests (minimise, activate, close)
 * as client messages to the root. DeleteRequestHeld and DeleteRequestSeen filter the program's own
 * native events for a window's close request, and MapCount starts watching each matching top-level
 * window as soon as its native window is created. SettlePaint waits until a window is viewable,
 * exposed and quiet, and Title uses it before measuring the text in a frame's title label.
 */
#include "x11/X11Test.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QtMath>
#include <cstdlib>
#include <cstring>

#include "support/ui/UiTestSupport.h"

namespace krvx11 {

namespace {

// Comes back through the posted-event queue at the update requests' own (low) priority, so
// after every one posted before it.
class Marker : public QObject {
 public:
  // Set once the posted User event is delivered; SettlePaint waits on it.
  bool back = false;

 protected:
  bool event(QEvent* event) override {
    // Only the marker's own User event is taken; any other event goes to QObject.
    if (event->type() != QEvent::User) return QObject::event(event);
    back = true;
    return true;
  }
};

// The state value sent with WM_CHANGE_STATE by Minimise.
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kSourcePager = 2;  // _NET_ACTIVE_WINDOW from a task bar or pager

// The columns of a title label that carry text: where some pixel differs from the label's first
// column (a label's background is the same in every column, flat or a vertical gradient).
int TextColumns(const QImage& label) {
  int first = -1, last = -1;
  // Column 0 is the reference, so the scan starts at column 1.
  for (int x = 1; x < label.width(); ++x)
    for (int y = 0; y < label.height(); ++y) {
      const QRgb p = label.pixel(x, y), q = label.pixel(0, y);
      // A summed channel difference over 48 counts as text, so slight shading in the background
      // does not.
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48) {
        if (first < 0) first = x;
        last = x;
        // One differing pixel is enough to mark the column, so the rest of it is skipped.
        break;
      }
    }
  // For example, text in columns 10 to 59 gives 50; a label with no differing column gives 0.
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace

XServer::XServer() {
  int screen = 0;
  // A null display name means DISPLAY is used, and screen receives the default screen's number.
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    // The object stays unconnected, and methods that check m_c then return empty results.
    return;
  }
  m_c = c;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Advances to the screen that xcb_connect reported.
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  m_root = it.data->root;
  m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
  // Events are drained each time the socket becomes readable, so m_maps stays current without
  // polling.
  connect(m_notifier, &QSocketNotifier::activated, this, [this] { TakeEvents(); });
}

void XServer::TakeEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
    ++m_events;
    // The 0x7f mask drops the sent-event bit, so map notifications are counted however they were
    // sent. Other events are only counted in m_events.
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
      ++m_maps[reinterpret_cast<const xcb_map_notify_event_t*>(event)->window];
    std::free(event);
  }
}

int XServer::Maps(XWindow window) const {
  const auto it = m_maps.find(window);
  // A window with no map seen since it was watched gives 0.
  return it == m_maps.end() ? 0 : it->second;
}

void XServer::Sync() {
  if (!m_c) return;
  // A GetInputFocus round trip: its reply comes after every event the server produced for earlier
  // requests, so the TakeEvents that follows counts them.
  std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
  TakeEvents();
}

XServer::~XServer() {
  // The notifier goes before the disconnect, so it never watches a closed socket.
  delete m_notifier;
  if (m_c) xcb_disconnect(m_c);
}

bool XServer::Viewable(XWindow window) {
  if (!m_c) return false;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
  // Viewable means mapped with every ancestor mapped, so a window inside an unmapped frame is not
  // viewable. A failed query, such as for a destroyed window, gives false.
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

// Walks up the parents to the child of the root. For a window the manager reparented, that is its
// frame; an unreparented top-level returns itself.
XWindow XServer::Frame(XWindow client) {
  XWindow top = client;
  while (m_c) {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, top), nullptr);
    // A failed query counts as reaching the root, which ends the walk.
    const XWindow parent = reply ? reply->parent : m_root;
    std::free(reply);
    if (parent == m_root || parent == XCB_WINDOW_NONE) break;
    top = parent;
  }
  return top;
}

// One attributes round trip per child; only viewable children are kept.
std::vector<XWindow> XServer::MappedChildren(XWindow window) {
  std::vector<XWindow> mapped;
  if (!m_c) return mapped;
  xcb_query_tree_reply_t* reply = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
  if (!reply) return mapped;
  const xcb_window_t* children = xcb_query_tree_children(reply);
  for (int i = 0; i < xcb_query_tree_children_length(reply); ++i) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) mapped.push_back(children[i]);
    std::free(attributes);
  }
  std::free(reply);
  return mapped;
}

QRect XServer::Geometry(XWindow window) {
  if (!m_c) return {};
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
  xcb_translate_coordinates_reply_t* at =
      xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
  // The position is relative to the root, so it is on the screen, while the size comes from the
  // geometry and excludes the border. If either reply fails, the result is an empty rectangle.
  const QRect rect = geometry && at ? QRect(at->dst_x, at->dst_y, geometry->width, geometry->height) : QRect();
  std::free(geometry);
  std::free(at);
  return rect;
}

QImage XServer::Image(XWindow window) {
  if (!m_c) return {};
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
  QImage image;
  // Only depth-24 windows are read, as 32-bit pixels; any other depth gives a null image.
  if (geometry && geometry->depth == 24) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
        nullptr);
    const int length = reply ? xcb_get_image_data_length(reply) : 0;
    // For example, a 200 by 100 window needs at least 80000 bytes before its data is used.
    if (reply && length >= geometry->width * geometry->height * 4)  // 32 bits a pixel, lines unpadded
      image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height, geometry->width * 4,
                     QImage::Format_RGB32)
                  .copy();
    std::free(reply);
  }
  std::free(geometry);
  return image;
}

QString XServer::Title(XWindow window) {
  if (!m_c) return {};
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      m_c, xcb_get_property(m_c, 0, window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 1024), nullptr);
  QString title;
  if (reply)
    title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
  std::free(reply);
  return title;
}

std::vector<uint32_t> XServer::Cardinals(XWindow window, const char* property) {
  std::vector<uint32_t> items;
  if (!m_c) return items;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      m_c, xcb_get_property(m_c, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
  // Only 32-bit properties are read; the value length is in bytes, hence the division by 4.
  if (reply && reply->format == 32) {
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    items.assign(values, values + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

std::vector<std::string> XServer::AtomNames(XWindow window, const char* property) {
  std::vector<std::string> names;
  // Names whose lookup fails are left out, so the list can be shorter than the property.
  for (uint32_t atom : Cardinals(window, property)) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
    if (reply) names.emplace_back(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
  }
  return names;
}

void XServer::Watch(XWindow window) {
  if (!m_c) return;
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // This replaces this connection's own event mask on the window, which other clients' masks do
  // not share, so its map notifications reach TakeEvents.
  xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(m_c);
}

uint32_t XServer::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const uint32_t atom = reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void XServer::ClientMessage(XWindow window, uint32_t type, uint32_t data0) {
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  message.data.data32[0] = data0;
  message.data.data32[1] = XCB_CURRENT_TIME;
  // Sent to the root with the substructure masks, which is how a window manager receives a
  // client's request about its window.
  xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(m_c);
}

void XServer::Minimise(XWindow client) {
  if (m_c) ClientMessage(client, Atom("WM_CHANGE_STATE"), kIconicState);
}

void XServer::Activate(XWindow client) {
  if (m_c) ClientMessage(client, Atom("_NET_ACTIVE_WINDOW"), kSourcePager);
}

void XServer::Close(XWindow client) {
  if (m_c) ClientMessage(client, Atom("_NET_CLOSE_WINDOW"), XCB_CURRENT_TIME);
}

void XServer::SendAgain(const xcb_client_message_event_t& message) {
  if (!m_c) return;
  // An empty event mask delivers the event to the client that created the window, that is, to the
  // program. A held close request reaches it this way.
  xcb_send_event(m_c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(m_c);
}

namespace {

uint32_t ProgramAtom(const char* name) {
  // The program's own connection is used, so this works even when the test's XServer could not
  // connect. Off X11 it returns none.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return XCB_ATOM_NONE;
  xcb_connection_t* c = x11->connection();
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const uint32_t atom = reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

DeleteRequestHeld::DeleteRequestHeld(XWindow window)
    : m_window(window), m_protocols(ProgramAtom("WM_PROTOCOLS")), m_delete(ProgramAtom("WM_DELETE_WINDOW")) {
  // Both atoms are interned before the filter is installed, so the first event is compared against
  // real values.
  qApp->installNativeEventFilter(this);
}

DeleteRequestHeld::~DeleteRequestHeld() {
  qApp->removeNativeEventFilter(this);
}

bool DeleteRequestHeld::nativeEventFilter(const QByteArray& type, void* event, qintptr*) {
  // Once one request is held, all later events pass through untouched.
  if (held || type != "xcb_generic_event_t") return false;
  const auto* generic = static_cast<const xcb_generic_event_t*>(event);
  if ((generic->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(generic);
  // The close only: the manager also offers the focus and pings by the same protocol.
  if (client->window != m_window || client->format != 32 || client->type != m_protocols ||
      client->data.data32[0] != m_delete)
    return false;
  message = *client;
  message.response_type = XCB_CLIENT_MESSAGE;  // as sent again: not marked as sent by a client
  held = true;
  // Returning true makes Qt drop the event until SendAgain delivers the copy.
  return true;  // not read by the program, for now
}

DeleteRequestSeen::DeleteRequestSeen(XWindow window) : m_window(window) {
  qApp->installNativeEventFilter(this);
}

DeleteRequestSeen::~DeleteRequestSeen() {
  qApp->removeNativeEventFilter(this);
}

bool DeleteRequestSeen::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  if (client->window == m_window && client->format == 32) seen = true;  // the manager's only message here
  // Only records the message; the program still handles it.
  return false;
}

XWindow XServer::Cover(int x, int y, int width, int height) {
  if (!m_c) return 0;
  const XWindow cover = xcb_generate_id(m_c);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
  // The values follow the mask bits in ascending order: background pixel, override-redirect, event
  // mask. Override-redirect keeps the manager from framing or placing the cover.
  const uint32_t values[] = {0xff00ff, 1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(m_c, XCB_COPY_FROM_PARENT, cover, m_root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(m_c, cover);
  xcb_flush(m_c);
  // Returns 0 when the cover never becomes viewable within WaitFor.
  if (!krvui::WaitFor([&] { return Viewable(cover); })) return 0;
  return cover;
}

void XServer::Uncover(XWindow cover) {
  // A cover of 0, as returned on failure, is ignored.
  if (!m_c || !cover) return;
  xcb_destroy_window(m_c, cover);
  xcb_flush(m_c);
}

MapCount::MapCount(XServer& server, std::function<bool(const QWidget&)> matches)
    : m_server(server), m_matches(std::move(matches)) {
  // Installed on the application, so it sees the events of every window.
  qApp->installEventFilter(this);
}

MapCount::~MapCount() {
  qApp->removeEventFilter(this);
}

int MapCount::Maps() {
  // Synced first, so maps the server has already reported are in the count.
  m_server.Sync();
  int maps = 0;
  for (XWindow window : m_windows) maps += m_server.Maps(window);
  return maps;
}

bool MapCount::eventFilter(QObject* watched, QEvent* event) {
  // Sent while the toolkit makes the native window, before it asks the server to map it.
  if (event->type() != QEvent::PlatformSurface || !watched->isWindowType() ||
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
    return false;
  auto* window = static_cast<QWindow*>(watched);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // Only top-levels whose native window is this one and that match the test's predicate are
    // watched.
    if (top->windowHandle() != window || !m_matches(*top)) continue;
    // The program's requests so far (the window's creation) reach the server first, then the
    // watch: the map the program asks for later is seen.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return false;
    xcb_connection_t* program = x11->connection();
    // A round trip on the program's connection flushes the window's creation to the server before
    // the test's connection watches it.
    std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
    const auto id = static_cast<XWindow>(window->winId());
    m_server.Watch(id);
    m_server.Sync();
    m_windows.push_back(id);
  }
  // Never consumes the event, so window creation goes on as usual.
  return false;
}

bool SettlePaint(XServer& server, WindowWatch& watch) {
  // Becoming viewable makes the server send the window an expose (there is no backing store);
  // the frame's map wakes the wait (it is watched), and the expose is among the events the round
  // trip below brings in.
  server.Watch(server.Frame(watch.Id()));
  // The program's own word that the window is exposed too: under load the expose may reach the
  // program well after the server made the window viewable, and no paint comes before it.
  if (!krvui::WaitFor([&] { return server.Viewable(watch.Id()) && watch.Exposed(); })) return false;
  // Each round lets the program handle what the server sent and what was posted, then checks
  // whether exposes or updates grew. At most 50 rounds are tried.
  for (int round = 0; round < 50; ++round) {
    const int seen = watch.Exposes() + watch.Updates();
    QGuiApplication::sync();  // what the server has sent the program so far is handled
    Marker marker;
    // Low priority puts the marker behind the update requests already posted.
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    if (!krvui::WaitFor([&] { return marker.back; })) return false;
    // No new expose or update in a whole round counts as painted and settled.
    if (watch.Exposes() + watch.Updates() == seen) return true;
  }
  return false;
}

QImage GrabScreen(const QRect& rect) {
  // The server's pixels; Qt asks in its own (scaled) ones.
  QScreen* screen = QGuiApplication::primaryScreen();
  const qreal scale = screen->devicePixelRatio();
  // For example, at scale 1.5 a rect at x 10 with width 20 becomes logical x 6 with right edge 19,
  // width 14. That is 21 device pixels from 9, which covers the whole rect.
  const QRect logical(QPoint(qFloor(rect.x() / scale), qFloor(rect.y() / scale)),
                      QPoint(qCeil((rect.right() + 1) / scale) - 1, qCeil((rect.bottom() + 1) / scale) - 1));
  QImage image = screen->grabWindow(0, logical.x(), logical.y(), logical.width(), logical.height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
  // A ratio of 1 lets callers index the image by server pixels.
  image.setDevicePixelRatio(1);
  return image;
}

TitleText Title(XServer& server, QWidget& top) {
  WindowWatch watch(&top);
  TitleText title;
  if (!SettlePaint(server, watch)) {
    ADD_FAILURE() << "window never shown";
    return title;
  }
  const XWindow frame = server.Frame(watch.Id());
  title.frame = server.Geometry(frame);
  const QRect client = server.Geometry(watch.Id());
  QRect label;
  for (XWindow bar : server.MappedChildren(frame)) {
    const QRect b = server.Geometry(bar);
    // A title bar must lie wholly above the client area and be at least half as wide as the frame.
    if (b.bottom() >= client.top() || b.width() < title.frame.width() / 2) continue;
    for (XWindow part : server.MappedChildren(bar)) {
      const QRect p = server.Geometry(part);
      // The widest child taller than half the bar is taken as the label.
      if (p.height() > b.height() / 2 && p.width() > label.width()) label = p;  // not an edge's grip
    }
  }
  if (label.isEmpty()) {
    ADD_FAILURE() << "no title label in the frame";
    return title;
  }
  title.label = label.width();
  // The grab is of the screen, so it shows what the server displays, including the manager's own
  // drawing.
  title.text = TextColumns(GrabScreen(label));
  return title;
}

}  // namespace krvx11
