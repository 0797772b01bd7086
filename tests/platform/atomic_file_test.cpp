// Whole-file replacement through a temporary file: the target is either the old or the new file,
// failures are reported, and no temporary file is left behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/FileReplacement.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

using krvtest::FileSizeLimit;

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsMode) {
  krvtest::TempDir dir;
  const auto target = dir / "SYS.BIN";
  WriteFile(target, std::string(500, 'o'));
  chmod(target.c_str(), 0640);
  const std::string fresh = "new content";
  ASSERT_EQ(WriteFileAtomically(target.string(), fresh.data(), fresh.size()), AtomicWriteResult::Ok);
  EXPECT_EQ(ReadFile(target), fresh);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"SYS.BIN"});
  // A new file is created as well.
  ASSERT_EQ(WriteFileAtomically((dir / "NEW.BIN").string(), "x", 1), AtomicWriteResult::Ok);
  EXPECT_EQ(ReadFile(dir / "NEW.BIN"), "x");
}

TEST(AtomicFile, FailuresLeaveTheTargetAsItWasAndNoTemporaryFile) {
  krvtest::TempDir dir;
  const auto target = dir / "GPS.BIN";
  const std::string old = "old bytes";
  WriteFile(target, old);
  const std::string big(4096, 'n');

  {  // The disk fills up in the middle of the write.
    FileSizeLimit limit(100);
    EXPECT_EQ(WriteFileAtomically(target.string(), big.data(), big.size()), AtomicWriteResult::WriteFailed);
  }
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"GPS.BIN"});

  {  // Same through the step-wise interface: once a write failed, Commit fails too.
    AtomicFile f;
    ASSERT_TRUE(f.Open(target.string()));
    {
      FileSizeLimit limit(100);
      EXPECT_FALSE(f.Write(big.data(), big.size()));
    }
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_FALSE(f.Commit());
  }
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"GPS.BIN"});

  // A folder is no file to replace: refused before anything is made.
  fs::create_directories(dir / "LOG.BIN" / "inside");
  EXPECT_EQ(WriteFileAtomically((dir / "LOG.BIN").string(), "x", 1), AtomicWriteResult::OpenFailed);
  EXPECT_TRUE(fs::is_directory(dir / "LOG.BIN"));
  EXPECT_EQ(ListFiles(dir.path()), (std::vector<std::string>{"GPS.BIN", "LOG.BIN"}));

  // No folder to put the temporary file in.
  EXPECT_EQ(WriteFileAtomically((dir / "missing" / "SYS.BIN").string(), "x", 1), AtomicWriteResult::OpenFailed);
}

TEST(AtomicFile, AnUncommittedFileChangesNothing) {
  krvtest::TempDir dir;
  const auto target = dir / "SYS.BIN";
  WriteFile(target, "old");
  {
    AtomicFile f;
    ASSERT_TRUE(f.Open(target.string()));
    EXPECT_EQ(fs::path(f.TempPath()).parent_path(), dir.path());
    ASSERT_TRUE(f.Write("half", 4));
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"SYS.BIN"});
}

// A rename needs only the folder's permission: a file its user may not write (read-only for
// that user, immutable, made read-only while it was written) must be refused by the writer
// itself, before anything is made, and so must another user's file that a new file could not
// keep as theirs. The folder is writable for that user throughout.
TEST(AtomicFile, AFileItsUserMayNotWriteIsNeverReplaced) {
  enum class Lock { ReadOnly, Writable, ReadOnlyWhileWritten };
  const struct {
    const char* name;
    Lock lock;
    bool usersOwn;
    bool replaced;
  } kCases[] = {
      {"mode 0444", Lock::ReadOnly, false, false},
      {"mode 0666, the user's own", Lock::Writable, true, true},
      {"mode 0666, another user's", Lock::Writable, false, false},
      {"made read-only while written", Lock::ReadOnlyWhileWritten, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    krvtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const auto target = dir / "MARK.BIN";
    WriteFile(target, "old");
    chmod(target.c_str(), c.lock == Lock::ReadOnly ? 0444 : 0666);
    if (c.usersOwn && geteuid() == 0) {
      ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    }
    const int result = krvtest::RunAsOtherUser([&] {
      if (c.lock == Lock::ReadOnlyWhileWritten) {
        AtomicFile f;
        if (!f.Open(target.string()) || !f.Write("new", 3)) return 2;
        chmod(target.c_str(), 0444);
        return f.Commit() ? 0 : 1;
      }
      const AtomicWriteResult r = WriteFileAtomically(target.string(), "new", 3);
      return r == AtomicWriteResult::Ok ? 0 : r == AtomicWriteResult::OpenFailed ? 1 : 3;
    });
    EXPECT_EQ(result, c.replaced ? 0 : 1);
    EXPECT_EQ(ReadFile(target), c.replaced ? "new" : "old");
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"MARK.BIN"});
  }
}

// Not even root may replace an immutable file.
TEST(AtomicFile, AnImmutableFileIsNeverReplaced) {
  krvtest::TempDir dir;
  const auto target = dir / "SYS.BIN";
  WriteFile(target, "old");
  if (!krvtest::HaveTool("chattr") || krvtest::RunTool({"chattr", "+i", target.string()}).exitCode != 0)
    GTEST_SKIP() << "chattr +i does not work on this file system";
  EXPECT_FALSE(MayReplace(target.string()));
  const AtomicWriteResult r = WriteFileAtomically(target.string(), "new", 3);
  AtomicFile f;
  const bool opened = f.Open(target.string());
  krvtest::RunTool({"chattr", "-i", target.string()});
  EXPECT_EQ(r, AtomicWriteResult::OpenFailed);
  EXPECT_FALSE(opened);
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"SYS.BIN"});
  EXPECT_TRUE(MayReplace((dir / "missing").string()));
}

// A step asks first whether it may make every change it plans; as a user other than root, what
// the file's mode, its folder's mode and a sticky folder allow.
TEST(FileChanges, PermissionsDecideWhatMayBeReplacedOrRemoved) {
  enum Owner { Mine, Roots };
  const struct {
    const char* name;
    bool exists;
    mode_t fileMode, folderMode;
    Owner owner;
    bool mayReplace, mayRemove;
  } kCases[] = {
      {"a writable file", true, 0666, 0777, Mine, true, true},
      {"a missing file", false, 0, 0777, Mine, true, true},
      {"a read-only file", true, 0444, 0777, Mine, false, false},
      {"a writable file in a read-only folder", true, 0666, 0555, Mine, false, false},
      {"a missing file in a read-only folder", false, 0, 0555, Mine, false, true},
      {"another user's writable file in a sticky folder", true, 0666, 01777, Roots, false, false},
      {"my own file in a sticky folder", true, 0666, 01777, Mine, true, true},
      // Its replacement could not keep the owner: refused before anything changes.
      {"another user's writable file", true, 0666, 0777, Roots, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    krvtest::TempDir dir;
    const auto folder = dir / "SYS";
    fs::create_directories(folder);
    const auto target = folder / "SYS.BIN";
    if (c.exists) {
      WriteFile(target, "old");
      chmod(target.c_str(), c.fileMode);
      if (c.owner == Mine && geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
      }
    }
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), c.folderMode);
    const int result = krvtest::RunAsOtherUser([&] {
      const std::string replaced = FirstRefusedChange({{FileChange::Replace, target.string()}});
      const std::string removed = FirstRefusedChange({{FileChange::Remove, target.string()}});
      return (replaced.empty() ? 1 : 0) | (removed.empty() ? 2 : 0) | (MayRemove(target.string()) ? 4 : 0);
    });
    chmod(folder.c_str(), 0755);
    ASSERT_GE(result, 0);
    EXPECT_EQ((result & 1) != 0, c.mayReplace);
    EXPECT_EQ((result & 2) != 0, c.mayRemove);
    EXPECT_EQ((result & 4) != 0, c.mayRemove);
    EXPECT_EQ(ReadFile(target), c.exists ? "old" : "");
  }
}

// Immutable and append-only files and folders refuse what they refuse to root too: access()
// lets an append-only file through, while the rename over it and its removal fail.
TEST(FileChanges, ImmutableAndAppendOnlyRefuseRootToo) {
  const struct {
    const char* name;
    const char* flag;
    bool onFolder;
    bool mayReplace, mayRemove;
  } kCases[] = {
      {"an immutable file", "+i", false, false, false},
      {"an append-only file", "+a", false, false, false},
      {"a file in an append-only folder", "+a", true, false, false},
      {"a file in an immutable folder", "+i", true, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    krvtest::TempDir dir;
    const auto folder = dir / "MFT";
    fs::create_directories(folder);
    const auto target = folder / "00000001.MFT";
    WriteFile(target, "old");
    const std::string flagged = (c.onFolder ? folder : target).string();
    if (!krvtest::HaveTool("chattr") || krvtest::RunTool({"chattr", c.flag, flagged}).exitCode != 0) {
      GTEST_SKIP() << "chattr does not work on this file system";
    }
    const bool mayReplace = FirstRefusedChange({{FileChange::Replace, target.string()}}).empty();
    const bool mayRemove = MayRemove(target.string());
    const std::string refused = FirstRefusedChange(
        {{FileChange::Replace, (dir / "other.BIN").string()}, {FileChange::Remove, target.string()}});
    krvtest::RunTool({"chattr", c.flag[0] == '+' ? std::string("-") + (c.flag + 1) : c.flag, flagged});
    EXPECT_EQ(mayReplace, c.mayReplace);
    EXPECT_EQ(mayRemove, c.mayRemove);
    // The plan names the first change that may not be made, past those that may.
    EXPECT_EQ(refused, c.mayRemove ? "" : target.string());
  }
}

// Every AtomicFile writer tells its steps, so a kill test stops it exactly there.
TEST(AtomicFile, AKillAtAStepLeavesTheOldFile) {
  krvtest::TempDir dir;
  const auto target = dir / "SYS.BIN";
  WriteFile(target, "old");
  const std::string fresh(300, 'n');
  const auto write = [&] { WriteFileAtomically(target.string(), fresh.data(), fresh.size()); };
  EXPECT_TRUE(krvtest::KillWhileStaged(dir.path(), "SYS\\.BIN", 0, write));
  EXPECT_TRUE(krvtest::KillWhileStaged(dir.path(), "SYS\\.BIN", fresh.size(), write));
  EXPECT_TRUE(krvtest::KillBeforeRename(dir.path(), 1, write));
  EXPECT_EQ(ReadFile(target), "old");
  // What the kills left, each under an own name.
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), 3);
  EXPECT_FALSE(krvtest::KillBeforeRename(dir.path(), 2, write));  // one rename only
  EXPECT_EQ(ReadFile(target), fresh);
}

// A photo's backup: made whole with the mode it is given, or, where a file or a link of its name
// is there, not made at all and that one left as it was.
TEST(AtomicFile, ANewFileTakesItsModeAndNeverReplacesOneThere) {
  enum class There { Nothing, File, Link };
  const struct {
    There there;
    NewFileResult result;
  } kCases[] = {
      {There::Nothing, NewFileResult::Created},
      {There::File, NewFileResult::Exists},
      {There::Link, NewFileResult::Exists},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.there));
    krvtest::TempDir dir;
    const auto target = dir / "BACK_p.jpg";
    if (c.there == There::File) WriteFile(target, "the user's");
    if (c.there == There::Link) fs::create_symlink(dir / "nowhere", target);
    AtomicFile f;
    ASSERT_TRUE(f.Open(target.string(), 0640));
    ASSERT_TRUE(f.Write("original", 8));
    EXPECT_EQ(f.CommitNew(false), c.result);
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"BACK_p.jpg"});
    if (c.there == There::Link) {
      EXPECT_TRUE(fs::is_symlink(target));
      continue;
    }
    EXPECT_EQ(ReadFile(target), c.there == There::File ? "the user's" : "original");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    if (c.there == There::Nothing) {
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
  }

  krvtest::TempDir dir;
  AtomicFile f;
  ASSERT_TRUE(f.Open((dir / "BACK_q.jpg").string(), 0640));
  {  // The disk fills up: no file of the name, no temporary file.
    FileSizeLimit limit(100);
    const std::string big(4096, 'n');
    EXPECT_FALSE(f.Write(big.data(), big.size()));
  }
  EXPECT_EQ(f.CommitNew(), NewFileResult::Failed);
  EXPECT_TRUE(ListFiles(dir.path()).empty());
}

TEST(AtomicFile, TemporaryCopyWrittenByAnotherLibraryReplacesTheTarget) {
  krvtest::TempDir dir;
  const auto photo = dir / "IMG_0001.JPG";
  WriteFile(photo, "original");
  FileReplacement replacement, second;
  ASSERT_TRUE(replacement.Begin(photo.string()));
  ::close(replacement.ReleaseFd());
  const std::string temp = replacement.TempPath();
  EXPECT_EQ(fs::path(temp).parent_path(), dir.path());
  EXPECT_EQ(fs::file_size(temp), 0u);
  ASSERT_TRUE(second.Begin(photo.string()));
  EXPECT_NE(second.TempPath(), temp);  // each one a new file
  WriteFile(temp, "tagged");
  ASSERT_TRUE(replacement.Finish());
  EXPECT_EQ(ReadFile(photo), "tagged");
  EXPECT_FALSE(fs::exists(temp));
  fs::remove(second.TempPath());  // gone meanwhile: nothing is renamed
  EXPECT_FALSE(second.Finish());
  EXPECT_EQ(ReadFile(photo), "tagged");
}

// The start-up sweep deletes by this pattern, so it must take the program's own names and
// nothing a user might call a file.
TEST(AtomicFile, OwnTemporaryNamesAreToldApartFromSimilarNames) {
  EXPECT_TRUE(IsOwnTempName(OwnTempName("GPX_1.gpx", 4242, 7, 0xdeadbeef)));
  EXPECT_TRUE(IsOwnTempName(OwnTempName("x", 1, 0, 0)));
  // A staged file's writer makes its own temporary file beside the staged one.
  EXPECT_TRUE(IsOwnTempName(OwnTempName(OwnTempName("GTK_1_0.xml", 4242, 7, 0xdeadbeef), 4242, 8, 0x0badf00d)));
  FileReplacement none, made;
  EXPECT_FALSE(none.Begin("/tmp/none/SYS.BIN"));  // no folder: nothing made
  krvtest::TempDir dir;
  ASSERT_TRUE(made.Begin((dir / "SYS.BIN").string()));
  const std::string real = made.TempPath();
  EXPECT_TRUE(IsOwnTempName(fs::path(real).filename().string())) << real;
  for (const char* name : {
           "GPX_1.gpx",
           ".GPX_1.gpx.tmp",
           "GPX_1.gpx.12.3.deadbeef.tmp",    // no leading dot
           ".GPX_1.gpx.12.3.deadbee.tmp",    // seven hex digits
           ".GPX_1.gpx.12.3.DEADBEEF.tmp",   // upper-case hex
           ".GPX_1.gpx.12.3.deadbeef.tmp~",  // an editor's backup
           ".GPX_1.gpx.12.3.deadbeef.TMP",
           ".GPX_1.gpx.1x.3.deadbeef.tmp",
           ".GPX_1.gpx..3.deadbeef.tmp",
           "..12.3.deadbeef.tmp",  // no target name
           ".12.3.deadbeef.tmp",
           "notes.12.3.deadbeef.tmp.txt",
       })
    EXPECT_FALSE(IsOwnTempName(name)) << name;
}

TEST(AtomicFile, StaleTemporaryFilesGoAndSimilarNamesStay) {
  krvtest::TempDir dir;
  const std::string stale = OwnTempName("GM_1.html", 999999, 3, 0x0badf00d);
  WriteFile(dir / stale, "half a page");
  WriteFile(dir / "GM_1.html", "a whole page");
  WriteFile(dir / ".GM_1.html.tmp", "the user's");
  WriteFile(dir / "GM_1.html.1.2.0badf00d.tmp", "the user's");
  fs::create_directories(dir / "sub");
  WriteFile(dir / "sub" / stale, "not looked into");
  WriteFile(dir / "target", "kept");
  fs::create_symlink(dir / "target", dir / OwnTempName("link", 1, 1, 1));
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), 1);
  EXPECT_EQ(ListFiles(dir.path()),
            (std::vector<std::string>{".GM_1.html.tmp", OwnTempName("link", 1, 1, 1), "GM_1.html",
                                      "GM_1.html.1.2.0badf00d.tmp", "sub", "target"}));
  EXPECT_EQ(ReadFile(dir / "target"), "kept");
  EXPECT_TRUE(fs::exists(dir / "sub" / stale));
  EXPECT_EQ(RemoveStaleTempFiles((dir / "missing").string()), 0);
}

// While the program runs, a sweep leaves this process's own temporary files alone: they may be
// files being written.
TEST(AtomicFile, ASweepWhileRunningKeepsThisProcesssFiles) {
  krvtest::TempDir dir;
  const std::string gone = OwnTempName("p.jpg", 999999999, 3, 0x0badf00d);  // above any pid_max
  const std::string mine = OwnTempName("p.jpg", getpid(), 4, 0x12345678);
  for (const std::string& name : {gone, mine, std::string(".p.jpg.tmp"), std::string("p.jpg")})
    WriteFile(dir / name, name);
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), 1);
  std::vector<std::string> kept = {mine, ".p.jpg.tmp", "p.jpg"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(ListFiles(dir.path()), kept);
  EXPECT_EQ(RemoveStaleTempFiles(dir.str()), 0);  // a live writer's, whoever sweeps
  EXPECT_EQ(ListFiles(dir.path()), kept);
}

}  // namespace

namespace {

// The owners, groups and attributes a replacement keeps: everything of the file but its content,
// for whoever writes it. Where a new file could not be the owner's (another user's file, a
// group its owner is not in), the file stays as it was and nothing else is left.
TEST(AtomicFile, TheReplacementKeepsOwnerGroupModeAndEveryAttribute) {
  if (geteuid() != 0) GTEST_SKIP() << "owners and groups are set up as root";
  krvtest::TempDir probe;
  if (!krvtest::HaveUserXattrs(probe.path())) GTEST_SKIP() << "no user xattrs on this file system";
  constexpr uid_t kOwner = 65533, kMember = 65532;
  constexpr gid_t kShared = 65531, kOwnersOwn = 65533, kMembersOwn = 65532;
  const struct {
    const char* name;
    uid_t writer;
    gid_t writerGroup;
    std::vector<gid_t> groups;
    mode_t mode;
    bool folderDefaultAcl;
    bool replaced;
  } kCases[] = {
      {"root", 0, 0, {}, 0660, false, true},
      {"root, setuid and setgid bits", 0, 0, {}, 06750, false, true},
      {"root, in a folder whose default ACL the file lacks", 0, 0, {}, 0640, true, true},
      {"its owner, a member of the file's group", kOwner, kOwnersOwn, {kShared}, 0660, false, true},
      {"another member of the file's group", kMember, kMembersOwn, {kShared}, 0660, false, false},
      {"its owner, no longer in the file's group", kOwner, kOwnersOwn, {}, 0660, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    krvtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    if (c.folderDefaultAcl) {
      ASSERT_TRUE(
          krvtest::SetXattr(dir.path(), "system.posix_acl_default",
                            krvtest::PosixAcl({{1, 7, 0}, {2, 7, kMember}, {4, 5, 0}, {0x10, 7, 0}, {0x20, 5, 0}})));
    }
    const auto target = dir / "MARK.BIN";
    WriteFile(target, "old");
    ASSERT_EQ(chown(target.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    ASSERT_TRUE(krvtest::SetXattr(target, "user.xdg.tags", "alps,summit"));
    ASSERT_TRUE(krvtest::SetXattr(target, "user.baloo.rating", "8"));
    ASSERT_TRUE(krvtest::SetXattr(target, "security.krv", "label"));
    if (!c.folderDefaultAcl) {
      ASSERT_TRUE(
          krvtest::SetXattr(target, "system.posix_acl_access",
                            krvtest::PosixAcl({{1, 6, 0}, {2, 6, kMember}, {4, 6, 0}, {0x10, 6, 0}, {0x20, 0, 0}})));
    }
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    std::map<std::string, std::string> attributes = krvtest::Xattrs(target);
    ASSERT_EQ(attributes.count("user.xdg.tags"), 1u);

    const int result = krvtest::RunAsUser(c.writer, c.writerGroup, c.groups, [&] {
      const AtomicWriteResult r = WriteFileAtomically(target.string(), "new", 3);
      return r == AtomicWriteResult::Ok ? 0 : r == AtomicWriteResult::OpenFailed ? 1 : 2;
    });
    EXPECT_EQ(result, c.replaced ? 0 : 1);
    EXPECT_EQ(ReadFile(target), c.replaced ? "new" : "old");
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"MARK.BIN"});
    krvtest::ExpectIdentityKept(target, before, attributes, c.replaced && c.writer != 0);
  }
}

// A link is written through to the file it names, whose folder takes the temporary file, and
// stays a link; a file it names that is missing is made. A loop of links is refused.
TEST(AtomicFile, ALinkIsWrittenThroughToItsFileAndStaysALink) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name in the folder, its text
    const char* file;                                        // under the test's folder; "" for none
    bool existing;
  } kCases[] = {
      {"to a file of another folder", {{"SYS.BIN", "../store/SYS.BIN"}}, "store/SYS.BIN", true},
      {"by its full path", {{"SYS.BIN", "@/store/SYS.BIN"}}, "store/SYS.BIN", true},
      {"through a second link", {{"SYS.BIN", "HOP.BIN"}, {"HOP.BIN", "../store/SYS.BIN"}}, "store/SYS.BIN", true},
      {"to a missing file", {{"SYS.BIN", "../store/SYS.BIN"}}, "store/SYS.BIN", false},
      {"in a loop", {{"SYS.BIN", "HOP.BIN"}, {"HOP.BIN", "SYS.BIN"}}, "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    krvtest::TempDir top;
    fs::create_directories(top / "dev");
    fs::create_directories(top / "store");
    for (const auto& [name, text] : c.links) {
      const std::string to = text[0] == '@' ? top.str() + text.substr(1) : text;
      fs::create_symlink(to, top / "dev" / name);
    }
    if (c.existing) WriteFile(top / c.file, "old");
    const AtomicWriteResult r = WriteFileAtomically((top / "dev" / "SYS.BIN").string(), "new", 3);
    std::vector<std::string> links;
    for (const auto& link : c.links) links.push_back(link.first);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(ListFiles(top / "dev"), links);
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(top / "dev" / link.first)) << link.first;
    if (!*c.file) {
      EXPECT_EQ(r, AtomicWriteResult::OpenFailed);
      EXPECT_TRUE(ListFiles(top / "store").empty());
      continue;
    }
    EXPECT_EQ(r, AtomicWriteResult::Ok);
    EXPECT_EQ(ReadFile(top / c.file), "new");
    EXPECT_EQ(ListFiles(top / "store"), std::vector<std::string>{"SYS.BIN"});
  }
}

}  // namespace
