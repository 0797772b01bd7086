// The xdg mailer hands the message to xdg-email as an argument list, with no terminal of its own,
// and reports what xdg-email reports: a stand-in xdg-email on PATH logs what it gets.
#include "platform/Mailer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::WriteFile;

class XdgMailer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    fs::create_directories(tmp / "bin");
    // Logs where its standard streams lead, then each argument on a line, then does what
    // FAKE_MAIL says: an exit code or "signal".
    WriteFile(tmp / "bin" / "xdg-email",
              "#!/bin/sh\n"
              "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
              "printf '%s %s %s\\n' \"$in\" \"$out\" \"$err\" >> \"$FAKE_LOG\"\n"
              "printf '[%s]\\n' \"$@\" >> \"$FAKE_LOG\"\n"
              "echo noise; echo noise >&2\n"
              "case \"$FAKE_MAIL\" in signal) kill -9 $$;; *) exit \"$FAKE_MAIL\";; esac\n");
    chmod((tmp / "bin" / "xdg-email").c_str(), 0755);
    setenv("PATH", ((tmp / "bin").string() + ":" + m_savedPath).c_str(), 1);
    setenv("FAKE_LOG", (tmp / "log").c_str(), 1);
    SetMailer(nullptr);
  }
  void TearDown() override {
    setenv("PATH", m_savedPath.c_str(), 1);
    unsetenv("FAKE_MAIL");
    unsetenv("FAKE_LOG");
  }
  krvtest::TempDir tmp;
  std::string m_savedPath;
};

TEST_F(XdgMailer, ReportsWhatXdgEmailReports) {
  const MailRequest request{"Trip", "", {"/t/a.kmz"}};
  const struct {
    const char* mail;
    bool sent;
  } cases[] = {{"0", true}, {"1", false}, {"5", false}, {"signal", false}};
  for (const auto& c : cases) {
    setenv("FAKE_MAIL", c.mail, 1);
    EXPECT_EQ(TheMailer().Send(request), c.sent) << c.mail;
  }
  setenv("PATH", (tmp / "empty").c_str(), 1);
  EXPECT_FALSE(TheMailer().Send(request)) << "no xdg-email at all";
}

TEST_F(XdgMailer, EachValueIsOneArgumentAndNothingReadsOrWritesTheTerminal) {
  setenv("FAKE_MAIL", "0", 1);
  const std::string odd = "a b;$(touch " + (tmp / "x").string() + ") 'q'";
  ASSERT_TRUE(TheMailer().Send({odd, "line 1\nline 2", {odd + ".kmz", "/t/b c.gpx"}}));
  EXPECT_EQ(ReadFile(tmp / "log"), "/dev/null /dev/null /dev/null\n[--utf8]\n[--subject]\n[" + odd +
                                       "]\n[--body]\n[line 1\nline 2]\n[--attach]\n[" + odd +
                                       ".kmz]\n[--attach]\n[/t/b c.gpx]\n");
  EXPECT_FALSE(fs::exists(tmp / "x"));
}

}  // namespace
