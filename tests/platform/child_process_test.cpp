// The desktop helpers' runner: exit codes as the program gives them, a signal or a missing
// program as failure, a program that runs on handed to a reaper after the wait, no zombie left
// either way, the output of a query read whole, and arguments that reach the program one by one,
// untouched by any shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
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

// What the reaper has reaped (of every test: an earlier test's child may end meanwhile).
std::mutex g_reapedLock;
std::condition_variable g_reapedSignal;
std::set<pid_t> g_reaped;

void NoteReaped(pid_t pid) {
  {
    std::lock_guard<std::mutex> lock(g_reapedLock);
    g_reaped.insert(pid);
  }
  g_reapedSignal.notify_all();
}

// The pid the child wrote into `file` with "echo $$" (sh is the spawned program itself).
pid_t PidWritten(const fs::path& file) {
  const std::string text = krvtest::ReadFile(file);
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

TEST(RunBriefly, LeavesNoZombieOfTheChild) {
  SetChildReapedHookForTest(NoteReaped);
  const struct {
    const char* name;
    bool runsOn;  // still running when the wait ends: the reaper takes it
  } cases[] = {{"ends within the wait", false}, {"runs on after the wait", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    krvtest::TempDir tmp;
    const fs::path pidFile = tmp / "pid";
    const std::string fifo = (tmp / "hold").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t pid = -1;
    if (!c.runsOn) {
      ASSERT_EQ(RunBriefly({"sh", "-c", "echo $$ > \"$0\"", pidFile.string()}, 10s, ChildOutput::Discard), 0);
      pid = PidWritten(pidFile);
      ASSERT_GT(pid, 0);
    } else {
      // The child ends only once the test has opened the fifo and closed it again.
      ASSERT_EQ(
          RunBriefly({"sh", "-c", "echo $$ > \"$0\"; cat \"$1\"", pidFile.string(), fifo}, 0ms, ChildOutput::Discard),
          kChildStillRunning);
      const int fd = open(fifo.c_str(), O_WRONLY);  // the child has its reading end: the pid is written
      ASSERT_GE(fd, 0);
      pid = PidWritten(pidFile);
      close(fd);
      ASSERT_GT(pid, 0);
      std::unique_lock<std::mutex> lock(g_reapedLock);
      // The ceiling only stops a hang.
      ASSERT_TRUE(g_reapedSignal.wait_for(lock, 60s, [&] { return g_reaped.count(pid) > 0; }))
          << "the reaper never took the child";
    }
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << "the child is still there: a zombie";
    errno = 0;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
  SetChildReapedHookForTest(nullptr);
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
