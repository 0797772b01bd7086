// The desktop helpers' runner: exit codes as the program gives them, a signal or a missing
// program as failure, a program that runs on handed to a reaper after the wait, the output of a
// query read whole, and arguments that reach the program one by one, untouched by any shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RunBriefly, GivesTheExitCodeOrFailure) {
  const struct {
    std::vector<std::string> argv;
    int code;
  } cases[] = {
      {{"sh", "-c", "exit 0"}, 0},
      {{"sh", "-c", "exit 3"}, 3},
      {{"sh", "-c", "kill -9 $$"}, -1},
      {{"no-such-program-krv"}, -1},
      {{}, -1},
  };
  for (const auto& c : cases)
    for (ChildOutput output : {ChildOutput::Inherit, ChildOutput::Discard})
      EXPECT_EQ(RunBriefly(c.argv, 10s, output), c.code) << (c.argv.empty() ? "" : c.argv.back());
}

TEST(RunBriefly, AProgramStillRunningAfterTheWaitCountsAsStarted) {
  krvtest::TempDir tmp;
  const std::string fifo = (tmp / "hold").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The program runs until the test opens the fifo and closes it again.
  ASSERT_EQ(RunBriefly({"cat", fifo}, 50ms, ChildOutput::Discard), kChildStillRunning);
  const int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  close(fd);
}

TEST(RunForOutput, ReadsTheWholeOutputOfAProgramThatSucceeds) {
  krvtest::TempDir tmp;
  const std::string odd = "a b;$(touch " + (tmp / "x").string() + ") 'q' \"";
  std::string text = "stale";
  ASSERT_TRUE(RunForOutput({"printf", "%s|%s\\n", odd, "second"}, text));
  EXPECT_EQ(text, odd + "|second\n");
  EXPECT_FALSE(fs::exists(tmp / "x"));
  ASSERT_TRUE(RunForOutput({"sh", "-c", "echo out; echo err >&2"}, text));
  EXPECT_EQ(text, "out\n") << "standard error is not read";
  ASSERT_TRUE(RunForOutput({"head", "-c", "200000", "/dev/zero"}, text));
  EXPECT_EQ(text, std::string(200000, '\0')) << "more than a pipe holds";
  EXPECT_FALSE(RunForOutput({"sh", "-c", "echo partial; exit 1"}, text));
  EXPECT_FALSE(RunForOutput({"no-such-program-krv"}, text));
}

}  // namespace
