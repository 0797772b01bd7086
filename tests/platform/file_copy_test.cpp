// Copies to a user's folder: whole or not at all, never onto the source itself.
#include <unistd.h>

#include "platform/FileCopy.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using krvtest::FileSizeLimit;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

TEST(FileCopy, CopiesAndReplacesTheTargetWhole) {
  krvtest::TempDir dir;
  std::string content(3 << 20, '\0');  // more than one read buffer
  // Adding i / 4096 changes the pattern from one 4 KiB block to the next, so a block copied twice
  // or out of place changes the bytes.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
  WriteFile(dir / "a.kmz", content);
  WriteFile(dir / "b.kmz", "older copy");
  // The first copy replaces an existing target, and the second makes a new name.
  EXPECT_EQ(CopyFileWhole((dir / "a.kmz").string(), (dir / "b.kmz").string()), FileCopyResult::Ok);
  EXPECT_EQ(ReadFile(dir / "b.kmz"), content);
  EXPECT_EQ(CopyFileWhole((dir / "a.kmz").string(), (dir / "new.kmz").string()), FileCopyResult::Ok);
  EXPECT_EQ(ReadFile(dir / "new.kmz"), content);
  // The listing shows that no temporary file is left beside the copies.
  EXPECT_EQ(ListFiles(dir.path()), (std::vector<std::string>{"a.kmz", "b.kmz", "new.kmz"}));
}

TEST(FileCopy, NeverCopiesAFileOntoItself) {
  krvtest::TempDir dir;
  WriteFile(dir / "a.html", "page");
  fs::create_directories(dir / "sub");
  ASSERT_EQ(symlink((dir / "a.html").c_str(), (dir / "sub" / "link.html").c_str()), 0);
  ASSERT_EQ(link((dir / "a.html").c_str(), (dir / "hard.html").c_str()), 0);
  // The four names are the source itself, its path through sub/.., a symlink in another folder and
  // a hard link, so the same file must be found whatever the path looks like.
  for (const fs::path& to :
       {dir / "a.html", dir / "sub" / ".." / "a.html", dir / "sub" / "link.html", dir / "hard.html"}) {
    EXPECT_EQ(CopyFileWhole((dir / "a.html").string(), to.string()), FileCopyResult::SameFile) << to;
  }
  // The refused copies must also not truncate or rewrite the source.
  EXPECT_EQ(ReadFile(dir / "a.html"), "page");
}

TEST(FileCopy, FailuresKeepTheTargetAndLeaveNoTemporaryFile) {
  krvtest::TempDir dir;
  WriteFile(dir / "a.zip", std::string(8192, 'z'));
  WriteFile(dir / "b.zip", "old");
  {
    FileSizeLimit limit(1000);
    // The size limit lasts only for this block and is smaller than the 8192-byte source, so the
    // write fails partway through.
    EXPECT_EQ(CopyFileWhole((dir / "a.zip").string(), (dir / "b.zip").string()), FileCopyResult::WriteFailed);
  }
  EXPECT_EQ(ReadFile(dir / "b.zip"), "old");
  EXPECT_EQ(ListFiles(dir.path()), (std::vector<std::string>{"a.zip", "b.zip"}));

  // A source that is missing and a source that is a folder both give SourceMissing.
  EXPECT_EQ(CopyFileWhole((dir / "none").string(), (dir / "c").string()), FileCopyResult::SourceMissing);
  fs::create_directories(dir / "folder");
  EXPECT_EQ(CopyFileWhole((dir / "folder").string(), (dir / "c").string()), FileCopyResult::SourceMissing);
  // A target whose folder does not exist counts as a write failure, not a missing source.
  EXPECT_EQ(CopyFileWhole((dir / "a.zip").string(), (dir / "missing" / "c").string()), FileCopyResult::WriteFailed);
  EXPECT_FALSE(fs::exists(dir / "c"));
}

}  // namespace
