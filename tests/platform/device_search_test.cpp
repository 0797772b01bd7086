// Where the program finds the logger: over fake mount tables and fake folders, so every
// arrangement of mounts can be tried without mounting anything; and the probe on real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/DeviceSearch.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// One arrangement to try. `holding` stands in for the probe of the disk and `removable` for the
// removable-drive check. `found` and `startFolder` are what the search must give. When nothing is
// found, the start folder falls back to the current folder "/home/ann", unless a command-line
// folder was given.
struct SearchCase {
  const char* what;
  std::string commandLine;
  std::string mountTable;
  std::set<std::string> holding;    // folders that hold KRV505
  std::set<std::string> removable;  // block devices that are removable
  bool found;
  std::string startFolder;
};

// None of these system mounts is ever searched: the case "nothing anywhere" ends not found, with
// the current folder.
const char* const kSystemMounts =
    "proc /proc proc rw,nosuid 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n";

TEST(DeviceSearch, FindsTheStartFolderInTheMountTable) {
  // In the mount table "\040" stands for a blank, so this mount point decodes to "/media/ann/KRV
  // STICK". That decoded name is the one the holding sets use.
  const std::string stick = "/dev/sdb1 /media/ann/KRV\\040STICK vfat rw,nosuid,nodev,uid=1000 0 0\n";
  // The cases show this order: the command-line folder, then the current folder, then the
  // program's folder. After those come the user's own mounts under /media/ann and /run/media/ann,
  // first by name. Then come other users' mounts under /media, then removable drives mounted
  // anywhere else. A command-line folder is taken even without KRV505, with found false, and its
  // trailing slash is dropped. Unparsable lines in the table are skipped, not fatal.
  const SearchCase cases[] = {
      {"nothing anywhere", "", kSystemMounts, {}, {}, false, "/home/ann"},
      {"the current folder", "", kSystemMounts, {"/home/ann", "/media/ann/A"}, {}, true, "/home/ann"},
      {"the program's folder", "", kSystemMounts, {"/opt/krv/bin"}, {}, true, "/opt/krv/bin"},
      {"one stick, name with a blank",
       "",
       std::string(kSystemMounts) + stick,
       {"/media/ann/KRV STICK"},
       {},
       true,
       "/media/ann/KRV STICK"},
      {"a stick without KRV505", "", std::string(kSystemMounts) + stick, {}, {}, false, "/home/ann"},
      {"two sticks: the first by name, whatever the table's order",
       "",
       std::string(kSystemMounts) + "/dev/sdc1 /run/media/ann/ZED vfat rw 0 0\n" +
           "/dev/sdb1 /media/ann/BETA vfat rw 0 0\n" + "/dev/sdd1 /media/ann/ALPHA vfat rw 0 0\n",
       {"/run/media/ann/ZED", "/media/ann/BETA"},
       {},
       true,
       "/media/ann/BETA"},
      {"the user's own mounts before other ones",
       "",
       std::string(kSystemMounts) + "/dev/sdb1 /media/AAA vfat rw 0 0\n/dev/sdc1 /run/media/ann/ZZZ vfat rw 0 0\n",
       {"/media/AAA", "/run/media/ann/ZZZ"},
       {},
       true,
       "/run/media/ann/ZZZ"},
      {"another user's mount is still a removable one",
       "",
       std::string(kSystemMounts) + "/dev/sdb1 /media/bob/STICK vfat rw 0 0\n",
       {"/media/bob/STICK"},
       {},
       true,
       "/media/bob/STICK"},
      {"a removable drive mounted elsewhere",
       "",
       std::string(kSystemMounts) + "/dev/sdb1 /mnt/usb vfat rw 0 0\n",
       {"/mnt/usb"},
       {"/dev/sdb1"},
       true,
       "/mnt/usb"},
      {"a fixed disk mounted elsewhere is not searched",
       "",
       std::string(kSystemMounts) + "/dev/sda1 /mnt/data ext4 rw 0 0\n",
       {"/mnt/data"},
       {},
       false,
       "/home/ann"},
      {"the current folder before a stick",
       "",
       std::string(kSystemMounts) + stick,
       {"/home/ann", "/media/ann/KRV STICK"},
       {},
       true,
       "/home/ann"},
      {"a command-line folder wins over everything",
       "/data/copy/",
       std::string(kSystemMounts) + stick,
       {"/home/ann", "/data/copy", "/media/ann/KRV STICK"},
       {},
       true,
       "/data/copy"},
      {"a command-line folder without KRV505 is still taken",
       "/data/empty",
       std::string(kSystemMounts) + stick,
       {"/home/ann", "/media/ann/KRV STICK"},
       {},
       false,
       "/data/empty"},
      {"a damaged table", "", "garbage\n\n# comment only\n/dev/sdb1\n", {}, {}, false, "/home/ann"},
  };
  for (const SearchCase& c : cases) {
    DeviceSearchInput in;
    in.commandLineFolder = c.commandLine;
    // These folders and the user name are the same in every case. `userName` decides which mounts
    // under /media and /run/media count as the user's own.
    in.currentFolder = "/home/ann";
    in.programFolder = "/opt/krv/bin";
    in.userName = "ann";
    in.mounts = ParseMountTable(c.mountTable);
    // The lambdas capture the loop's case by reference. They are used only inside FindStartFolder,
    // within this pass of the loop.
    in.holdsDevice = [&](const std::string& folder) { return c.holding.count(folder) > 0; };
    // The removable check gets the mount's source (the block device), not its mount point.
    in.isRemovable = [&](const std::string& source) { return c.removable.count(source) > 0; };
    const DeviceSearchResult r = FindStartFolder(in);
    EXPECT_EQ(r.found, c.found) << c.what;
    EXPECT_EQ(r.startFolder, c.startFolder) << c.what;
  }
}

// `lookedIn` lists the places in search order. Mount folders are shown as patterns, and the
// removable drives are named as a group, because no table is given here. With a command-line
// folder, that folder is the only place looked, so it is the only one listed.
TEST(DeviceSearch, AFailedSearchSaysWhereItLooked) {
  DeviceSearchInput in;
  in.currentFolder = "/home/ann";
  in.programFolder = "/usr/bin";
  in.userName = "ann";
  in.holdsDevice = [](const std::string&) { return false; };
  EXPECT_EQ(FindStartFolder(in).lookedIn,
            "Looked for KRV505 in: /home/ann, /usr/bin, /media/ann/*, /run/media/ann/*, the other removable drives");
  in.commandLineFolder = "/data/x";
  EXPECT_EQ(FindStartFolder(in).lookedIn, "Looked for KRV505 in: /data/x");
}

// The octal escapes decode as \040 to a blank, \011 to a tab and \134 to a backslash. The second
// line shows that leading blanks and a tab between fields are accepted.
TEST(DeviceSearch, MountTableFieldsAreDecoded) {
  const auto entries = ParseMountTable(
      "/dev/sdb1 /media/ann/My\\040Logger\\011x vfat rw 0 0\n"
      "  /dev/sdc1\t/media/ann/back\\134slash exfat rw 0 0");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].source, "/dev/sdb1");
  EXPECT_EQ(entries[0].mountPoint, "/media/ann/My Logger\tx");
  EXPECT_EQ(entries[0].type, "vfat");
  EXPECT_EQ(entries[1].mountPoint, "/media/ann/back\\slash");
  EXPECT_EQ(entries[1].type, "exfat");
}

// A lowercase folder name counts as the device folder, and so does a symlink to a folder. A
// regular file named KRV505 does not count. A missing parent folder gives false rather than an
// error.
TEST(DeviceSearch, OnlyADeviceFolderCountsNotAFileOfThatName) {
  krvtest::TempDir tmp;
  fs::create_directories(tmp / "folder" / "KRV505");
  fs::create_directories(tmp / "lower" / "krv505");
  fs::create_directories(tmp / "file");
  krvtest::WriteFile(tmp / "file" / "KRV505", "not a folder");
  fs::create_directories(tmp / "link");
  fs::create_directory_symlink(tmp / "folder" / "KRV505", tmp / "link" / "KRV505");
  fs::create_directories(tmp / "none");
  EXPECT_TRUE(FolderHoldsDevice((tmp / "folder").string(), "KRV505"));
  EXPECT_TRUE(FolderHoldsDevice((tmp / "lower").string(), "KRV505"));
  EXPECT_TRUE(FolderHoldsDevice((tmp / "link").string(), "KRV505"));
  EXPECT_FALSE(FolderHoldsDevice((tmp / "file").string(), "KRV505"));
  EXPECT_FALSE(FolderHoldsDevice((tmp / "none").string(), "KRV505"));
  EXPECT_FALSE(FolderHoldsDevice((tmp / "missing").string(), "KRV505"));
}

}  // namespace
