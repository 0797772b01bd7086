// What another user can leave at an output's name in a shared folder (mode 1777, as /tmp): a link
// to a file of the writer's own, a FIFO, a link to a device. No writer follows another user's
// link, and none opens or replaces anything but a regular file: each refuses at the start, writes
// nothing anywhere and leaves no temporary file. The writer's own links, and root's, are written
// through as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "each_writer.h"
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileReplacement.h"
#include "platform/OutputFile.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

constexpr uid_t kWriter = 65534;  // RunAsOtherUser's user
constexpr uid_t kThirdUser = 1000;

struct Place {
  krvtest::TempDir root;
  fs::path shared, home, victim, missing, source;
  Place() : shared(root / "shared"), home(root / "home") {
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(shared);
    fs::create_directories(home);
    chmod(shared.c_str(), 01777);
    victim = home / ".bashrc";
    missing = home / ".profile";
    source = home / "source.kmz";
    WriteFile(victim, "the writer's own file");
    WriteFile(source, "copied");
    for (const fs::path& p : {home, victim, source}) chown(p.c_str(), kWriter, kWriter);
  }
  // A link at `name` in the shared folder, made by `owner`.
  fs::path Link(const std::string& name, const fs::path& to, uid_t owner) const {
    const fs::path at = shared / name;
    EXPECT_EQ(symlink(to.c_str(), at.c_str()), 0);
    EXPECT_EQ(lchown(at.c_str(), owner, owner), 0);
    return at;
  }
};

enum class Planted {
  ForeignLink,
  ForeignLinkToMissing,
  OwnLinkToForeignLink,
  Fifo,
  OwnLinkToDevNull,
  Folder,
  OwnLink,
  RootsLink
};

TEST(PlantedLinks, NoWriterFollowsAnotherUsersLinkOrOpensAnythingButAFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const struct {
    const char* what;
    Planted planted;
    bool asRoot;  // the writer is root rather than a user other than the link's maker
    bool written;
  } kCases[] = {
      {"another user's link to the writer's file", Planted::ForeignLink, false, false},
      {"another user's link to a missing file of the writer's", Planted::ForeignLinkToMissing, false, false},
      {"the writer's link to another user's link", Planted::OwnLinkToForeignLink, false, false},
      {"another user's link, root writing", Planted::ForeignLink, true, false},
      {"a FIFO", Planted::Fifo, false, false},
      {"the writer's link to /dev/null", Planted::OwnLinkToDevNull, false, false},
      {"a folder", Planted::Folder, false, false},
      {"the writer's own link", Planted::OwnLink, false, true},
      {"root's link", Planted::RootsLink, false, true},
  };
  for (const Writer writer : kEveryWriter) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(NameOf(writer)) + ": " + c.what);
      Place place;
      const std::string name = "sGPX_20130325145030.gpx";
      const fs::path target = place.shared / name;
      int reader = -1;  // keeps a FIFO's open from waiting in old code
      switch (c.planted) {
        case Planted::ForeignLink:
          place.Link(name, place.victim, kThirdUser);
          break;
        case Planted::ForeignLinkToMissing:
          place.Link(name, place.missing, kThirdUser);
          break;
        case Planted::OwnLinkToForeignLink:
          place.Link("hop", place.victim, kThirdUser);
          place.Link(name, place.shared / "hop", kWriter);
          break;
        case Planted::Fifo:
          ASSERT_EQ(mkfifo(target.c_str(), 0666), 0);
          reader = open(target.c_str(), O_RDONLY | O_NONBLOCK);
          ASSERT_GE(reader, 0);
          break;
        case Planted::OwnLinkToDevNull:
          place.Link(name, "/dev/null", kWriter);
          break;
        case Planted::Folder:
          fs::create_directories(target / "inside");
          break;
        case Planted::OwnLink:
          place.Link(name, place.victim, kWriter);
          break;
        case Planted::RootsLink:
          place.Link(name, place.victim, 0);
          break;
      }
      const std::vector<std::string> sharedBefore = ListFiles(place.shared);
      const std::vector<std::string> homeBefore = ListFiles(place.home);
      const auto work = [&] {
        krvtest::EndChildIfItHangs();
        return Write(writer, target.string(), place.source.string());
      };
      const int result = c.asRoot ? krvtest::RunAsUser(0, 0, {}, work) : krvtest::RunAsOtherUser(work);
      if (reader >= 0) close(reader);
      EXPECT_EQ(result, c.written ? 0 : 1);
      // Nothing made anywhere, no temporary file left; a link stays a link.
      std::vector<std::string> sharedAfter = sharedBefore;
      if (writer == Writer::Staged && c.written) sharedAfter.push_back("GM_1.html");
      std::sort(sharedAfter.begin(), sharedAfter.end());
      EXPECT_EQ(ListFiles(place.shared), sharedAfter);
      EXPECT_EQ(ListFiles(place.home), homeBefore);
      EXPECT_FALSE(fs::exists(place.missing));
      struct stat st {};
      ASSERT_EQ(lstat(target.c_str(), &st), 0);
      const bool wasLink = c.planted != Planted::Fifo && c.planted != Planted::Folder;
      EXPECT_EQ(S_ISLNK(st.st_mode), wasLink);
      if (c.planted == Planted::Fifo) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
      }
      const std::string victim = ReadFile(place.victim);
      if (c.written) {
        EXPECT_NE(victim, "the writer's own file");
      } else {
        EXPECT_EQ(victim, "the writer's own file");
      }
    }
  }
}

// What the step refuses, and why: every link of a chain is asked, the file at its end too.
TEST(PlantedLinks, TheReplacementStepSaysWhyItRefuses) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  Place place;
  place.Link("foreign", place.victim, kThirdUser);
  place.Link("own", place.victim, kWriter);
  place.Link("roots", place.victim, 0);
  place.Link("own-to-foreign", place.shared / "foreign", kWriter);
  place.Link("foreign-to-own", place.shared / "own", kThirdUser);
  place.Link("dangling", place.missing, kWriter);
  place.Link("loop-a", place.shared / "loop-b", kWriter);
  place.Link("loop-b", place.shared / "loop-a", kWriter);
  place.Link("dev-null", "/dev/null", kWriter);
  ASSERT_EQ(mkfifo((place.shared / "fifo").c_str(), 0666), 0);
  fs::create_directories(place.shared / "folder");
  const struct {
    const char* name;
    ReplaceRefusal refusal;
    fs::path target;  // the file behind the name, when it is taken
  } kCases[] = {
      {"plain", ReplaceRefusal::None, place.shared / "plain"},
      {"own", ReplaceRefusal::None, place.victim},
      {"roots", ReplaceRefusal::None, place.victim},
      {"dangling", ReplaceRefusal::None, place.missing},
      {"foreign", ReplaceRefusal::ForeignLink, {}},
      {"own-to-foreign", ReplaceRefusal::ForeignLink, {}},
      {"foreign-to-own", ReplaceRefusal::ForeignLink, {}},
      {"loop-a", ReplaceRefusal::Failed, {}},
      {"dev-null", ReplaceRefusal::NotRegular, {}},
      {"fifo", ReplaceRefusal::NotRegular, {}},
      {"folder", ReplaceRefusal::NotRegular, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string name = (place.shared / c.name).string();
    const int code = krvtest::RunAsOtherUser([&] {
      std::string target;
      const ReplaceRefusal refusal = ResolveReplaceTarget(name, &target);
      if (refusal != c.refusal) return 1;
      if (!c.target.empty() && target != c.target.string()) return 2;
      AtomicFile f;
      if (f.Open(name) != (c.refusal == ReplaceRefusal::None)) return 3;
      return f.Refusal() == c.refusal ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "1: other refusal, 2: other file, 3: other open, 4: other refusal of the open";
  }
  EXPECT_EQ(ListFiles(place.home), (std::vector<std::string>{".bashrc", "source.kmz"}));
}

}  // namespace
