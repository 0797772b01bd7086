// The xdg opener reports what xdg-open reports: stand-in xdg-open and xdg-mime scripts on PATH
// answer with each exit code, a missing association (decided before anything is launched), a
// viewer that keeps running, and a name that a shell would take apart. Then the real xdg-open,
// xdg-mime and gio on a stand-in GNOME desktop whose only browser declares what Chromium's does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/ShellOpener.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::WriteFile;

class XdgOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    fs::create_directories(tmp / "bin");
    // xdg-open logs its argument and does what FAKE_OPEN says: an exit code, or "run" (a viewer
    // in the foreground that stays), or "signal".
    Script("xdg-open",
           "printf '%s\\n' \"$1\" >> \"$FAKE_LOG\"\n"
           "case \"$FAKE_OPEN\" in run) exec sleep 5 >/dev/null 2>&1;; signal) kill -9 $$;; *) exit \"$FAKE_OPEN\";; "
           "esac\n");
    Script("xdg-mime",
           "case \"$2\" in filetype) echo application/vnd.google-earth.kmz;; default) printf '%s' \"$FAKE_DEFAULT\";; "
           "esac\n");
    setenv("PATH", ((tmp / "bin").string() + ":" + m_savedPath).c_str(), 1);
    setenv("FAKE_LOG", (tmp / "log").c_str(), 1);
    SetShellOpener(nullptr);
  }
  void TearDown() override {
    setenv("PATH", m_savedPath.c_str(), 1);
    unsetenv("FAKE_OPEN");
    unsetenv("FAKE_DEFAULT");
    unsetenv("FAKE_LOG");
  }
  void Script(const std::string& name, const std::string& body) {
    WriteFile(tmp / "bin" / name, "#!/bin/sh\n" + body);
    chmod((tmp / "bin" / name).c_str(), 0755);
  }
  krvtest::TempDir tmp;
  std::string m_savedPath;
};

TEST_F(XdgOpener, ReportsWhatXdgOpenReports) {
  const std::string file = (tmp / "GE_1.kmz").string();
  WriteFile(file, "kmz");
  const struct {
    const char* open;
    const char* defaultProgram;
    ShellOpenResult result;
  } cases[] = {
      {"0", "earth.desktop", ShellOpenResult::Opened},
      {"1", "earth.desktop", ShellOpenResult::Failed},     // a usage error
      {"2", "earth.desktop", ShellOpenResult::NotFound},   // the file went meanwhile
      {"3", "earth.desktop", ShellOpenResult::NoProgram},  // no method at all
      {"4", "earth.desktop", ShellOpenResult::Failed},     // the program failed
      {"run", "", ShellOpenResult::NoProgram},             // no association: nothing is launched
      {"signal", "earth.desktop", ShellOpenResult::Failed},
      {"run", "earth.desktop", ShellOpenResult::Opened},  // still running after the wait
  };
  std::string launched;
  for (const auto& c : cases) {
    setenv("FAKE_OPEN", c.open, 1);
    setenv("FAKE_DEFAULT", c.defaultProgram, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TheShellOpener().Open(file), c.result) << c.open << " " << c.defaultProgram;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kOpenerWait + std::chrono::seconds(2)) << c.open;
    if (*c.defaultProgram) launched += file + "\n";
    EXPECT_EQ(ReadFile(tmp / "log"), launched) << c.open << " " << c.defaultProgram;
  }
}

TEST_F(XdgOpener, NamesReachTheOpenerAsOneArgumentAndMissingFilesAreNotHandedOn) {
  setenv("FAKE_OPEN", "0", 1);
  setenv("FAKE_DEFAULT", "earth.desktop", 1);
  const std::string odd = (tmp / "a b;$(touch x) 'q'.html").string();
  WriteFile(odd, "page");
  EXPECT_EQ(TheShellOpener().Open(odd), ShellOpenResult::Opened);
  EXPECT_EQ(TheShellOpener().Open((tmp / "gone.html").string()), ShellOpenResult::NotFound);
  EXPECT_EQ(TheShellOpener().Open("https://example.invalid/a?b=c&d"), ShellOpenResult::Opened);
  setenv("FAKE_OPEN", "4", 1);
  EXPECT_EQ(TheShellOpener().Open("https://example.invalid/"), ShellOpenResult::Failed);
  EXPECT_EQ(ReadFile(tmp / "log"), odd + "\nhttps://example.invalid/a?b=c&d\nhttps://example.invalid/\n");
  EXPECT_FALSE(fs::exists(tmp / "x"));
  // No xdg-open at all.
  setenv("PATH", (tmp / "empty").c_str(), 1);
  EXPECT_EQ(TheShellOpener().Open(odd), ShellOpenResult::Failed);
}

// A GNOME desktop of its own: the shared MIME database, one browser whose entry declares the types
// Chromium's declares (with the desktop's cache of them, as update-desktop-database writes it), and
// the real opener. The browser is a script that hands the page it is given to the test.
class StandInGnome : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xdg-open", "xdg-mime", "gio"})
      if (!krvtest::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!fs::exists("/usr/share/mime/subclasses")) GTEST_SKIP() << "no shared MIME database";
    const fs::path share = tmp / "share";
    fs::create_directories(share / "applications");
    fs::create_symlink("/usr/share/mime", share / "mime");
    ASSERT_EQ(mkfifo((tmp / "opened").c_str(), 0600), 0);
    const fs::path browser = tmp / "browser";
    WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + (tmp / "opened").string() + "'\n");
    chmod(browser.c_str(), 0755);
    WriteFile(share / "applications" / "chromium.desktop",
              "[Desktop Entry]\nVersion=1.0\nName=Chromium\nExec=" + browser.string() +
                  " %U\nTerminal=false\nType=Application\nCategories=Network;WebBrowser;\n"
                  "MimeType=text/html;text/xml;application/xhtml_xml;application/x-mimearchive;"
                  "x-scheme-handler/http;x-scheme-handler/https;\n");
    WriteFile(share / "applications" / "mimeinfo.cache",
              "[MIME Cache]\napplication/x-mimearchive=chromium.desktop;\napplication/xhtml_xml=chromium.desktop;\n"
              "text/html=chromium.desktop;\ntext/xml=chromium.desktop;\nx-scheme-handler/http=chromium.desktop;\n"
              "x-scheme-handler/https=chromium.desktop;\n");
    fs::create_directories(tmp / "home");
    const std::map<std::string, std::optional<std::string>> desktop = {
        {"XDG_DATA_DIRS", share.string()},
        {"XDG_DATA_HOME", (tmp / "home" / "data").string()},
        {"XDG_CONFIG_HOME", (tmp / "home" / "config").string()},
        {"XDG_CONFIG_DIRS", (tmp / "etc").string()},
        {"HOME", (tmp / "home").string()},
        {"XDG_CURRENT_DESKTOP", "GNOME"},
        {"BROWSER", std::nullopt},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
    };
    for (const auto& [name, value] : desktop) {
      const char* was = std::getenv(name.c_str());
      m_saved[name] = was ? std::optional<std::string>(was) : std::nullopt;
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    SetShellOpener(nullptr);
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  // What the browser was handed: its line, read as soon as it is written (the ceiling only stops
  // a hang when nothing runs it).
  std::string Opened() {
    const int fd = ::open((tmp / "opened").c_str(), O_RDWR | O_CLOEXEC);  // never a closed end
    if (fd < 0) return "cannot read";
    std::string line;
    pollfd p{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30000) == 1) {
      char buf[4096];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return line;
  }
  krvtest::TempDir tmp;
  std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(StandInGnome, PagesOpenInTheBrowserThroughTheirParentTypesAndTypesWithoutAProgramAreRefused) {
  // The map pages begin with an XHTML doctype: application/xhtml+xml on GNOME, which the browser
  // takes through application/xml (its text/xml).
  const struct {
    const char* name;
    const char* bytes;
  } pages[] = {
      {"GM_20130402170000.html",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body></body></html>\n"},
      {"REPORT_20130402170000.html", "<!DOCTYPE html>\n<html><head><title>t</title></head><body></body></html>\n"},
  };
  for (const auto& page : pages) {
    const fs::path file = tmp / page.name;
    WriteFile(file, page.bytes);
    const ShellOpenResult result = TheShellOpener().Open(file.string());
    EXPECT_EQ(result, ShellOpenResult::Opened) << page.name;
    if (result == ShellOpenResult::Opened) {
      EXPECT_EQ(Opened(), file.string() + "\n") << page.name;
    }
  }
  // No program for a KMZ, nor for the archive it is a kind of.
  const fs::path kmz = tmp / "GE_20130402170000.kmz";
  WriteFile(kmz, std::string("PK\x03\x04", 4) + std::string(26, '\0'));
  EXPECT_EQ(TheShellOpener().Open(kmz.string()), ShellOpenResult::NoProgram);
}

}  // namespace
