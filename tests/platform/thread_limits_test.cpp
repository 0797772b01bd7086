// What the program does when the system starts fewer threads than it asks for (its thread limit
// reached): an archive is made with the deflate workers that started, or on the calling thread
// when none did, with the bytes it has when every worker starts; a helper program that runs on is
// left unreaped rather than ending the program; the device is not watched. Nothing ends the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/DevicePresence.h"
#include "platform/ParallelDeflate.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::RunTool;
using krvtest::WriteFile;

// Track-like lines, about 1.3 MB: several deflate blocks, each with references into the one before.
std::string TrackText() {
  std::string text;
  uint32_t x = 12345;
  for (int i = 0; i < 40000; ++i) {
    x = x * 1103515245u + 12345u;
    text += "25." + std::to_string(x % 100000) + ",121." + std::to_string((x >> 8) % 100000) + ",12,24,03,01\r\n";
  }
  return text;
}

class DeflateThreadsTest : public krvtest::CoreTest {
 protected:
  void TearDown() override {
    SetDeflateThreadStartHookForTest(nullptr);
    CoreTest::TearDown();
  }
  // An archive of four workers from the input file: a plain entry and a framed copy.
  bool MakeArchive(const fs::path& archive) {
    ZipWriter zip(4);
    const std::string in = (tmp / "track.txt").string();
    bool ok = zip.Create(archive.string());
    ok = ok && zip.AddFile(in, "track.txt");
    ok = ok && zip.AddFileWithFramedCopy(in, "data.txt", "data.txt.js", "DataFileText(\"", "\");");
    return zip.Close() && ok;
  }
};

TEST_F(DeflateThreadsTest, ArchiveIsMadeWithTheWorkersThatStartedWithTheSameBytes) {
  WriteFile(tmp / "track.txt", TrackText());
  ASSERT_TRUE(MakeArchive(tmp / "all.zip"));
  const std::string all = ReadFile(tmp / "all.zip");

  struct Case {
    const char* what;
    bool systemStartsNone;  // every thread start fails (NoNewThreads)
    unsigned started;       // else the workers the seam lets start
  } cases[] = {
      {"the system starts no thread", true, 0},
      {"no worker starts", false, 0},
      {"one of four starts", false, 1},
      {"three of four start", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path archive = tmp / "fewer.zip";
    fs::remove(archive);
    bool made;
    {
      std::unique_ptr<krvtest::NoNewThreads> none;
      if (c.systemStartsNone)
        none = std::make_unique<krvtest::NoNewThreads>();
      else
        SetDeflateThreadStartHookForTest([&c](unsigned index) { return index < c.started; });
      made = MakeArchive(archive);
      SetDeflateThreadStartHookForTest(nullptr);
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(ReadFile(archive) == all);
    EXPECT_EQ(RunTool({"unzip", "-tq", archive.string()}).exitCode, 0);
    EXPECT_EQ(RunTool({"unzip", "-p", archive.string(), "track.txt"}).out, ReadFile(tmp / "track.txt"));
  }
}

// A helper program still running when the wait ends goes to a reaper thread; without one it is
// left to end on its own.
TEST(ThreadLimits, AHelperThatRunsOnWithoutAReaperIsLeftRunning) {
  krvtest::TempDir tmp;
  const std::string fifo = (tmp / "hold").string();
  const fs::path pidFile = tmp / "pid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int run;
  {
    const krvtest::NoNewThreads none;
    run = RunBriefly({"sh", "-c", "echo $$ > \"$0\"; cat \"$1\"", pidFile.string(), fifo}, std::chrono::milliseconds(0),
                     ChildOutput::Discard);
  }
  EXPECT_EQ(run, kChildStillRunning);
  // The child ends once the test has opened the fifo and closed it again; the test reaps it.
  const int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string text = krvtest::ReadFile(pidFile);
  close(fd);
  ASSERT_FALSE(text.empty());
  const pid_t pid = static_cast<pid_t>(std::stol(text));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

TEST(ThreadLimits, ADeviceWatchWithoutAThreadIsNotStarted) {
  krvtest::TempDir tmp;
  DevicePresence presence;
  ASSERT_TRUE(presence.Start(tmp.str()));
  DeviceWatch watch;
  bool started;
  {
    const krvtest::NoNewThreads none;
    started = watch.Start(presence, std::chrono::milliseconds(20), [] {});
  }
  EXPECT_FALSE(started);
  EXPECT_FALSE(watch.Running());
  // Once threads are to be had, it starts as ever.
  EXPECT_TRUE(watch.Start(presence, std::chrono::milliseconds(20), [] {}));
  watch.Stop();
}

}  // namespace
