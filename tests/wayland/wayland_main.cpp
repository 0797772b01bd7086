// Entry point of the window tests that need a real Wayland compositor: a private weston for this
// run (none while the tests are only listed), the application on Qt's Wayland platform with a
// home of the run's own, and the reason for every test to skip when either could not start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLibraryInfo>
#include <clocale>
#include <filesystem>
#include <string_view>

#include "wayland/WaylandTest.h"

namespace krvwayland {

namespace {
std::string g_reason;
WaylandSession g_session;
}  // namespace

const std::string& SkipReason() {
  return g_reason;
}

WaylandSession& Session() {
  return g_session;
}

}  // namespace krvwayland

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) listing = true;
  char work[] = "/tmp/krv_wayland_XXXXXX";
  const char* dir = listing ? nullptr : ::mkdtemp(work);
  const fs::path plugin =
      fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms" / "libqwayland-generic.so";
  std::error_code ec;
  if (listing)
    krvwayland::g_reason = "the tests are only listed";
  else if (!dir)
    krvwayland::g_reason = "no folder for the compositor";
  else if (!fs::exists(plugin, ec))
    krvwayland::g_reason = "no Qt Wayland platform: qt6-wayland is not installed (scripts/setup.sh installs it)";
  else if (!krvwayland::g_session.Start(dir))
    krvwayland::g_reason = krvwayland::g_session.Error();
  if (dir) {
    // What the toolkit keeps between runs goes to this run's folder, never the user's; each
    // test gives its windows a home besides.
    const fs::path home = fs::path(dir) / "program-home";
    const struct {
      const char* name;
      fs::path path;
    } folders[] = {{"HOME", home},
                   {"XDG_CONFIG_HOME", home / ".config"},
                   {"XDG_CACHE_HOME", home / ".cache"},
                   {"XDG_DATA_HOME", home / ".local" / "share"},
                   {"XDG_STATE_HOME", home / ".local" / "state"},
                   {"MESA_SHADER_CACHE_DIR", home / ".cache" / "mesa_shader_cache"}};
    for (const auto& f : folders) {
      fs::create_directories(f.path, ec);
      setenv(f.name, f.path.c_str(), 1);
    }
  }
  unsetenv("DISPLAY");  // nothing of the run reaches an X server
  if (krvwayland::g_reason.empty()) {
    setenv("XDG_RUNTIME_DIR", krvwayland::g_session.RuntimeDir().c_str(), 1);
    // By its path: each test moves XDG_RUNTIME_DIR to a folder of its own.
    const fs::path socket = fs::path(krvwayland::g_session.RuntimeDir()) / krvwayland::g_session.Socket();
    setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
  } else {
    unsetenv("WAYLAND_DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the tests only say why they skip
  }
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  int code = 0;
  {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    code = RUN_ALL_TESTS();
  }
  krvwayland::g_session.Stop();
  if (dir) fs::remove_all(dir, ec);
  return code;
}
