// The desktop trash: a trashed file can be found and put back (its .trashinfo names where it was),
// names already in the trash are not overwritten, and links are never followed.
#include "platform/Trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

std::string InfoPath(const std::string& info) {
  const size_t at = info.find("\nPath=");
  if (at == std::string::npos) return {};
  return info.substr(at + 6, info.find('\n', at + 6) - at - 6);
}

TEST(Trash, AFileGoesToTheTrashWithItsOriginalPlace) {
  krvtest::TempDir tmp;
  const fs::path trash = tmp / "data" / "Trash";  // made when missing, parents included
  fs::create_directories(tmp / "out dir");
  const fs::path file = tmp / "out dir" / "GM_1%.html";
  WriteFile(file, "page");
  ASSERT_EQ(MoveToTrash(file.string(), trash.string()), TrashResult::Trashed);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ReadFile(trash / "files" / "GM_1%.html"), "page");
  const std::string info = ReadFile(trash / "info" / "GM_1%.html.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
  std::string escaped = (tmp / "out dir").string();
  size_t blank = escaped.find(' ');
  escaped.replace(blank, 1, "%20");
  EXPECT_EQ(InfoPath(info), escaped + "/GM_1%25.html");
  EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((trash / "files").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A second file of that name keeps the first one in the trash.
  WriteFile(file, "newer page");
  ASSERT_EQ(MoveToTrash(file.string(), trash.string()), TrashResult::Trashed);
  EXPECT_EQ(ReadFile(trash / "files" / "GM_1%.html"), "page");
  EXPECT_EQ(ReadFile(trash / "files" / "GM_1%.2.html"), "newer page");
  EXPECT_EQ(ListFiles(trash / "info"), (std::vector<std::string>{"GM_1%.2.html.trashinfo", "GM_1%.html.trashinfo"}));
}

TEST(Trash, LinksAndFoldersAreNeverMovedNorFollowed) {
  krvtest::TempDir tmp;
  const fs::path trash = tmp / "Trash";
  fs::create_directories(tmp / "out" / "sub.zip");
  WriteFile(tmp / "mine.kmz", "the user's own");
  fs::create_symlink(tmp / "mine.kmz", tmp / "out" / "link.kmz");
  EXPECT_EQ(MoveToTrash((tmp / "out" / "link.kmz").string(), trash.string()), TrashResult::NotAFile);
  EXPECT_EQ(MoveToTrash((tmp / "out" / "sub.zip").string(), trash.string()), TrashResult::NotAFile);
  EXPECT_EQ(MoveToTrash((tmp / "out" / "gone.kmz").string(), trash.string()), TrashResult::NotAFile);
  EXPECT_TRUE(fs::is_symlink(tmp / "out" / "link.kmz"));
  EXPECT_EQ(ReadFile(tmp / "mine.kmz"), "the user's own");
  EXPECT_TRUE(fs::is_directory(tmp / "out" / "sub.zip"));
}

TEST(Trash, AFileStaysWhenTheTrashCannotTakeIt) {
  krvtest::TempDir tmp;
  WriteFile(tmp / "Trash", "a file where the trash should be");
  WriteFile(tmp / "a.gpx", "track");
  EXPECT_EQ(MoveToTrash((tmp / "a.gpx").string(), (tmp / "Trash").string()), TrashResult::Failed);
  EXPECT_EQ(MoveToTrash((tmp / "a.gpx").string(), ""), TrashResult::Failed);
  EXPECT_EQ(ReadFile(tmp / "a.gpx"), "track");
}

TEST(Trash, AFileOnAnotherFileSystemIsCopiedIntoTheTrashThenRemoved) {
  krvtest::TempDir tmp;
  struct stat a {
  }, b{};
  if (stat("/dev/shm", &a) != 0 || stat(tmp.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  const fs::path file = fs::path("/dev/shm") / ("krv-trash-" + std::to_string(getpid()) + ".kml");
  WriteFile(file, "kml");
  EXPECT_EQ(MoveToTrash(file.string(), (tmp / "Trash").string()), TrashResult::Trashed);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ReadFile(tmp / "Trash" / "files" / file.filename()), "kml");
  EXPECT_EQ(ListFiles(tmp / "Trash" / "files"), std::vector<std::string>{file.filename().string()});
}

TEST(Trash, HomeTrashFollowsTheDataHome) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const std::string keepData = savedData ? savedData : "";
  const char* savedHome = std::getenv("HOME");
  const std::string keepHome = savedHome ? savedHome : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  setenv("HOME", "/x/home", 1);
  EXPECT_EQ(HomeTrashFolder(), "/x/data/Trash");
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(HomeTrashFolder(), "/x/home/.local/share/Trash");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(HomeTrashFolder(), "/x/home/.local/share/Trash");
  unsetenv("HOME");
  EXPECT_EQ(HomeTrashFolder(), "");
  if (savedData) setenv("XDG_DATA_HOME", keepData.c_str(), 1);
  if (savedHome) setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
