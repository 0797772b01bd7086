#include "platform/qt/WaylandNote.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QSysInfo>

#ifdef KRV_HAVE_WAYLAND
#include <fcntl.h>
#include <poll.h>
#include <presentation-time-client-protocol.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <thread>
#endif

bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef KRV_HAVE_WAYLAND

using Clock = std::chrono::steady_clock;

struct WaylandNote::State {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_shm* shm = nullptr;
  xdg_wm_base* shell = nullptr;
  wp_presentation* presentation = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* shellSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  void* pixels = MAP_FAILED;
  size_t bytes = 0;
  wl_cursor_theme* cursorTheme = nullptr;
  struct Pointer {
    wl_cursor_image* image = nullptr;
    wl_surface* surface = nullptr;
  } busyPointer, ordinaryPointer;
  std::atomic<bool> busy{true};          // which of the two is over the note
  std::atomic<uint32_t> enterSerial{0};  // of the pointer over the note, 0 when none is
  bool configured = false;               // the first configure is acknowledged
  bool painted = false;                  // the first frame is done
  bool presented = false;                // and on the screen (where the compositor tells)
  int synced = 0;
  int stop = -1;  // tells the thread to end
  std::thread thread;

  ~State() {
    if (thread.joinable()) {
      const uint64_t one = 1;
      if (::write(stop, &one, sizeof one) < 0) {
      }
      thread.join();
    }
    if (stop >= 0) ::close(stop);
    if (!display) return;
    const bool shown = surface != nullptr;
    if (toplevel) xdg_toplevel_destroy(toplevel);
    if (shellSurface) xdg_surface_destroy(shellSurface);
    if (surface) wl_surface_destroy(surface);
    if (buffer) wl_buffer_destroy(buffer);
    for (const Pointer* p : {&busyPointer, &ordinaryPointer})
      if (p->surface) wl_surface_destroy(p->surface);
    if (cursorTheme) wl_cursor_theme_destroy(cursorTheme);
    if (pointer) wl_pointer_destroy(pointer);
    if (seat) wl_seat_destroy(seat);
    if (shell) xdg_wm_base_destroy(shell);
    if (presentation) wp_presentation_destroy(presentation);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    // Gone from the screen before the caller goes on: the compositor has handled the destroys.
    if (shown) Roundtrip(Clock::now() + std::chrono::seconds(1));
    wl_display_disconnect(display);
    if (pixels != MAP_FAILED) ::munmap(pixels, bytes);
  }

  // Reads and handles this connection's events until done() or the deadline; false when the
  // deadline passed first or the connection broke.
  bool Pump(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
      if (wl_display_dispatch_pending(display) < 0) return false;
      if (done()) break;
      if (wl_display_flush(display) < 0 && errno != EAGAIN) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd socket{wl_display_get_fd(display), POLLIN, 0};
      const int ready = ::poll(&socket, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      if (wl_display_dispatch(display) < 0) return false;
    }
    return true;
  }

  bool Roundtrip(Clock::time_point deadline) {
    wl_callback* callback = wl_display_sync(display);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, uint32_t) { ++static_cast<State*>(data)->synced; }};
    const int before = synced;
    wl_callback_add_listener(callback, &listener, this);
    const bool ok = Pump([&] { return synced != before; }, deadline);
    wl_callback_destroy(callback);
    return ok;
  }

  // The compositor is answered while the program's thread is busy: pings, a new configuration
  // (the same picture again), the pointer coming over the note.
  void Answer() {
    for (;;) {
      while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return;
      wl_display_flush(display);
      pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {stop, POLLIN, 0}};
      const int ready = ::poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) {
        wl_display_cancel_read(display);
        continue;
      }
      if (ready < 0 || (fds[1].revents & POLLIN) || (fds[0].revents & (POLLERR | POLLHUP))) {
        wl_display_cancel_read(display);
        return;
      }
      if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return;
    }
  }
};

namespace {

using State = WaylandNote::State;

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto& s = *static_cast<State*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !s.compositor) {
    s.compositorVersion = std::min<uint32_t>(version, 4);
    s.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, s.compositorVersion));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !s.shm) {
    s.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !s.shell) {
    s.shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (std::strcmp(interface, wp_presentation_interface.name) == 0 && !s.presentation) {
    s.presentation = static_cast<wp_presentation*>(wl_registry_bind(registry, name, &wp_presentation_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s.seat) {
    s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

const xdg_wm_base_listener kShell = {
    [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }};

void OnShellSurfaceConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
  auto& s = *static_cast<State*>(data);
  xdg_surface_ack_configure(shellSurface, serial);
  // The note keeps its size whatever is suggested; once painted, a commit keeps its picture.
  if (s.painted) wl_surface_commit(s.surface);
  s.configured = true;
}

const xdg_surface_listener kShellSurface = {OnShellSurfaceConfigure};

// Listeners are filled by name: newer protocol versions add events the note never binds.
xdg_toplevel_listener ToplevelListener() {
  xdg_toplevel_listener listener{};
  listener.configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {};  // the note keeps its size
  listener.close = [](void*, xdg_toplevel*) {};  // the note goes with its work, not before
  return listener;
}
const xdg_toplevel_listener kToplevel = ToplevelListener();

void SetPointer(State& s, uint32_t serial) {
  const State::Pointer& p = s.busy ? s.busyPointer : s.ordinaryPointer;
  if (!p.surface) {
    wl_pointer_set_cursor(s.pointer, serial, nullptr, 0, 0);
    return;
  }
  wl_pointer_set_cursor(s.pointer, serial, p.surface, static_cast<int32_t>(p.image->hotspot_x),
                        static_cast<int32_t>(p.image->hotspot_y));
}

void OnPointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
  auto& s = *static_cast<State*>(data);
  s.enterSerial = serial;
  SetPointer(s, serial);
}

wl_pointer_listener PointerListener() {
  wl_pointer_listener listener{};
  listener.enter = OnPointerEnter;
  listener.leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<State*>(data)->enterSerial = 0; };
  listener.motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {};
  listener.button = [](void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {};
  listener.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
  return listener;
}
const wl_pointer_listener kPointer = PointerListener();

void OnSeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto& s = *static_cast<State*>(data);
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
    s.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s.pointer, &kPointer, &s);
  }
}

wl_seat_listener SeatListener() {
  wl_seat_listener listener{};
  listener.capabilities = OnSeatCapabilities;
  return listener;
}
const wl_seat_listener kSeat = SeatListener();

const wl_callback_listener kFrame = {[](void* data, wl_callback* callback, uint32_t) {
  static_cast<State*>(data)->painted = true;
  wl_callback_destroy(callback);
}};

// A frame done is not always a frame shown: a compositor may hold a new window back until its
// other windows have answered a change of layout (the program's own cannot while it is busy).
wp_presentation_feedback_listener FeedbackListener() {
  wp_presentation_feedback_listener listener{};
  listener.sync_output = [](void*, struct wp_presentation_feedback*, wl_output*) {};
  listener.presented = [](void* data, struct wp_presentation_feedback* feedback, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t, uint32_t) {
    static_cast<State*>(data)->presented = true;
    wp_presentation_feedback_destroy(feedback);
  };
  listener.discarded = [](void* data, struct wp_presentation_feedback* feedback) {
    static_cast<State*>(data)->presented = true;  // replaced before it was shown: nothing to wait for
    wp_presentation_feedback_destroy(feedback);
  };
  return listener;
}
const wp_presentation_feedback_listener kFeedback = FeedbackListener();

// The busy and the ordinary pointer of the user's cursor theme (the built-in one where none is
// installed).
void LoadPointers(State& s) {
  const char* theme = std::getenv("XCURSOR_THEME");
  const char* sizeText = std::getenv("XCURSOR_SIZE");
  const int size = sizeText && std::atoi(sizeText) > 0 ? std::atoi(sizeText) : 24;
  s.cursorTheme = wl_cursor_theme_load(theme && *theme ? theme : nullptr, size, s.shm);
  if (!s.cursorTheme) return;
  const auto load = [&](State::Pointer& p, std::initializer_list<const char*> names) {
    wl_cursor* cursor = nullptr;
    for (const char* name : names)
      if ((cursor = wl_cursor_theme_get_cursor(s.cursorTheme, name))) break;
    if (!cursor || cursor->image_count == 0) return;
    wl_buffer* image = wl_cursor_image_get_buffer(cursor->images[0]);
    if (!image) return;
    p.image = cursor->images[0];
    p.surface = wl_compositor_create_surface(s.compositor);
    wl_surface_attach(p.surface, image, 0, 0);
    wl_surface_commit(p.surface);
  };
  load(s.busyPointer, {"watch", "wait", "left_ptr_watch"});
  load(s.ordinaryPointer, {"left_ptr", "default"});
}

// The picture in a shared-memory buffer: 32-bit words of x, red, green, blue, as a QImage of
// RGB32 keeps them on a little-endian host.
bool MakeBuffer(State& s, const QImage& picture) {
  const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
  const int stride = pixels.width() * 4;
  s.bytes = static_cast<size_t>(stride) * static_cast<size_t>(pixels.height());
  const int fd = ::memfd_create("krv-note", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (::ftruncate(fd, static_cast<off_t>(s.bytes)) != 0) {
    ::close(fd);
    return false;
  }
  s.pixels = ::mmap(nullptr, s.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (s.pixels == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  for (int y = 0; y < pixels.height(); ++y)
    std::memcpy(static_cast<char*>(s.pixels) + static_cast<size_t>(y) * static_cast<size_t>(stride),
                pixels.constScanLine(y), static_cast<size_t>(stride));
  wl_shm_pool* pool = wl_shm_create_pool(s.shm, fd, static_cast<int32_t>(s.bytes));
  s.buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  ::close(fd);
  return s.buffer != nullptr;
}

}  // namespace

WaylandNote::WaylandNote(std::unique_ptr<State> state) : m(std::move(state)) {}

WaylandNote::~WaylandNote() = default;

void WaylandNote::SetBusyPointer(bool busy) {
  m->busy = busy;
  // Over the note now: changed at once (requests may come from any thread).
  if (const uint32_t serial = m->enterSerial; serial && m->pointer) {
    SetPointer(*m, serial);
    wl_display_flush(m->display);
  }
}

std::unique_ptr<WaylandNote> WaylandNote::Show(const QImage& picture, int scale, const QString& caption,
                                               const QString& appId, int ceilingMs) {
  if (!OnWayland() || picture.isNull() || QSysInfo::ByteOrder != QSysInfo::LittleEndian) return nullptr;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ceilingMs);
  auto s = std::make_unique<State>();
  // The compositor Qt talks to (a compositor that handed Qt its socket has no name to connect to).
  s->display = wl_display_connect(nullptr);
  if (!s->display) return nullptr;
  s->registry = wl_display_get_registry(s->display);
  wl_registry_add_listener(s->registry, &kRegistry, s.get());
  if (!s->Roundtrip(deadline) || !s->compositor || !s->shm || !s->shell) return nullptr;
  xdg_wm_base_add_listener(s->shell, &kShell, s.get());
  if (s->seat) wl_seat_add_listener(s->seat, &kSeat, s.get());
  if (!MakeBuffer(*s, picture)) return nullptr;
  LoadPointers(*s);

  const int width = picture.width() / scale, height = picture.height() / scale;
  s->surface = wl_compositor_create_surface(s->compositor);
  s->shellSurface = xdg_wm_base_get_xdg_surface(s->shell, s->surface);
  xdg_surface_add_listener(s->shellSurface, &kShellSurface, s.get());
  s->toplevel = xdg_surface_get_toplevel(s->shellSurface);
  xdg_toplevel_add_listener(s->toplevel, &kToplevel, s.get());
  xdg_toplevel_set_title(s->toplevel, caption.toUtf8().constData());
  if (!appId.isEmpty()) xdg_toplevel_set_app_id(s->toplevel, appId.toUtf8().constData());
  // One size only: a tiling compositor floats it as it floats a dialog.
  xdg_toplevel_set_min_size(s->toplevel, width, height);
  xdg_toplevel_set_max_size(s->toplevel, width, height);
  wl_surface_commit(s->surface);
  if (!s->Pump([&] { return s->configured; }, deadline)) return nullptr;

  if (scale > 1 && s->compositorVersion >= 3) wl_surface_set_buffer_scale(s->surface, scale);
  wl_surface_attach(s->surface, s->buffer, 0, 0);
  wl_surface_damage(s->surface, 0, 0, width, height);
  wl_callback_add_listener(wl_surface_frame(s->surface), &kFrame, s.get());
  if (s->presentation)
    wp_presentation_feedback_add_listener(wp_presentation_feedback(s->presentation, s->surface), &kFeedback, s.get());
  else
    s->presented = true;
  wl_surface_commit(s->surface);
  if (!s->Pump([&] { return s->painted; }, deadline)) return nullptr;
  // Until it is on the screen; past the ceiling a painted note is taken as shown.
  s->Pump([&] { return s->presented; }, deadline);

  s->stop = ::eventfd(0, EFD_CLOEXEC);
  if (s->stop < 0) return nullptr;
  State* state = s.get();
  s->thread = std::thread([state] { state->Answer(); });
  return std::unique_ptr<WaylandNote>(new WaylandNote(std::move(s)));
}

#else

struct WaylandNote::State {};

WaylandNote::WaylandNote(std::unique_ptr<State> state) : m(std::move(state)) {}

WaylandNote::~WaylandNote() = default;

void WaylandNote::SetBusyPointer(bool) {}

std::unique_ptr<WaylandNote> WaylandNote::Show(const QImage&, int, const QString&, const QString&, int) {
  return nullptr;
}

#endif
