// An output that replaces an earlier file keeps that file's owner, group, mode and extended
// attributes (the desktop's tags, ACLs), whichever writer makes it; a writer that cannot keep the
// owner leaves the old file and no temporary one. A link among the outputs is written through to
// the file it names and stays a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "each_writer.h"
#include "platform/OutputFile.h"
#include "platform/StagedFiles.h"
#include "platform/ZipWriter.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

// Writes new content to `target` as a re-made output does: 0 when it is in place, 1 when the
// writer refused at the start, 2 when later. A staged set commits with `own` when given.
int WriteOutput(Writer writer, const std::string& target, const FileSetNames* own = nullptr) {
  switch (writer) {
    case Writer::Output: {
      OutputFile out;
      if (!out.Open(target, OutputFile::Text)) return 1;
      out.WriteLine("new");
      return out.Close() ? 0 : 2;
    }
    case Writer::Zip: {
      ZipWriter zip(1);
      if (!zip.Create(target)) return 1;
      if (!zip.BeginEntry("doc.kml") || !zip.WriteEntry("new", 3) || !zip.EndEntry()) return 2;
      return zip.Close() ? 0 : 2;
    }
    case Writer::Staged: {
      StagedFiles staged;
      const std::string temp = staged.Stage(target);
      if (temp.empty()) return 1;
      OutputFile out;
      if (!out.Open(temp, OutputFile::Text)) return 2;
      out.WriteLine("new");
      if (!out.Close()) return 2;
      return (own ? staged.Commit(*own) : staged.Commit()) ? 0 : 2;
    }
    default:
      return 3;
  }
}

constexpr Writer kWriters[] = {Writer::Output, Writer::Zip, Writer::Staged};

TEST(ReplacedOutputs, KeepOwnerGroupModeAndEveryAttribute) {
  if (geteuid() != 0) GTEST_SKIP() << "owners and groups are set up as root";
  krvtest::TempDir probe;
  if (!krvtest::HaveUserXattrs(probe.path())) GTEST_SKIP() << "no user xattrs on this file system";
  constexpr uid_t kOwner = 65534, kMember = 65532;
  constexpr gid_t kShared = 65531, kOwnersOwn = 65534, kMembersOwn = 65532;
  const struct {
    const char* who;
    uid_t writer;
    gid_t writerGroup;
    std::vector<gid_t> groups;
    bool replaced;
  } kCases[] = {
      {"root", 0, 0, {}, true},
      {"its owner, a member of the file's group", kOwner, kOwnersOwn, {kShared}, true},
      {"another member of the file's group", kMember, kMembersOwn, {kShared}, false},
      {"its owner, no longer in the file's group", kOwner, kOwnersOwn, {}, false},
  };
  for (const Writer writer : kWriters) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(NameOf(writer)) + ", written by " + c.who);
      krvtest::TempDir dir;
      fs::permissions(dir.path(), fs::perms::all);
      const auto target = dir / (writer == Writer::Zip ? "GE_1.kmz" : "GPX_1.gpx");
      WriteFile(target, "old");
      ASSERT_EQ(chown(target.c_str(), kOwner, kShared), 0);
      ASSERT_EQ(chmod(target.c_str(), 0660), 0);
      ASSERT_TRUE(krvtest::SetXattr(target, "user.xdg.tags", "alps,summit"));
      ASSERT_TRUE(krvtest::SetXattr(target, "security.krv", "label"));
      // The group's bits come from the mask: the mode reads 0640.
      ASSERT_TRUE(
          krvtest::SetXattr(target, "system.posix_acl_access",
                            krvtest::PosixAcl({{1, 6, 0}, {2, 6, kMember}, {4, 6, 0}, {0x10, 4, 0}, {0x20, 0, 0}})));
      struct stat before {};
      ASSERT_EQ(stat(target.c_str(), &before), 0);
      ASSERT_EQ(before.st_mode & 07777, 0640u);
      std::map<std::string, std::string> attributes = krvtest::Xattrs(target);
      ASSERT_EQ(attributes.count("system.posix_acl_access"), 1u);

      const int result =
          krvtest::RunAsUser(c.writer, c.writerGroup, c.groups, [&] { return WriteOutput(writer, target.string()); });
      EXPECT_EQ(result, c.replaced ? 0 : 1);
      const std::string bytes = ReadFile(target);
      if (c.replaced)
        EXPECT_NE(bytes, "old");
      else
        EXPECT_EQ(bytes, "old");
      EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{target.filename().string()});  // no temporary file
      krvtest::ExpectIdentityKept(target, before, attributes, c.replaced && c.writer != 0);
    }
  }
}

// As whichever user the tests run as, through RunAsOtherUser's user: that user's own earlier
// output keeps its mode and tags.
TEST(ReplacedOutputs, AUsersOwnOutputKeepsItsModeAndTags) {
  krvtest::TempDir probe;
  if (!krvtest::HaveUserXattrs(probe.path())) GTEST_SKIP() << "no user xattrs on this file system";
  for (const Writer writer : kWriters) {
    SCOPED_TRACE(NameOf(writer));
    krvtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const auto target = dir / (writer == Writer::Zip ? "GE_1.kmz" : "GPX_1.gpx");
    WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(krvtest::SetXattr(target, "user.xdg.tags", "ride"));
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    EXPECT_EQ(krvtest::RunAsOtherUser([&] { return WriteOutput(writer, target.string()); }), 0);
    EXPECT_NE(ReadFile(target), "old");
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(krvtest::Xattrs(target)["user.xdg.tags"], "ride");
  }
}

// The link stays; the file it names takes the new content, its temporary file beside it; a file
// it names that is missing is made; a loop of links is refused with nothing made.
TEST(ReplacedOutputs, ALinkAmongTheOutputsIsWrittenThroughToItsFile) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name in out/, its text
    const char* file;                                        // under the test's folder; "" for none
    bool existing;
  } kCases[] = {
      {"to a file of another folder", {{"GPX_1.gpx", "../keep/GPX_1.gpx"}}, "keep/GPX_1.gpx", true},
      {"by its full path", {{"GPX_1.gpx", "@/keep/GPX_1.gpx"}}, "keep/GPX_1.gpx", true},
      {"through a second link", {{"GPX_1.gpx", "HOP.gpx"}, {"HOP.gpx", "../keep/GPX_1.gpx"}}, "keep/GPX_1.gpx", true},
      {"to a missing file", {{"GPX_1.gpx", "../keep/GPX_1.gpx"}}, "keep/GPX_1.gpx", false},
      {"in a loop", {{"GPX_1.gpx", "HOP.gpx"}, {"HOP.gpx", "GPX_1.gpx"}}, "", false},
  };
  for (const Writer writer : kWriters) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(NameOf(writer)) + ", a link " + c.name);
      krvtest::TempDir top;
      fs::create_directories(top / "out");
      fs::create_directories(top / "keep");
      for (const auto& [name, text] : c.links) {
        const std::string to = text[0] == '@' ? top.str() + text.substr(1) : text;
        fs::create_symlink(to, top / "out" / name);
      }
      if (c.existing) WriteFile(top / c.file, "old");
      const int result = WriteOutput(writer, (top / "out" / "GPX_1.gpx").string());
      std::vector<std::string> links;
      for (const auto& link : c.links) links.push_back(link.first);
      std::sort(links.begin(), links.end());
      EXPECT_EQ(ListFiles(top / "out"), links);
      for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(top / "out" / link.first)) << link.first;
      if (!*c.file) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(ListFiles(top / "keep").empty());
        continue;
      }
      EXPECT_EQ(result, 0);
      EXPECT_NE(ReadFile(top / c.file), "old");
      EXPECT_EQ(ListFiles(top / "keep"), std::vector<std::string>{"GPX_1.gpx"});
    }
  }
}

// A re-made set retires its earlier files that it no longer has: never the file a link of the set
// names beside it, which the set has just written.
TEST(ReplacedOutputs, AStagedSetKeepsTheFileItsLinkNames) {
  krvtest::TempDir tmp;
  const krvtest::ScopedEnv data("XDG_DATA_HOME", (tmp / "data").string());
  fs::create_directories(tmp / "out");
  WriteFile(tmp / "out" / "GTK_5_0.xml", "old");
  WriteFile(tmp / "out" / "GTK_2_0.xml", "earlier set");
  fs::create_symlink("GTK_5_0.xml", tmp / "out" / "GTK_1_0.xml");
  const FileSetNames own{(tmp / "out").string() + "/", {}, {{"GTK_", "_0.xml"}}};
  ASSERT_EQ(WriteOutput(Writer::Staged, (tmp / "out" / "GTK_1_0.xml").string(), &own), 0);
  EXPECT_EQ(ListFiles(tmp / "out"), (std::vector<std::string>{"GTK_1_0.xml", "GTK_5_0.xml"}));
  EXPECT_TRUE(fs::is_symlink(tmp / "out" / "GTK_1_0.xml"));
  EXPECT_EQ(ReadFile(tmp / "out" / "GTK_5_0.xml"), "new\r\n");
}

}  // namespace
