// Entry point of the window tests that need a real X server: a private Xvfb and window manager
// for this run (none while the tests are only listed), the application on it with a home of the
// run's own, and the reason for every test to skip when either could not start.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "x11/X11Session.h"
#include "x11/X11Test.h"

namespace krvx11 {

namespace {
std::string g_reason;
}

const std::string& SkipReason() {
  return g_reason;
}

}  // namespace krvx11

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) listing = true;
  char work[] = "/tmp/krv_x11_XXXXXX";
  const char* dir = listing ? nullptr : ::mkdtemp(work);
  krvx11::X11Session session;
  if (listing)
    krvx11::g_reason = "the tests are only listed";
  else if (!dir)
    krvx11::g_reason = "no folder for the X server";
  else if (!session.Start(dir))
    krvx11::g_reason = session.Error();
  if (dir) {
    // What the server's GL driver and the toolkit keep between runs (a shader cache, for one)
    // goes to this run's folder, never the user's; each test gives its windows a home besides.
    const std::filesystem::path home = std::filesystem::path(dir) / "program-home";
    const struct {
      const char* name;
      std::filesystem::path path;
    } folders[] = {{"HOME", home},
                   {"XDG_CONFIG_HOME", home / ".config"},
                   {"XDG_CACHE_HOME", home / ".cache"},
                   {"XDG_DATA_HOME", home / ".local" / "share"},
                   {"XDG_STATE_HOME", home / ".local" / "state"},
                   {"MESA_SHADER_CACHE_DIR", home / ".cache" / "mesa_shader_cache"}};
    for (const auto& f : folders) {
      std::error_code ec;
      std::filesystem::create_directories(f.path, ec);
      setenv(f.name, f.path.c_str(), 1);
    }
  }
  if (krvx11::g_reason.empty()) {
    setenv("DISPLAY", session.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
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
  session.Stop();
  if (dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return code;
}
