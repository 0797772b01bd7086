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
#include "platform/FileRead.h"
#include "platform/FileReplacement.h"
#include "platform/OutputFile.h"
#include "platform/PathWalk.h"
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
  place.Link("dir-foreign", place.home, kThirdUser);
  place.Link("dir-own", place.home, kWriter);
  place.Link("dir-roots", "../home", 0);
  place.Link("dir-own-to-foreign", place.shared / "dir-foreign", kWriter);
  place.Link("own-via-foreign-dir", place.shared / "dir-foreign" / ".bashrc", kWriter);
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
      {"dir-own/.bashrc", ReplaceRefusal::None, place.victim},
      {"dir-roots/.bashrc", ReplaceRefusal::None, place.victim},
      {"dir-own/../home/new", ReplaceRefusal::None, place.home / "new"},
      {"dir-foreign/.bashrc", ReplaceRefusal::ForeignLink, {}},
      {"dir-foreign/new", ReplaceRefusal::ForeignLink, {}},
      {"dir-own-to-foreign/.bashrc", ReplaceRefusal::ForeignLink, {}},
      {"own-via-foreign-dir", ReplaceRefusal::ForeignLink, {}},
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

// A folder link on the way to the file, as another user can leave one in a shared folder
// (shared/out naming a folder of the writer's own). Every writer refuses it before anything is
// made, and names it; a link of the writer's own or root's is written through as a plain folder
// is, byte for byte.
TEST(PlantedLinks, NoWriterGoesThroughAnotherUsersFolderLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  enum class Way { Foreign, OwnToForeign, OwnThroughForeign, Own, OwnRelative, Roots };
  const struct {
    const char* what;
    Way way;
    bool asRoot;
    const char* refusedLink;  // "" when written
  } kCases[] = {
      {"another user's folder link", Way::Foreign, false, "out"},
      {"another user's folder link, root writing", Way::Foreign, true, "out"},
      {"the writer's folder link to another user's", Way::OwnToForeign, false, "hop"},
      {"the writer's folder link through another user's", Way::OwnThroughForeign, false, "hop"},
      {"the writer's own folder link", Way::Own, false, ""},
      {"the writer's own relative folder link", Way::OwnRelative, false, ""},
      {"root's folder link", Way::Roots, false, ""},
  };
  // An archive's entry times (DOS time and date in the local and central headers) blanked.
  const auto withoutTimes = [](std::string bytes) {
    for (const auto& [signature, at] : {std::pair<const char*, size_t>{"PK\x03\x04", 10}, {"PK\x01\x02", 12}})
      for (size_t i = bytes.find(signature, 0, 4); i != std::string::npos && i + at + 4 <= bytes.size();
           i = bytes.find(signature, i + 4, 4))
        bytes.replace(i + at, 4, 4, '\0');
    return bytes;
  };
  const std::string name = "sGPX_20130325145030.gpx";
  for (const Writer writer : kEveryWriter) {
    Place plainPlace;
    const fs::path plain = plainPlace.home / "plain";
    fs::create_directories(plain);
    chown(plain.c_str(), kWriter, kWriter);
    ASSERT_EQ(
        krvtest::RunAsOtherUser([&] { return Write(writer, (plain / name).string(), plainPlace.source.string()); }), 0);
    const std::vector<std::string> plainFiles = ListFiles(plain);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(NameOf(writer)) + ": " + c.what);
      Place place;
      const fs::path docs = place.home / "docs";
      fs::create_directories(docs);
      chown(docs.c_str(), kWriter, kWriter);
      switch (c.way) {
        case Way::Foreign:
          place.Link("out", docs, kThirdUser);
          break;
        case Way::OwnToForeign:
          place.Link("hop", docs, kThirdUser);
          place.Link("out", place.shared / "hop", kWriter);
          break;
        case Way::OwnThroughForeign:
          place.Link("hop", place.home, kThirdUser);
          place.Link("out", place.shared / "hop" / "docs", kWriter);
          break;
        case Way::Own:
          place.Link("out", docs, kWriter);
          break;
        case Way::OwnRelative:
          place.Link("out", "../home/docs", kWriter);
          break;
        case Way::Roots:
          place.Link("out", docs, 0);
          break;
      }
      const std::vector<std::string> sharedBefore = ListFiles(place.shared);
      const fs::path target = place.shared / "out" / name;
      const bool written = *c.refusedLink == '\0';
      const std::string refusedLink = written ? "" : (place.shared / c.refusedLink).string();
      const auto work = [&] {
        ClearLastRefusedName();
        const int result = Write(writer, target.string(), place.source.string());
        // Refused at the start (a staged set at its first file), naming the folder link.
        if (result == 1 || (writer == Writer::Staged && result == 3))
          return LastRefusedName().name == refusedLink && LastRefusedName().refusal == ReplaceRefusal::ForeignLink ? 1
                                                                                                                   : 4;
        return result;
      };
      const int result = c.asRoot ? krvtest::RunAsUser(0, 0, {}, work) : krvtest::RunAsOtherUser(work);
      EXPECT_EQ(result, written ? 0 : 1) << "4: refused without naming the link";
      EXPECT_EQ(ListFiles(place.shared), sharedBefore);
      EXPECT_EQ(ReadFile(place.victim), "the writer's own file");
      if (!written) {
        EXPECT_TRUE(ListFiles(docs).empty());
        continue;
      }
      EXPECT_EQ(ListFiles(docs), plainFiles);
      for (const std::string& file : plainFiles)
        EXPECT_EQ(withoutTimes(ReadFile(docs / file)), withoutTimes(ReadFile(plain / file))) << file;
    }
  }
}

// The readers of files from outside: another user's link is not read through, at the name or as a
// folder on the way; the reader's own links and root's are, and give the file's bytes.
TEST(PlantedLinks, NoReaderGoesThroughAnotherUsersLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const std::string bytes = "the writer's own track";
  const struct {
    const char* what;
    const char* link;  // in the shared folder, to the file or to its folder
    bool toFolder;
    uid_t owner;
    bool read;
  } kCases[] = {
      {"another user's folder link", "out", true, kThirdUser, false},
      {"another user's link to the file", "t.TES", false, kThirdUser, false},
      {"the reader's own folder link", "out", true, kWriter, true},
      {"root's folder link", "out", true, 0, true},
      {"the reader's own link to the file", "t.TES", false, kWriter, true},
  };
  const struct {
    const char* what;
    std::function<bool(const std::string&, std::string&, const fs::path&)> read;  // and a scratch folder
  } kReaders[] = {
      {"whole file",
       [](const std::string& path, std::string& out, const fs::path&) { return ReadWholeFile(path, out, 1024); }},
      {"prefix",
       [](const std::string& path, std::string& out, const fs::path&) {
         char buf[64];
         const long got = ReadFilePrefix(path, buf, sizeof buf);
         if (got >= 0) out.assign(buf, static_cast<size_t>(got));
         return got >= 0;
       }},
      {"open",
       [](const std::string& path, std::string& out, const fs::path&) {
         const int fd = OpenRegularForReading(path);
         if (fd < 0) return false;
         out.resize(64);
         const long got = ReadUpTo(fd, out.data(), out.size());
         close(fd);
         out.resize(got > 0 ? static_cast<size_t>(got) : 0);
         return got >= 0;
       }},
      {"copy",
       [](const std::string& path, std::string& out, const fs::path& scratch) {
         const std::string copy = (scratch / "copy").string();
         const bool ok = CopyFileWhole(path, copy) == FileCopyResult::Ok;
         if (ok) out = ReadFile(copy);
         unlink(copy.c_str());
         return ok;
       }},
  };
  for (const auto& reader : kReaders) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(reader.what) + ": " + c.what);
      Place place;
      const fs::path docs = place.home / "docs";
      fs::create_directories(docs);
      WriteFile(docs / "t.TES", bytes);
      place.Link(c.link, c.toFolder ? docs : docs / "t.TES", c.owner);
      const std::string path = (place.shared / (c.toFolder ? "out/t.TES" : "t.TES")).string();
      const int code = krvtest::RunAsOtherUser([&] {
        std::string got;
        if (!reader.read(path, got, place.home)) return 1;
        return got == bytes ? 0 : 2;
      });
      EXPECT_EQ(code, c.read ? 0 : 1) << "2: other bytes";
    }
  }
}

// A folder the program makes on the way to its outputs (the output folder, a page copy's folder):
// another user's link at any name on the way is refused, and nothing is made where it points.
TEST(PlantedLinks, NoFolderIsMadeThroughAnotherUsersLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  Place place;
  const fs::path docs = place.home / "docs";
  fs::create_directories(docs);
  chown(docs.c_str(), kWriter, kWriter);
  place.Link("foreign", docs, kThirdUser);
  place.Link("foreign-to-missing", place.home / "missing", kThirdUser);
  place.Link("own", docs, kWriter);
  place.Link("roots", docs, 0);
  const struct {
    const char* folder;
    bool made;
    fs::path at;  // where it is then
  } kCases[] = {
      {"foreign/GM_1", false, docs / "GM_1"},
      {"foreign", false, {}},
      {"foreign-to-missing", false, place.home / "missing"},
      {"foreign-to-missing/GM_2", false, place.home / "missing"},
      {"own/GM_3", true, docs / "GM_3"},
      {"roots/GM_4/img", true, docs / "GM_4" / "img"},
      {"fresh/a/b", true, place.shared / "fresh" / "a" / "b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = (place.shared / c.folder).string();
    EXPECT_EQ(krvtest::RunAsOtherUser([&] { return MakeFoldersChecked(folder) ? 0 : 1; }), c.made ? 0 : 1);
    if (!c.at.empty()) {
      EXPECT_EQ(fs::is_directory(c.at), c.made);
    }
  }
  EXPECT_EQ(ListFiles(docs), (std::vector<std::string>{"GM_3", "GM_4"}));
}

}  // namespace
