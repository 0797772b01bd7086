// Outputs are written whole, for every format: a full disk, a read-only folder or a conversion
// killed half-way never leaves a partial file under an output's name, and the output of an
// earlier conversion of the same track stays byte for byte. As root the faults are real (a small
// tmpfs, a read-only remount, in a mount namespace of this process only); otherwise a file-size
// limit stands in for the full disk and folder permissions for the read-only mount.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "convert/ConvertTypes.h"
#include "convert/Dispatcher.h"
#include "convert/FormatsFixture.h"
#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Snapshot = krvtest::FolderContents;

constexpr int kAllFormats[] = {FMT_GOOGLE_MAPS, FMT_GOOGLE_EARTH, FMT_VIRTUAL_EARTH, FMT_TK2, FMT_OZI_PLT, FMT_PAPAGO,
                               FMT_GPX,         FMT_NMEA,         FMT_CSV,           FMT_UTM, FMT_TWD67};

// One section of n points a second apart; the first points of a longer track give the same
// output names, so a short conversion leaves the "previous output" of a long one.
std::vector<TesRecord> Track(int n) {
  std::vector<TesRecord> records;
  records.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int s = 10 * 3600 + i;
    records.push_back(krvtest::Rec(2013, 3, 25 + s / 86400, s / 3600 % 24, s / 60 % 60, s % 60, 25.0 + i * 1e-5,
                                   121.5 + (i % 977) * 1e-5, i % 300, i == 0 ? TES_FLAG_NEW_TRACK : 0));
  }
  return records;
}

// Real mounts only inside a mount namespace of this process, so nothing shows outside it.
bool PrivateMounts() {
  static const bool ok =
      geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

class WholeOutputs : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::create_directories(tmp / "log");
    fs::create_directories(Out());
    fs::create_directories(tmp / "ref");
  }
  void TearDown() override {
    if (m_mounted) umount2(Out().c_str(), MNT_DETACH);
    chmod(Out().c_str(), 0755);
    CoreTest::TearDown();
  }
  fs::path Out() const { return tmp / "out"; }
  // A small file system in place of the output folder; false when this process cannot mount.
  bool MountSmallDisk(size_t bytes) {
    if (!PrivateMounts()) return false;
    m_mounted = mount("tmpfs", Out().c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
    return m_mounted;
  }
  void SetReadOnly(bool readOnly) {
    if (m_mounted)
      ASSERT_EQ(mount("tmpfs", Out().c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr), 0);
    else
      ASSERT_EQ(chmod(Out().c_str(), readOnly ? 0555 : 0755), 0);
  }
  std::string Log(const std::string& name, int points) {
    const fs::path path = tmp / "log" / name;
    if (!fs::exists(path)) krvtest::WriteLog(path, Track(points));
    return path.string();
  }
  ConvertResult Convert(int type, const std::string& log, const fs::path& folder) {
    g_strOutputDir = folder.string() + "/";
    g_nLogPoints = static_cast<int>(fs::file_size(log) / 16);
    return krvtest::ConvertNow(type, log, 0);
  }
  // Every file of the folder is an earlier output unchanged or a finished new one; none is a
  // temporary file, and no earlier output is gone.
  void ExpectOnlyWholeFiles(const Snapshot& before, const Snapshot& finished, int type) {
    const Snapshot now = krvtest::ReadFolder(Out());
    for (const auto& [name, bytes] : now) {
      EXPECT_FALSE(IsOwnTempName(name)) << type << " left " << name;
      const auto old = before.find(name);
      const auto whole = finished.find(name);
      const bool ok =
          (old != before.end() && old->second == bytes) || (whole != finished.end() && whole->second == bytes);
      EXPECT_TRUE(ok) << type << ": " << name << " is partial (" << bytes.size() << " bytes)";
    }
    for (const auto& [name, bytes] : before) EXPECT_EQ(now.count(name), 1u) << type << ": " << name << " went";
  }
  bool m_mounted = false;
};

TEST_F(WholeOutputs, AFullDiskLeavesTheEarlierOutputsAsTheyWere) {
  const bool real = MountSmallDisk(128 << 10);
  const std::string small = Log("small.TES", 20), large = Log("large.TES", 20000);
  for (int type : kAllFormats) {
    fs::remove_all(tmp / "ref");
    fs::create_directories(tmp / "ref");
    ASSERT_EQ(Convert(type, large, tmp / "ref"), CONV_OK) << type;
    const Snapshot finished = krvtest::ReadFolder(tmp / "ref");
    for (const std::string& name : krvtest::ListFiles(Out())) fs::remove(Out() / name);
    ASSERT_EQ(Convert(type, small, Out()), CONV_OK) << type;
    const Snapshot before = krvtest::ReadFolder(Out());
    ASSERT_FALSE(before.empty()) << type;
    ConvertResult result;
    if (real) {
      result = Convert(type, large, Out());
    } else {
      krvtest::FileSizeLimit limit(64 << 10);
      result = Convert(type, large, Out());
    }
    EXPECT_NE(result, CONV_OK) << type;
    ExpectOnlyWholeFiles(before, finished, type);
  }
}

TEST_F(WholeOutputs, AReadOnlyFolderFailsTheConversionAndChangesNothing) {
  if (geteuid() == 0 && !MountSmallDisk(4 << 20)) GTEST_SKIP() << "root without mounts: permissions do not apply";
  const std::string small = Log("small.TES", 20), large = Log("large.TES", 2000);
  for (int type : kAllFormats) {
    SetReadOnly(false);
    for (const std::string& name : krvtest::ListFiles(Out())) fs::remove(Out() / name);
    ASSERT_EQ(Convert(type, small, Out()), CONV_OK) << type;
    const Snapshot before = krvtest::ReadFolder(Out());
    SetReadOnly(true);
    EXPECT_EQ(Convert(type, large, Out()), CONV_ERR_OPEN_TARGET) << type;
    EXPECT_EQ(krvtest::ReadFolder(Out()), before) << type;
  }
  SetReadOnly(false);
}

// Two sections, the second starting at the same time whatever the length, so a short and a long
// track give the same output names, one file a section where a format writes one.
std::vector<TesRecord> TwoSections(int n) {
  std::vector<TesRecord> records = Track(n);
  for (int i = 0; i < n; ++i) {
    const int s = 14 * 3600 + i;
    records.push_back(krvtest::Rec(2013, 3, 25, s / 3600, s / 60 % 60, s % 60, 22.6 + i * 1e-5,
                                   120.3 + (i % 977) * 1e-5, i % 300, i == 0 ? TES_FLAG_NEW_TRACK : 0));
  }
  return records;
}

// An earlier output that its user made read-only is never replaced, as a device file is not:
// the conversion fails with the open-failure result, the file keeps its bytes and no temporary
// file is left. A map page's package is one set, so none of its files changes then. Each file
// of each format's earlier output is locked in turn; with none locked the same user replaces
// them all.
TEST_F(WholeOutputs, AnEarlierOutputItsUserMayNotWriteIsNeverReplaced) {
  for (const char* name : {"small.TES", "large.TES"})
    krvtest::WriteLog(tmp / "log" / name, TwoSections(name[0] == 's' ? 10 : 1000));
  const std::string small = (tmp / "log" / "small.TES").string(), large = (tmp / "log" / "large.TES").string();
  for (const fs::path& dir : {tmp.path(), tmp / "log", Out()}) ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(Out().c_str(), 65534, 65534), 0);
  }
  const auto earlierOutput = [&](int type) {
    for (const std::string& name : krvtest::ListFiles(Out())) fs::remove(Out() / name);
    EXPECT_EQ(Convert(type, small, Out()), CONV_OK) << type;
    for (const std::string& name : krvtest::ListFiles(Out())) {
      const fs::path file = Out() / name;
      EXPECT_EQ(chmod(file.c_str(), 0644), 0);
      if (root) {
        EXPECT_EQ(chown(file.c_str(), 65534, 65534), 0);
      }
    }
    return krvtest::ReadFolder(Out());
  };
  const auto convertAsUser = [&](int type) {
    g_strOutputDir = Out().string() + "/";
    g_nLogPoints = static_cast<int>(fs::file_size(large) / 16);
    return krvtest::RunAsOtherUser([&] { return static_cast<int>(krvtest::ConvertNow(type, large, 0)); });
  };
  for (int type : kAllFormats) {
    const Snapshot unlocked = earlierOutput(type);
    ASSERT_GE(unlocked.size(), 1u) << type;
    ASSERT_EQ(convertAsUser(type), CONV_OK) << type;
    for (const auto& [name, bytes] : krvtest::ReadFolder(Out()))
      EXPECT_NE(bytes, unlocked.at(name)) << type << ": " << name << " was not replaced";

    const bool oneSet = type == FMT_GOOGLE_MAPS || type == FMT_VIRTUAL_EARTH;
    for (const auto& [locked, lockedBytes] : unlocked) {
      SCOPED_TRACE(std::to_string(type) + " with " + locked + " read-only");
      const Snapshot before = earlierOutput(type);
      ASSERT_EQ(chmod((Out() / locked).c_str(), 0444), 0);
      EXPECT_EQ(convertAsUser(type), CONV_ERR_OPEN_TARGET);
      const Snapshot after = krvtest::ReadFolder(Out());
      for (const auto& [name, bytes] : after) EXPECT_FALSE(IsOwnTempName(name)) << name << " was left";
      EXPECT_EQ(after.count(locked) ? after.at(locked) : std::string("(gone)"), before.at(locked));
      if (oneSet) {
        for (const auto& [name, bytes] : before)
          EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name << " of the set changed";
        EXPECT_EQ(after.size(), before.size());
      }
    }
  }
}

// The next conversion of a track replaces each earlier output with one that keeps its owner,
// group, mode and tags, in every format (single files, archives, map page sets); an output that
// is a link to a file elsewhere stays a link, and the file it names takes the new bytes.
TEST_F(WholeOutputs, AReplacedOutputKeepsItsOwnerModeAndTagsAndALinkStays) {
  const bool root = geteuid() == 0;
  if (!krvtest::HaveUserXattrs(Out())) GTEST_SKIP() << "no user xattrs on this file system";
  const std::string small = Log("small.TES", 10), large = Log("large.TES", 1000);
  fs::create_directories(tmp / "keep");
  for (int type : kAllFormats) {
    SCOPED_TRACE(type);
    for (const std::string& name : krvtest::ListFiles(Out())) fs::remove(Out() / name);
    for (const std::string& name : krvtest::ListFiles(tmp / "keep")) fs::remove(tmp / "keep" / name);
    ASSERT_EQ(Convert(type, small, Out()), CONV_OK);
    const Snapshot earlier = krvtest::ReadFolder(Out());
    ASSERT_GE(earlier.size(), 1u);
    // The first output (by name) lives elsewhere, its name in the folder a link to it.
    const std::string linked = earlier.begin()->first;
    fs::rename(Out() / linked, tmp / "keep" / linked);
    fs::create_symlink("../keep/" + linked, Out() / linked);
    for (const auto& [name, bytes] : earlier) {
      const fs::path file = Out() / name;
      ASSERT_EQ(chmod(file.c_str(), 0640), 0);
      if (root) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65531), 0);
      }
      ASSERT_TRUE(krvtest::SetXattr(file, "user.xdg.tags", "ride," + name));
    }
    ASSERT_EQ(Convert(type, large, Out()), CONV_OK);
    EXPECT_TRUE(fs::is_symlink(Out() / linked));
    EXPECT_EQ(krvtest::ListFiles(tmp / "keep"), std::vector<std::string>{linked});
    for (const auto& [name, bytes] : earlier) {
      SCOPED_TRACE(name);
      const fs::path file = Out() / name;
      EXPECT_NE(krvtest::ReadFile(file), bytes);
      struct stat st {};
      ASSERT_EQ(stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65531u);
      }
      EXPECT_EQ(krvtest::Xattrs(file)["user.xdg.tags"], "ride," + name);
    }
  }
}

// The conversion runs in a child process that is killed while an output is being written; what
// it leaves is the earlier outputs, as they were, and its temporary files, which the next start-up
// removes. A map page's package (data files, twins, push file, page, archive) is one set: a kill
// before it takes its names, in a later track's data file or in the archive, leaves no new file of
// it under its name.
struct KillCase {
  int type;
  const char* during;  // a temporary file of a target whose name matches this
  uintmax_t atLeast;   // holds at least this many bytes
};

void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.type << " during " << c.during;
}

TEST_F(WholeOutputs, AKilledConversionLeavesOnlyTheEarlierOutputs) {
  const std::string small = Log("small.TES", 20), large = Log("huge.TES", 400000);
  // A temporary name holds its target's name and a "." (so does the temporary file that a staged
  // file's writer makes beside it). The small track has one data file: a temporary file of a later
  // track's means the re-make has written its first data file.
  constexpr uintmax_t kMiB = 1u << 20;
  const KillCase cases[] = {
      {FMT_NMEA, R"(\.nmea\.)", kMiB},         {FMT_GOOGLE_EARTH, R"(\.kmz\.)", kMiB},
      {FMT_GPX, R"(\.gpx\.)", kMiB},           {FMT_GOOGLE_MAPS, R"(GTK_\d+_[1-9]\d*\.xml\.)", 0},
      {FMT_GOOGLE_MAPS, R"(\.zip\.)", kMiB},   {FMT_VIRTUAL_EARTH, R"(VTK_\d+_[1-9]\d*\.xml\.)", 0},
      {FMT_VIRTUAL_EARTH, R"(\.zip\.)", kMiB},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    for (const std::string& name : krvtest::ListFiles(Out())) fs::remove(Out() / name);
    ASSERT_EQ(Convert(c.type, small, Out()), CONV_OK);
    const Snapshot before = krvtest::ReadFolder(Out());
    const bool killed = krvtest::KillWhileStaged(Out(), c.during, c.atLeast, [&] { Convert(c.type, large, Out()); });
    EXPECT_TRUE(killed) << "the conversion ended before it could be killed";
    int leftovers = 0;
    for (const std::string& name : krvtest::ListFiles(Out())) leftovers += IsOwnTempName(name) ? 1 : 0;
    EXPECT_GE(leftovers, 1);
    EXPECT_EQ(RemoveStaleTempFiles(Out().string()), leftovers);
    const Snapshot after = krvtest::ReadFolder(Out());
    for (const auto& [name, bytes] : after) {
      const auto old = before.find(name);
      EXPECT_TRUE(old != before.end()) << name << " is new (" << bytes.size() << " bytes)";
      if (old != before.end()) {
        EXPECT_TRUE(old->second == bytes) << name << " changed (" << bytes.size() << " bytes)";
      }
    }
    for (const auto& [name, bytes] : before) EXPECT_EQ(after.count(name), 1u) << name << " went";
  }
}

}  // namespace
