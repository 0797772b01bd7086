// The desktop trash: a trashed file can be found and put back (its .trashinfo names where it was),
// names already in the trash are not overwritten, and links are never followed.
#include "platform/Trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/FileReplacement.h"
#include "platform/StagedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;
using Snapshot = krvtest::FolderContents;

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
  krvtest::ScopedEnv data("XDG_DATA_HOME", "/x/data");
  krvtest::ScopedEnv home("HOME", "/x/home");
  EXPECT_EQ(HomeTrashFolder(), "/x/data/Trash");
  data.Set("relative/is/ignored");
  EXPECT_EQ(HomeTrashFolder(), "/x/home/.local/share/Trash");
  data.Set(std::nullopt);
  EXPECT_EQ(HomeTrashFolder(), "/x/home/.local/share/Trash");
  home.Set(std::nullopt);
  EXPECT_EQ(HomeTrashFolder(), "");
}

// Without a usable trash an earlier set's leftover goes for good, but never one its user made
// read-only: that one stays as it was, and the commit names it so that the caller can say so.
TEST(Trash, WithoutATrashAReadOnlyLeftoverStaysAndIsNamed) {
  krvtest::TempDir tmp;
  fs::permissions(tmp.path(), fs::perms::all);
  WriteFile(tmp / "data", "a file where the data folder should be");
  const krvtest::ScopedEnv data("XDG_DATA_HOME", (tmp / "data").string());
  for (const char* name : {"A_0.xml", "A_1.xml", "A_2.xml"}) {
    const fs::path file = tmp / name;
    WriteFile(file, std::string("old ") + name);
    ASSERT_EQ(chmod(file.c_str(), name[2] == '2' ? 0444 : 0644), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
  }
  const std::string kept = (tmp / "A_2.xml").string();
  const int result = krvtest::RunAsOtherUser([&] {
    StagedFiles staged;
    const std::string temp = staged.Stage((tmp / "A_0.xml").string());
    if (temp.empty()) return 3;
    WriteFile(temp, "new A_0.xml");
    std::vector<std::string> named;
    if (!staged.Commit(FileSetNames{tmp.str() + "/", {}, {{"A_", ".xml"}}}, &named)) return 1;
    return named == std::vector<std::string>{kept} ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(tmp / "A_0.xml"), "new A_0.xml");
  EXPECT_FALSE(fs::exists(tmp / "A_1.xml"));
  EXPECT_EQ(ReadFile(kept), "old A_2.xml");
  EXPECT_EQ(ListFiles(tmp.path()), (std::vector<std::string>{"A_0.xml", "A_2.xml", "data"}));
}

// A re-made set retires an earlier set's file to the trash and is killed on the way; the next
// retire, or the start-up sweep, clears what the program itself left in the trash and nothing
// else: every entry of another program or of the user stays, whole or not.
struct KilledRetire {
  const char* what;
  bool otherFileSystem;  // the set's folder on another file system than the trash
  bool nextRetire;       // cleared by the next retire, else by the start-up sweep
  bool copyLanded;       // killed once the copy is in the trash, before the original goes
};

void PrintTo(const KilledRetire& c, std::ostream* os) {
  *os << c.what;
}

class TrashLeftovers : public ::testing::Test {
 protected:
  void SetUp() override { m_dataHome.emplace("XDG_DATA_HOME", (tmp / "data").string()); }
  void TearDown() override {
    m_dataHome.reset();
    if (!m_shm.empty()) fs::remove_all(m_shm);
  }
  // The set's folder: beside the trash, or in /dev/shm when that is another file system ("" when
  // it is not).
  fs::path Folder(bool otherFileSystem) {
    if (!otherFileSystem) {
      fs::create_directories(tmp / "out");
      return tmp / "out";
    }
    struct stat shm {
    }, here{};
    if (stat("/dev/shm", &shm) != 0 || stat(tmp.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev) return {};
    m_shm = fs::path("/dev/shm") / ("krv-trash-" + std::to_string(getpid()));
    fs::remove_all(m_shm);
    fs::create_directories(m_shm);
    return m_shm;
  }
  fs::path Trash() const { return tmp / "data" / "Trash"; }
  krvtest::TempDir tmp;
  fs::path m_shm;
  std::optional<krvtest::ScopedEnv> m_dataHome;  // the trash of the test's own
};

// Stages A_0.xml and commits it as the set A_<n>.xml, which retires A_1.xml (names of another
// prefix alike).
void RemakeSet(const fs::path& folder, const std::string& prefix = "A_") {
  StagedFiles staged;
  WriteFile(staged.Stage((folder / (prefix + "0.xml")).string()), "new A_0");
  staged.Commit(FileSetNames{folder.string() + "/", {}, {{prefix, ".xml"}}});
}

TEST_F(TrashLeftovers, WhatAKilledRetireLeftIsClearedAndNothingElse) {
  const KilledRetire cases[] = {
      {"killed before the file moves, cleared by the next retire", false, true, false},
      {"killed before the file moves, cleared by the start-up sweep", false, false, false},
      {"killed while the file is copied across, cleared by the next retire", true, true, false},
      {"killed while the file is copied across, cleared by the start-up sweep", true, false, false},
      {"killed after the copy landed, before the original went, cleared by the next retire", true, true, true},
      {"killed after the copy landed, before the original went, cleared by the start-up sweep", true, false, true},
  };
  for (const KilledRetire& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    fs::remove_all(Trash());
    const fs::path folder = Folder(c.otherFileSystem);
    if (folder.empty()) {
      std::printf("%s: no second file system, skipped\n", c.what);
      continue;
    }
    WriteFile(folder / "A_0.xml", "earlier A_0");
    WriteFile(folder / "A_1.xml", "earlier A_1");
    // Entries of others: an info file without its file, a trashed file with a name like the
    // program's temporary ones, such a file without an entry, and a note of a process that runs.
    fs::create_directories(Trash() / "files");
    fs::create_directories(Trash() / "info");
    WriteFile(Trash() / "info" / "C.xml.trashinfo", "[Trash Info]\nPath=/elsewhere/C.xml\n");
    const std::string userTemp = ".A_1.xml.1234567.0.abcdef01.tmp";
    WriteFile(Trash() / "files" / userTemp, "the user's");
    WriteFile(Trash() / "info" / (userTemp + ".trashinfo"), "[Trash Info]\nPath=/home/u/" + userTemp + "\n");
    WriteFile(Trash() / "files" / ".A_1.xml.7654321.0.abcdef01.tmp", "another program's");
    const std::string running = ".B.xml.trashinfo." + std::to_string(getpid()) + ".0.abcdef01.tmp";
    WriteFile(Trash() / "info" / running, "[Trash Info]\nPath=/elsewhere/B.xml\n");
    fs::create_hard_link(Trash() / "info" / running, Trash() / "info" / "B.xml.trashinfo");
    const Snapshot othersFiles = krvtest::ReadFolder(Trash() / "files");
    const Snapshot othersInfo = krvtest::ReadFolder(Trash() / "info");

    // Renames into the trash across file systems: the move's first try, the copy's, then the
    // original's name going.
    const bool killed =
        c.copyLanded ? krvtest::KillBeforeRename(Trash() / "files", 3, [&] { RemakeSet(folder); })
        : c.otherFileSystem
            ? krvtest::KillWhileStaged(Trash() / "files", R"(^\.A_1\.xml\.)", 0, [&] { RemakeSet(folder); })
            : krvtest::KillBeforeRename(Trash() / "files", 1, [&] { RemakeSet(folder); });
    ASSERT_TRUE(killed);
    // Where the kill fell: an info file of A_1.xml whose file is not there, or is there while the
    // original stays.
    ASSERT_TRUE(fs::exists(Trash() / "info" / "A_1.xml.trashinfo"));
    ASSERT_EQ(fs::exists(Trash() / "files" / "A_1.xml"), c.copyLanded);
    ASSERT_TRUE(fs::exists(folder / "A_1.xml"));

    Snapshot files = othersFiles, info = othersInfo;
    if (c.nextRetire) {
      RemakeSet(folder);
      files["A_1.xml"] = "earlier A_1";
      info["A_1.xml.trashinfo"] = ReadFile(Trash() / "info" / "A_1.xml.trashinfo");
      EXPECT_EQ(InfoPath(info["A_1.xml.trashinfo"]), (folder / "A_1.xml").string());
      EXPECT_EQ(krvtest::ReadFolder(folder), (Snapshot{{"A_0.xml", "new A_0"}}));
    } else {
      // The note and the info file, and the half-made copy.
      EXPECT_EQ(RemoveOwnTrashLeftovers(Trash().string()), c.otherFileSystem ? 3 : 2);
      EXPECT_EQ(krvtest::ReadFolder(folder), (Snapshot{{"A_0.xml", "new A_0"}, {"A_1.xml", "earlier A_1"}}));
    }
    EXPECT_EQ(krvtest::ReadFolder(Trash() / "files"), files);
    EXPECT_EQ(krvtest::ReadFolder(Trash() / "info"), info);
    fs::remove_all(folder);
  }
}

// Names as long as a file system holds (the info file's name is the entry's and ".trashinfo"):
// the note beside it has a short name of its own, so the file goes to the trash, and what a
// killed retire left of it is still known and cleared.
TEST_F(TrashLeftovers, LongNamesAreRetiredAndTheirLeftoversCleared) {
  std::string prefix;
  while (prefix.size() + 3 * 3 < 235) prefix += "\xE5\xB1\xB1";  // 山, three bytes each
  prefix += "_";
  const std::string name = prefix + "1.xml";
  ASSERT_LE(name.size() + std::string(".trashinfo").size(), 255u);
  const fs::path folder = Folder(false);
  WriteFile(folder / name, "earlier A_1");
  ASSERT_EQ(MoveToTrash((folder / name).string(), Trash().string()), TrashResult::Trashed);
  EXPECT_EQ(ReadFile(Trash() / "files" / name), "earlier A_1");
  EXPECT_GT(InfoPath(ReadFile(Trash() / "info" / (name + ".trashinfo"))).size(), name.size());

  fs::remove_all(Trash());
  WriteFile(folder / name, "earlier A_1");
  ASSERT_TRUE(krvtest::KillBeforeRename(Trash() / "files", 1, [&] { RemakeSet(folder, prefix); }));
  ASSERT_TRUE(fs::exists(Trash() / "info" / (name + ".trashinfo")));
  EXPECT_EQ(RemoveOwnTrashLeftovers(Trash().string()), 2);  // the note and the info file
  EXPECT_EQ(ListFiles(Trash() / "info"), std::vector<std::string>{});
  EXPECT_EQ(ListFiles(Trash() / "files"), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(folder / name), "earlier A_1");
}

// A trash shared with another host (a home on NFS) or a sandbox with process numbers of its own:
// a note is judged only where it was written, so a live writer's note and reserved info file stay
// whatever its number means here; a note of this host whose number now belongs to another process
// is cleared.
TEST_F(TrashLeftovers, NotesOfWritersElsewhereStayAndNumbersTakenSinceAreNoProof) {
  const struct {
    const char* what;
    const char* key;  // the note's line rewritten, or how its name is
    const char* value;
    bool cleared;
  } cases[] = {
      {"as written here by a process that is gone", nullptr, nullptr, true},
      {"written on another host", "Host", "elsewhere.example", false},
      {"written in another boot", "Boot", "0b5e1c1e-0000-4000-8000-000000000000", false},
      {"written in a sandbox of its own", "PidNamespace", "pid:[1]", false},
      {"its number now belongs to the first process, started long before", "pid", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Trash());
    const fs::path folder = Folder(false);
    WriteFile(folder / "A_0.xml", "earlier A_0");
    WriteFile(folder / "A_1.xml", "earlier A_1");
    ASSERT_TRUE(krvtest::KillBeforeRename(Trash() / "files", 1, [&] { RemakeSet(folder); }));
    std::string note;
    for (const std::string& name : ListFiles(Trash() / "info", ".A_1.xml.trashinfo.")) note = name;
    ASSERT_FALSE(note.empty());
    const std::string text = ReadFile(Trash() / "info" / note);
    ASSERT_NE(text.find("\nHost="), std::string::npos) << text;
    if (c.key && std::string(c.key) == "pid") {
      fs::rename(Trash() / "info" / note, Trash() / "info" / OwnTempName("A_1.xml.trashinfo", 1, 0, 0xabcdef01));
    } else if (c.key) {
      const size_t at = text.find(std::string("\n") + c.key + "=") + 1;
      ASSERT_NE(at, 0u);
      WriteFile(Trash() / "info" / note, text.substr(0, at) + c.key + "=" + c.value + text.substr(text.find('\n', at)));
    }
    const Snapshot before = krvtest::ReadFolder(Trash() / "info");
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(RemoveOwnTrashLeftovers(Trash().string()), c.cleared ? 2 : 0);
    EXPECT_EQ(krvtest::ReadFolder(Trash() / "info"), c.cleared ? Snapshot{} : before);
    fs::remove_all(folder);
  }
  // Killed as soon as the note was made: it says nothing and reserves nothing.
  fs::remove_all(Trash());
  const fs::path folder = Folder(false);
  WriteFile(folder / "A_1.xml", "earlier A_1");
  ASSERT_TRUE(krvtest::KillWhileStaged(Trash() / "info", R"(^\.A_1\.xml\.trashinfo\.)", 0, [&] { RemakeSet(folder); }));
  ASSERT_EQ(ListFiles(Trash() / "info").size(), 1u);
  EXPECT_EQ(RemoveOwnTrashLeftovers(Trash().string()), 1);
  EXPECT_EQ(ListFiles(Trash() / "info"), std::vector<std::string>{});
}

}  // namespace
