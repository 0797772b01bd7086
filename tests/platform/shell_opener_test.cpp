// The xdg opener reports what xdg-open reports: stand-in xdg-open and xdg-mime scripts on PATH
// answer with each exit code, a missing association (decided before anything is launched), a
// viewer that keeps running, and a name that a shell would take apart.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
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

}  // namespace
