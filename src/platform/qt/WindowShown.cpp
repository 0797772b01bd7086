#include "platform/qt/WindowShown.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(KRV_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#define KRV_ASK_X_SERVER 1
#endif

#ifdef KRV_ASK_X_SERVER
namespace {

xcb_connection_t* XConnection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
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

bool WindowShown(const QWindow& window) {
  if (!window.isExposed()) return false;
#ifdef KRV_ASK_X_SERVER
  if (xcb_connection_t* c = XConnection()) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool viewable = !reply || reply->map_state == XCB_MAP_STATE_VIEWABLE;  // no answer: Qt's
    std::free(reply);
    return viewable;
  }
#endif
  return true;
}
