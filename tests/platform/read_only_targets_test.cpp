// An output its user made read-only is never replaced by any of the writers of outputs: the
// rename over it needs only the folder's permission, so each writer asks before it makes its
// temporary file and again before the rename. Whatever fails, no temporary file is left, and a
// staged set changes none of its targets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/OutputFile.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

enum class Lock { None, BeforeOpen, WhileWritten };
enum class Writer { Output, Zip, Staged };

// Writes "new" as the whole content of the targets; `lock` runs once every byte is written and
// before the writer gives the targets their names. 0 when it succeeded, 1 when it was refused
// at the start, 2 when at the end.
int WriteTargets(Writer writer, const std::vector<std::string>& targets, const std::function<void()>& lock) {
  switch (writer) {
    case Writer::Output: {
      OutputFile out;
      if (!out.Open(targets[0], OutputFile::Binary)) return 1;
      out.Write("new");
      lock();
      return out.Close() ? 0 : 2;
    }
    case Writer::Zip: {
      ZipWriter zip(1);
      if (!zip.Create(targets[0])) return 1;
      if (!zip.BeginEntry("a.txt") || !zip.WriteEntry("new", 3) || !zip.EndEntry()) return 3;
      lock();
      return zip.Close() ? 0 : 2;
    }
    case Writer::Staged: {
      StagedFiles staged;
      for (const std::string& target : targets) {
        const std::string temp = staged.Stage(target);
        if (temp.empty()) return 1;
        OutputFile out;
        if (!out.Open(temp, OutputFile::Binary)) return 3;
        out.Write("new");
        if (!out.Close()) return 3;
      }
      lock();
      return staged.Commit() ? 0 : 2;
    }
  }
  return 3;
}

TEST(ReadOnlyTargets, AnOutputItsUserMayNotWriteIsNeverReplaced) {
  const struct {
    const char* what;
    Writer writer;
    Lock lock;
    int result;
  } kCases[] = {
      {"output file, writable", Writer::Output, Lock::None, 0},
      {"output file, read-only", Writer::Output, Lock::BeforeOpen, 1},
      {"output file, made read-only while written", Writer::Output, Lock::WhileWritten, 2},
      {"archive, writable", Writer::Zip, Lock::None, 0},
      {"archive, read-only", Writer::Zip, Lock::BeforeOpen, 1},
      {"archive, made read-only while written", Writer::Zip, Lock::WhileWritten, 2},
      {"staged set, writable", Writer::Staged, Lock::None, 0},
      {"staged set, its last file read-only", Writer::Staged, Lock::BeforeOpen, 1},
      {"staged set, its last file made read-only while written", Writer::Staged, Lock::WhileWritten, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    krvtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    // The staged set: a page first, then the file the user locked.
    const std::vector<std::string> names =
        c.writer == Writer::Staged ? std::vector<std::string>{"GM_1.html", "GTK_1_0.xml"}
                                   : std::vector<std::string>{c.writer == Writer::Zip ? "GE_1.kmz" : "GPX_1.gpx"};
    std::vector<std::string> targets;
    for (const std::string& name : names) {
      const fs::path target = dir / name;
      WriteFile(target, "old");
      ASSERT_EQ(chmod(target.c_str(), 0644), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
      }
      targets.push_back(target.string());
    }
    const std::string locked = targets.back();
    if (c.lock == Lock::BeforeOpen) {
      ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    }
    const int result = krvtest::RunAsOtherUser([&] {
      return WriteTargets(c.writer, targets, [&] {
        if (c.lock == Lock::WhileWritten) chmod(locked.c_str(), 0444);
      });
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ListFiles(dir.path()), names);  // no temporary file left
    for (const std::string& target : targets) {
      const std::string bytes = ReadFile(target);
      if (c.result != 0)
        EXPECT_EQ(bytes, "old") << target;
      else
        EXPECT_NE(bytes, "old") << target;
    }
  }
}

}  // namespace
