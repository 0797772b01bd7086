/*
 * Lets a Qt window on X11 show its picture without a turn of Qt's event loop.
 * KeepContentsWhileMapped asks the server to keep the window's contents, PaintByServer uploads a
 * picture into a server pixmap and makes it the window's background so the server repaints exposed
 * areas itself, and WaitUntilViewable blocks on a connection of its own until the window is
 * viewable or a ceiling passes. Without XCB support, or when Qt is not on its xcb platform, each
 * returns false or does nothing.
 */
#include "platform/qt/WindowShown.h"

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWindow>

#if defined(KRV_HAVE_XCB) && QT_CONFIG(xcb)
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
// Set only when both the build and Qt have xcb; every function below falls back to its stub
// otherwise.
#define KRV_ASK_X_SERVER 1
#endif

#ifdef KRV_ASK_X_SERVER
namespace {

// Null when Qt is not on its xcb platform (on Wayland, for one), which makes each function below
// give up.
xcb_connection_t* XConnection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// xcb hands back replies allocated with malloc that the caller must release with free.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Searches every screen and depth; a null result makes PixelsAsQImage refuse.
const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots))
    for (auto depths = xcb_screen_allowed_depths_iterator(roots.data); depths.rem; xcb_depth_next(&depths))
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
        if (visuals.data->visual_id == id) return visuals.data;
  return nullptr;
}

// The server's pixels of this depth are 32-bit words in our byte order with 8-bit red, green and
// blue at the places a QImage of 32 bits keeps them.
bool PixelsAsQImage(const xcb_setup_t* setup, uint8_t depth, const xcb_visualtype_t* visual) {
  const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  if (setup->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST)) return false;
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000u ||
      visual->green_mask != 0xff00u || visual->blue_mask != 0xffu)
    return false;
  // The first listed format of this depth decides. A 32-bit pixel with a 32-bit scanline pad
  // leaves no padding at row ends, matching a 32-bit QImage row of width × 4 bytes.
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
  return false;
}

}  // namespace
#endif

void KeepContentsWhileMapped(QWindow& window) {
#ifdef KRV_ASK_X_SERVER
  if (xcb_connection_t* c = XConnection()) {
    const uint32_t value = XCB_BACKING_STORE_WHEN_MAPPED;  // a server without it ignores the wish
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACKING_STORE, &value);
  }
#else
  (void)window;
#endif
}

bool PaintByServer(QWindow& window, const QImage& picture) {
#ifdef KRV_ASK_X_SERVER
  xcb_connection_t* c = XConnection();
  if (!c || picture.isNull()) return false;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
  // No scaling is done: the picture must be the window's exact size in device pixels.
  if (!geometry || !attributes || geometry->width != picture.width() || geometry->height != picture.height())
    return false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint8_t depth = geometry->depth;
  if ((depth != 24 && depth != 32) || !PixelsAsQImage(setup, depth, FindVisual(setup, attributes->visual)))
    return false;
  // At depth 32 the server takes premultiplied alpha; at depth 24 the top byte of each RGB32 word
  // is ignored.
  const QImage pixels =
      picture.convertToFormat(depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);

  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, depth, pixmap, id, geometry->width, geometry->height);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  // In pieces of whole rows that fit one request.
  const size_t line = static_cast<size_t>(pixels.bytesPerLine());
  // The limit is counted in 4-byte units, and 64 bytes are kept for the request's header. For a
  // limit of 65535 units that is 262076 bytes, so 1920-pixel rows of 7680 bytes go 34 to a
  // request.
  const size_t most = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
  // At least one row per request, even when a single row is larger than the limit.
  const int rows = static_cast<int>(std::max<size_t>(1, most / line));
  for (int y = 0; y < pixels.height(); y += rows) {
    // The last piece holds whatever rows remain, fewer than `rows` when the height does not divide
    // evenly.
    const int count = std::min(rows, pixels.height() - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(pixels.width()),
                  static_cast<uint16_t>(count), 0, static_cast<int16_t>(y), 0, depth,
                  static_cast<uint32_t>(line * static_cast<size_t>(count)), pixels.constScanLine(y));
  }
  const uint32_t background = pixmap;
  // From here on the server fills any exposed part of the window from this pixmap, with no client
  // painting.
  xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &background);
  xcb_free_gc(c, gc);
  xcb_free_pixmap(c, pixmap);  // the window keeps it
  // Flushed at once because Qt's event loop may not run to send the requests.
  xcb_flush(c);
  return true;
#else
  (void)window;
  (void)picture;
  return false;
#endif
}

bool WaitUntilViewable(QWindow& window, int ceilingMs) {
#ifdef KRV_ASK_X_SERVER
  xcb_connection_t* qt = XConnection();
  if (!qt) return false;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_flush(qt);  // the map request is on its way
  // Qt's connection hands its events to Qt's reader; ours tells us of the changes asked for only.
  xcb_connection_t* own = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(own)) {
    xcb_disconnect(own);
    return false;
  }
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  // The event mask is per client, so selecting these events here leaves Qt's own selection
  // untouched.
  xcb_change_window_attributes(own, id, XCB_CW_EVENT_MASK, &mask);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceilingMs);
  bool viewable = false;
  for (;;) {
    // Asked after the events were selected, so no change between the two is missed.
    const ReplyPtr<xcb_get_window_attributes_reply_t> state(
        xcb_get_window_attributes_reply(own, xcb_get_window_attributes(own, id), nullptr));
    if (!state) break;  // not on this server, or gone
    viewable = state->map_state == XCB_MAP_STATE_VIEWABLE;
    if (viewable) break;
    bool changed = false;
    // The events are freed unread: their arrival alone means the map state may have changed, and
    // the loop asks again.
    while (xcb_generic_event_t* event = xcb_poll_for_event(own)) {
      std::free(event);
      changed = true;
    }
    if (changed) continue;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Once the ceiling has passed the loop ends, and the last state seen is returned.
    if (left <= 0) break;
    pollfd socket{xcb_get_file_descriptor(own), POLLIN, 0};
    const int ready = poll(&socket, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout or a broken connection ends the wait with viewable still false.
    if (ready <= 0 || xcb_connection_has_error(own)) break;
  }
  xcb_disconnect(own);
  return viewable;
#else
  (void)window;
  (void)ceilingMs;
  return false;
#endif
}
