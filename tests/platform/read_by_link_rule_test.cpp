// Reading a user's file (a photo) at a name that another user can have planted in a shared folder
// (mode 1777, as /tmp): another user's link is not followed, anything but a regular file is not
// read and the open never waits; the reader's own links and root's are read through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/FileCopy.h"
#include "platform/FileRead.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ReadFile;
using krvtest::WriteFile;

// Owns home and the photo, so links with this owner count as the reader's own.
constexpr uid_t kReader = 65534;  // RunAsOtherUser's user
// Neither the reader nor root; the owner of the planted foreign links.
constexpr uid_t kThirdUser = 1000;

enum class Planted { File, OwnLink, RootsLink, ForeignLink, OwnLinkToForeignLink, Fifo, OwnLinkToDevNull, Folder };

TEST(ReadByLinkRule, OnlyTheReadersOwnOrRootsLinksAreFollowedAndOnlyRegularFilesRead) {
  // lchown to another user's uid needs root.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const struct {
    const char* what;
    Planted planted;
    bool read;
  } kCases[] = {
      {"a regular file", Planted::File, true},
      {"the reader's own link", Planted::OwnLink, true},
      {"root's link", Planted::RootsLink, true},
      {"another user's link to the reader's photo", Planted::ForeignLink, false},
      {"the reader's link to another user's link", Planted::OwnLinkToForeignLink, false},
      {"a FIFO", Planted::Fifo, false},
      {"the reader's link to a device", Planted::OwnLinkToDevNull, false},
      {"a folder", Planted::Folder, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    krvtest::TempDir root;
    // Mode 0711: the reader, as "others", can pass through to home and shared but cannot list the
    // root.
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path shared = root / "shared", home = root / "home";
    fs::create_directories(shared);
    fs::create_directories(home);
    // Set after creation because create_directories applies the umask; 01777 gives write for
    // everyone plus the sticky bit, as on /tmp.
    chmod(shared.c_str(), 01777);
    const fs::path photo = home / "photo.jpg";
    WriteFile(photo, "the reader's photo");
    chown(home.c_str(), kReader, kReader);
    chown(photo.c_str(), kReader, kReader);
    const fs::path at = shared / "p.jpg";
    // lchown changes the link itself, not the photo it names.
    const auto link = [&](const fs::path& name, const fs::path& to, uid_t owner) {
      ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0);
      ASSERT_EQ(lchown(name.c_str(), owner, owner), 0);
    };
    switch (c.planted) {
      case Planted::File:
        fs::copy_file(photo, at);
        chown(at.c_str(), kReader, kReader);
        break;
      case Planted::OwnLink:
        link(at, photo, kReader);
        break;
      case Planted::RootsLink:
        link(at, photo, 0);
        break;
      case Planted::ForeignLink:
        link(at, photo, kThirdUser);
        break;
      case Planted::OwnLinkToForeignLink:
        link(shared / "theirs", photo, kThirdUser);
        // The relative text resolves inside shared: the first hop is the reader's, the second
        // belongs to kThirdUser, so every hop of the chain must be checked.
        link(at, "theirs", kReader);
        break;
      case Planted::Fifo:
        // Opening a FIFO for reading with no writer would block, which the rule forbids.
        ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
        break;
      case Planted::OwnLinkToDevNull:
        // The link is the reader's own, so only the regular-file check can refuse the device it
        // names.
        link(at, "/dev/null", kReader);
        break;
      case Planted::Folder:
        fs::create_directory(at);
        break;
    }
    const fs::path copy = home / "copy.jpg";
    // One bit for each way of reading: the open, the whole read and the copy.
    const int got = krvtest::RunAsOtherUser([&] {
      // Comes before any open so that a blocking open ends the child, not the whole test.
      krvtest::EndChildIfItHangs();
      int bits = 0;
      const int fd = OpenRegularForReading(at.string());
      if (fd >= 0) {
        bits |= 1;
        close(fd);
      }
      std::string bytes;
      // 1 << 20 is 1048576 bytes, far above the 18-byte photo.
      if (ReadWholeFile(at.string(), bytes, 1 << 20) && bytes == "the reader's photo") bits |= 2;
      if (CopyFileWhole(at.string(), copy.string()) == FileCopyResult::Ok) bits |= 4;
      return bits;
    });
    // All or nothing: a mix such as 3 (open and read, copy refused) fails the case.
    EXPECT_EQ(got, c.read ? 7 : 0);
    // A refused copy must leave no copy.jpg behind.
    EXPECT_EQ(fs::exists(copy), c.read);
    if (c.read) {
      EXPECT_EQ(ReadFile(copy), "the reader's photo");
    }
    // No case may change the photo.
    EXPECT_EQ(ReadFile(photo), "the reader's photo");
  }
}

TEST(ReadByLinkRule, AFileLargerThanTheLimitIsNotRead) {
  krvtest::TempDir tmp;
  WriteFile(tmp / "p.jpg", std::string(100, 'x'));
  std::string bytes;
  // The limit is inclusive: 100 bytes pass with a limit of 100 and are refused with 99.
  EXPECT_TRUE(ReadWholeFile((tmp / "p.jpg").string(), bytes, 100));
  EXPECT_EQ(bytes.size(), 100u);
  EXPECT_FALSE(ReadWholeFile((tmp / "p.jpg").string(), bytes, 99));
}

}  // namespace
