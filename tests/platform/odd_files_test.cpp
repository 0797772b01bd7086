// A reader of files from outside takes only regular files: a FIFO (which no one writes), a device
// or a folder at the name is refused at once, never waited on nor read as a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;

TEST(OddFiles, ReadersRefuseAnythingButARegularFileWithoutWaiting) {
  krvtest::TempDir dir;
  const fs::path fifo = dir / "pipe.TES";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir / "folder.jpg");
  krvtest::WriteFile(dir / "file.jpg", "a file");
  // Each reader is wrapped as a yes or no on one path, so the same loop runs all five over every
  // case.
  const std::function<bool(const std::string&)> kReaders[] = {
      [](const std::string& path) {
        char buf[8];
        // A negative result from ReadFilePrefix means the path was refused.
        return ReadFilePrefix(path, buf, sizeof buf) >= 0;
      },
      [](const std::string& path) {
        std::string bytes;
        return ReadWholeFile(path, bytes, 1 << 20);
      },
      [](const std::string& path) { return OpenRegularForReading(path) >= 0; },
      [&](const std::string& path) { return CopyFileWhole(path, (dir / "copy.jpg").string()) == FileCopyResult::Ok; },
      [&](const std::string& path) {
        ZipWriter zip(1);
        return zip.Create((dir / "photos.kmz").string()) && zip.AddFile(path, "a.jpg") && zip.Close();
      },
  };
  const struct {
    fs::path path;
    bool read;
  } kCases[] = {{dir / "file.jpg", true}, {fifo, false}, {"/dev/zero", false}, {dir / "folder.jpg", false}};
  int reader = 0;
  for (const auto& read : kReaders) {
    ++reader;
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << "reader " << reader << ": " << c.path);
      // Each read runs in a child process, so a reader stuck waiting on the FIFO, which nothing
      // writes, ends the child through EndChildIfItHangs and the test goes on; an exit code of 1
      // means the read succeeded.
      const int code = krvtest::RunInChildProcess([&] {
        krvtest::EndChildIfItHangs();
        return read(c.path.string()) ? 1 : 0;
      });
      EXPECT_EQ(code, c.read ? 1 : 0);
      // The copy and the archive are removed after each case, so one case's output does not carry
      // into the next or into the final listing.
      fs::remove(dir / "copy.jpg");
      fs::remove(dir / "photos.kmz");
    }
  }
  // Only the three planted names remain, so no refusal left a copy, an archive or a temporary file
  // behind.
  EXPECT_EQ(ListFiles(dir.path()), (std::vector<std::string>{"file.jpg", "folder.jpg", "pipe.TES"}));
}

}  // namespace
