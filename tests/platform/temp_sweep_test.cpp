// The sweep of temporary files removes only what a writer of this program that is gone left: a
// user's file or another program's temporary file of a similar name stays, and so does the file
// of a writer at work, in this process or another.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileReplacement.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

// The file name a writer made beside `target` in a child process that has ended since.
std::string MadeByAChildThatEnded(const fs::path& target) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const int result = krvtest::RunInChildProcess([&] {
    std::string temp;
    if (CreateTempFileBeside(target.string(), &temp) < 0) return 1;  // left as a kill leaves it
    const std::string name = fs::path(temp).filename().string();
    return ::write(pipeFds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size()) ? 0 : 1;
  });
  ::close(pipeFds[1]);
  char buf[256];
  const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
  ::close(pipeFds[0]);
  return result == 0 && n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The same name with its boot mark changed: what a writer left before the machine was restarted.
std::string OfAnEarlierBoot(std::string name) {
  const size_t mark = name.find(".krv");
  if (mark == std::string::npos) return name + ".earlier";
  const size_t at = mark + 4 + 8;
  name[at] = name[at] == '0' ? '1' : '0';
  return name;
}

// The same name with its place mark changed: another host's (a folder on NFS) or sandbox's.
std::string OfAnotherPlace(std::string name) {
  const size_t mark = name.find(".krv");
  if (mark == std::string::npos) return name + ".elsewhere";
  const size_t at = mark + 4;
  name[at] = name[at] == '0' ? '1' : '0';
  return name;
}

TEST(TempSweep, OnlyWhatAWriterThatIsGoneLeftGoes) {
  krvtest::TempDir dir;
  WriteFile(dir / "GM_1.html", "the page");
  const std::string deadWriter = MadeByAChildThatEnded(dir / "GM_1.html");
  ASSERT_TRUE(IsOwnTempName(deadWriter)) << deadWriter;
  std::string mine;
  const int fd = CreateTempFileBeside((dir / "photo.jpg").string(), &mine);
  ASSERT_GE(fd, 0);
  ::close(fd);
  mine = fs::path(mine).filename().string();
  WriteFile(dir / "target", "kept");
  const struct {
    const char* what;
    std::string name;
    bool link;
    bool removed;
  } cases[] = {
      {"the user's own of a similar name", ".notes.1.2.deadbeef.tmp", false, false},
      {"another program's of the old form", ".draft.odt.31337.4.cafef00d.tmp", false, false},
      {"this process's, a writer at work", mine, false, false},
      {"of a writer that ended", deadWriter, false, true},
      {"of a writer before the last boot", OfAnEarlierBoot(mine), false, true},
      {"of another host or sandbox, its writer unknown here", OfAnotherPlace(deadWriter), false, false},
      {"a link at a dead writer's name", OfAnEarlierBoot(deadWriter), true, false},
  };
  std::vector<std::string> stay = {"GM_1.html", "target"};
  for (const auto& c : cases) {
    if (c.name != mine && c.name != deadWriter) {
      if (c.link)
        fs::create_symlink(dir / "target", dir / c.name);
      else
        WriteFile(dir / c.name, "left");
    }
    if (!c.removed) stay.push_back(c.name);
  }
  int removed = 0;
  for (const auto& c : cases) removed += c.removed ? 1 : 0;
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), removed);
  std::sort(stay.begin(), stay.end());
  EXPECT_EQ(ListFiles(dir.path()), stay);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.what;
  EXPECT_EQ(ReadFile(dir / "target"), "kept");
}

// A writer of another process of this program keeps its file while it runs and loses it once
// it has ended.
TEST(TempSweep, AnotherRunningWriterKeepsItsFileUntilItEnds) {
  krvtest::TempDir dir;
  int made[2], hold[2];
  ASSERT_EQ(::pipe(made), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(made[0]);
    ::close(hold[1]);
    std::string temp;
    const char done = CreateTempFileBeside((dir / "SYS.BIN").string(), &temp) >= 0 ? 'y' : 'n';
    (void)!::write(made[1], &done, 1);
    char c;
    (void)!::read(hold[0], &c, 1);  // until the test lets go
    ::_exit(0);
  }
  ::close(made[1]);
  ::close(hold[0]);
  char done = 'n';
  ASSERT_EQ(::read(made[0], &done, 1), 1);
  ::close(made[0]);
  ASSERT_EQ(done, 'y');
  ASSERT_EQ(ListFiles(dir.path()).size(), 1u);
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), 0);
  EXPECT_EQ(ListFiles(dir.path()).size(), 1u);
  ::close(hold[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), 1);
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{});
}

}  // namespace
