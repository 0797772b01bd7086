// Favourite-track steps change several device files (track files, HEADER.MFT, SYSTEM.BIN): a
// file one of them may not change stops the step before anything changes, and a failure or a
// kill half way leaves no slot or reference naming a missing track.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "common/Settings.h"
#include "common/UiText.h"
#include "devicecontent/MftFiles.h"
#include "platform/AtomicFile.h"
#include "platform/WriteSteps.h"
#include "support/TestSupport.h"
#include "support/UnusableFiles.h"

namespace {

namespace fs = std::filesystem;
using krvtest::FolderContents;
using krvtest::ReadFile;
using krvtest::ReadFolder;
using krvtest::WriteFile;

std::string TrackName(long n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08ld.MFT", n);
  return buf;
}

std::string Track(const char* name) {
  MftTrackHeader h;
  h.name = EncodeMftName(name);
  const std::vector<MftPoint> pts{{239000000, 1209000000, 5}, {239000100, 1209000100, 6}};
  return BuildMftTrackFile(h, pts);
}

enum class Step { DeleteMiddle, DeleteAll, Install };
const char* StepName(Step s) {
  return s == Step::DeleteMiddle ? "Delete slot 1" : s == Step::DeleteAll ? "Delete all" : "Install";
}

// Three tracks 0, 1, 2 in slots 0..2 (next number 3) and SYSTEM.BIN referring to slots 2 (A) and
// 1 (B), so every delete moves or releases a reference.
class MftStepTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_szStartDir = tmp.str();
    g_strCodePage = "CP1252";
    mft = tmp / "KRV505" / "MFT";
    sys = tmp / "KRV505" / "SYS";
    fs::remove_all(tmp / "KRV505");  // a case before this one may have left its device
    fs::create_directories(mft);
    fs::create_directories(sys);
    MftIndex idx;
    idx.trackCount = idx.nextSlot = 3;
    idx.nextNumber = 3;
    for (int k = 0; k < 3; ++k) {
      idx.SetSlot(k, k);
      WriteFile(mft / TrackName(k), Track(("Track " + std::to_string(k)).c_str()));
    }
    const auto b = idx.Serialize();
    WriteFile(mft / "HEADER.MFT", std::string(b.begin(), b.end()));
    std::string bin(kSystemBinSize, '\0');
    for (size_t i = 1; i < bin.size(); ++i) bin[i] = static_cast<char>(0x33 ^ (i * 7));
    bin[37] = static_cast<char>(0x20);
    bin[84] = 2;
    bin[85] = 1;
    bin[86] = 1;
    WriteFile(sys / "SYSTEM.BIN", bin);
    WriteFile(tmp / "in.MFT", Track("New one"));
    store.SetNotLoaded();
    ASSERT_TRUE(store.LoadIndex());
    store.ReadSystemBin();
  }
  // Both device folders, "MFT/..." and "SYS/...".
  FolderContents Device() const {
    FolderContents all;
    for (const auto& [name, bytes] : ReadFolder(mft)) all["MFT/" + name] = bytes;
    for (const auto& [name, bytes] : ReadFolder(sys)) all["SYS/" + name] = bytes;
    return all;
  }
  // What makes the device inconsistent: a slot naming a missing track, a reference to a slot the
  // index does not use and, unless allowed (a kill before the index names it), an unlisted track.
  std::string Faults(bool unlistedAllowed = false) const {
    MftIndex idx;
    if (!idx.Parse(ReadFile(mft / "HEADER.MFT"))) return "no index\n";
    std::string faults;
    std::set<std::string> listed;
    for (size_t k = 0; k < idx.trackCount && k < kMftSlotCount; ++k) {
      const long n = idx.SlotNumber(k);
      listed.insert(TrackName(n));
      if (n < 0 || !fs::exists(mft / TrackName(n))) faults += "slot " + std::to_string(k) + " names a missing track\n";
    }
    const std::string bin = ReadFile(sys / "SYSTEM.BIN");
    for (size_t at : {84, 86}) {
      const auto ref = static_cast<uint8_t>(bin[at]);
      if (ref != 255 && ref >= idx.trackCount) faults += "SYSTEM.BIN names free slot " + std::to_string(ref) + "\n";
    }
    for (const auto& e : fs::directory_iterator(mft)) {
      const std::string name = e.path().filename().string();
      // A kill's temporary files go with the window's start-up sweep.
      if (name == "HEADER.MFT" || IsOwnTempName(name) || listed.count(name) || unlistedAllowed) continue;
      faults += name + " is listed nowhere\n";
    }
    return faults;
  }
  // Runs the step; "done", "refused <file>" or what failed.
  std::string Run(Step step) {
    if (step == Step::Install) {
      const MftInstallOutcome out = store.InstallMftFile([this] { return (tmp / "in.MFT").string(); });
      if (out.result == MftInstallResult::Refused) return "refused " + out.refused;
      return out.result == MftInstallResult::Ok ? "done" : "failed";
    }
    const MftStore::DeleteOutcome out = step == Step::DeleteAll ? store.DeleteAllMftTracks() : store.DeleteMftTrack(1);
    if (!out.refused.empty()) return "refused " + out.refused;
    return out.Done() ? "done" : "failed";
  }
  // The images hold what the device holds.
  void ExpectImagesAsOnDevice() const {
    const auto idx = store.index.Serialize();
    const std::string onDevice = ReadFile(mft / "HEADER.MFT");
    EXPECT_EQ(std::string(idx.begin(), idx.end()).substr(6), onDevice.substr(6)) << "slots";
    EXPECT_EQ(store.index.trackCount, static_cast<uint8_t>(onDevice[0]));
    const std::string bin = ReadFile(sys / "SYSTEM.BIN");
    EXPECT_EQ(std::string(store.systemBin.bytes.begin() + 1, store.systemBin.bytes.end()), bin.substr(1));
  }

  MftStore store;
  fs::path mft, sys;
};

// As a user who may write the device but not the one file named (mode 0444, as a FAT file with
// its read-only attribute shows): the step changes nothing and names that file.
TEST_F(MftStepTest, AFileTheStepMayNotChangeStopsItBeforeAnythingChanges) {
  const struct {
    Step step;
    const char* readOnly;  // under KRV505; nullptr: none
    const char* expect;
  } kCases[] = {
      {Step::DeleteMiddle, nullptr, "done"},
      {Step::DeleteMiddle, "MFT/HEADER.MFT", "refused HEADER.MFT"},
      {Step::DeleteMiddle, "SYS/SYSTEM.BIN", "refused SYSTEM.BIN"},
      {Step::DeleteMiddle, "MFT/00000001.MFT", "refused 00000001.MFT"},
      {Step::DeleteAll, nullptr, "done"},
      {Step::DeleteAll, "MFT/HEADER.MFT", "refused HEADER.MFT"},
      {Step::DeleteAll, "SYS/SYSTEM.BIN", "refused SYSTEM.BIN"},
      {Step::DeleteAll, "MFT/00000002.MFT", "refused 00000002.MFT"},
      {Step::Install, nullptr, "done"},
      {Step::Install, "MFT/HEADER.MFT", "refused HEADER.MFT"},
      // A stray file of the number the install takes.
      {Step::Install, "MFT/00000003.MFT", "refused 00000003.MFT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(StepName(c.step)) + ", read-only " + (c.readOnly ? c.readOnly : "none"));
    SetUp();
    if (c.readOnly && std::string(c.readOnly) == "MFT/00000003.MFT") WriteFile(mft / TrackName(3), Track("Stray"));
    for (const fs::path& p : {tmp.path(), tmp / "KRV505", mft, sys}) chmod(p.c_str(), 0777);
    // The device's files are its user's own, as on a FAT mount.
    for (const fs::path& dir : {mft, sys})
      for (const auto& e : fs::directory_iterator(dir)) {
        chmod(e.path().c_str(), 0666);
        ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
      }
    chmod((tmp / "in.MFT").c_str(), 0644);
    if (c.readOnly) chmod((tmp / "KRV505" / c.readOnly).c_str(), 0444);
    const FolderContents before = Device();
    const int code = krvtest::RunAsOtherUser([&] {
      const std::string r = Run(c.step);
      // The child's images must match what it left on the device.
      const auto idx = store.index.Serialize();
      const bool imagesKept = c.expect == std::string("done") ||
                              std::string(idx.begin() + 6, idx.end()) == ReadFile(mft / "HEADER.MFT").substr(6);
      return (r == c.expect ? 0 : 1) | (imagesKept ? 0 : 2);
    });
    EXPECT_EQ(code, 0) << "1: not " << c.expect << ", 2: the images changed";
    const bool stray = c.readOnly && std::string(c.readOnly) == "MFT/00000003.MFT";
    EXPECT_EQ(Faults(stray), "");
    if (std::string(c.expect) != "done") {
      EXPECT_EQ(Device(), before);
    } else {
      EXPECT_NE(Device(), before);
    }
  }
}

// Root may write a read-only file but not an immutable or append-only one: such a track or index
// stops the step as well.
TEST_F(MftStepTest, AnImmutableOrAppendOnlyFileStopsTheStepForRootToo) {
  const struct {
    Step step;
    const char* file;
    const char* flag;
    const char* expect;
  } kCases[] = {
      {Step::DeleteMiddle, "MFT/00000001.MFT", "i", "refused 00000001.MFT"},
      {Step::DeleteMiddle, "MFT/00000001.MFT", "a", "refused 00000001.MFT"},
      {Step::DeleteMiddle, "MFT/HEADER.MFT", "a", "refused HEADER.MFT"},
      {Step::DeleteAll, "MFT/00000000.MFT", "i", "refused 00000000.MFT"},
      {Step::DeleteAll, "SYS/SYSTEM.BIN", "a", "refused SYSTEM.BIN"},
      {Step::Install, "MFT/HEADER.MFT", "i", "refused HEADER.MFT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(StepName(c.step)) + ", +" + c.flag + " " + c.file);
    SetUp();
    const std::string path = (tmp / "KRV505" / c.file).string();
    if (!krvtest::HaveTool("chattr") || krvtest::RunTool({"chattr", std::string("+") + c.flag, path}).exitCode != 0) {
      GTEST_SKIP() << "chattr does not work on this file system";
    }
    const FolderContents before = Device();
    const std::string outcome = Run(c.step);
    krvtest::RunTool({"chattr", std::string("-") + c.flag, path});
    EXPECT_EQ(outcome, c.expect);
    EXPECT_EQ(Device(), before);
    ExpectImagesAsOnDevice();
  }
}

// A write that fails half way (an unplugged device): the nth rename of the step fails. What was
// written before is put back where it can be, and whatever is left is consistent.
TEST_F(MftStepTest, AWriteFailingHalfWayLeavesTheDeviceConsistent) {
  const struct {
    Step step;
    std::set<int> failing;  // renames of the step that fail, from 1
    bool unchanged;         // every device file as before
  } kCases[] = {
      {Step::DeleteMiddle, {1}, true},      // SYSTEM.BIN
      {Step::DeleteMiddle, {2}, true},      // the index: SYSTEM.BIN put back
      {Step::DeleteMiddle, {2, 3}, false},  // and putting it back fails too
      {Step::DeleteAll, {1}, true},        {Step::DeleteAll, {2}, true},
      {Step::DeleteAll, {2, 3}, false},    {Step::Install, {1}, true},  // the track file
      {Step::Install, {2}, true},                                       // the index: the new track goes again
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(StepName(c.step)) + ", failing rename " + std::to_string(*c.failing.begin()) +
                 (c.failing.size() > 1 ? " and on" : ""));
    SetUp();
    const FolderContents before = Device();
    int renames = 0;
    SetWriteStepHookForTest([&](const WriteStepNote& note) {
      if (note.step == WriteStep::Renaming && c.failing.count(++renames)) ::unlink(note.temp.c_str());
    });
    const std::string outcome = Run(c.step);
    SetWriteStepHookForTest(nullptr);
    EXPECT_EQ(outcome, "failed");
    EXPECT_EQ(Faults(), "");
    if (c.unchanged) {
      EXPECT_EQ(Device(), before);
    }
    if (c.step != Step::Install) ExpectImagesAsOnDevice();
  }
}

// A kill at any rename of a step: no slot or reference ever names a missing track (a new track
// the index does not name yet may be left).
TEST_F(MftStepTest, AKillAtAnyRenameLeavesNoNameOfAMissingTrack) {
  const struct {
    Step step;
    const char* folder;
    int nth;
  } kCases[] = {
      {Step::DeleteMiddle, "SYS", 1}, {Step::DeleteMiddle, "MFT", 1}, {Step::DeleteAll, "SYS", 1},
      {Step::DeleteAll, "MFT", 1},    {Step::Install, "MFT", 1},      {Step::Install, "MFT", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(StepName(c.step)) + ", kill before rename " + std::to_string(c.nth) + " in " + c.folder);
    SetUp();
    EXPECT_TRUE(krvtest::KillBeforeRename(tmp / "KRV505" / c.folder, c.nth, [&] { Run(c.step); }));
    EXPECT_EQ(Faults(c.step == Step::Install), "");
  }
}

TEST(MftRefusedMessage, NamesTheFileInTheWordsOfTheWriteMessages) {
  EXPECT_EQ(MftRefusedMessage("HEADER.MFT"), kMftIndexOpenFailedText);
  EXPECT_EQ(MftRefusedMessage("SYSTEM.BIN"), kSystemBinOpenFailedText);
  EXPECT_EQ(MftRefusedMessage("00000007.MFT"),
            "Write 00000007.MFT failrd.(Open)\n please plug out the device and than re-try again.");
}

// Another user's link, a FIFO or a folder at a file the step reads or changes: the step stops
// before anything changes, on the device or in the file the link names, and its message names
// that file and why. Before, an index read through another user's link let the install write
// around it, and a delete went on without the SYSTEM.BIN it could not read, its references left
// naming the wrong slots.
TEST_F(MftStepTest, AFileThatCannotBeUsedStopsTheStepAndIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  enum class Command { Install, DeleteMiddle, DeleteAll, Rename };
  const struct {
    Command command;
    const char* file;  // under KRV505
    bool whileOpen;    // put there after the window read the index and SYSTEM.BIN
  } kCases[] = {
      {Command::Install, "MFT/HEADER.MFT", false},
      {Command::Install, "MFT/00000003.MFT", false},  // the number the install takes
      {Command::DeleteMiddle, "SYS/SYSTEM.BIN", false},
      {Command::DeleteMiddle, "SYS/SYSTEM.BIN", true},
      {Command::DeleteMiddle, "MFT/HEADER.MFT", true},
      {Command::DeleteMiddle, "MFT/00000001.MFT", false},
      {Command::DeleteAll, "SYS/SYSTEM.BIN", false},
      {Command::DeleteAll, "MFT/HEADER.MFT", true},
      {Command::DeleteAll, "MFT/00000002.MFT", true},
      {Command::Rename, "MFT/00000001.MFT", false},
  };
  const auto run = [this](Command command) -> UnusableFile {
    switch (command) {
      case Command::Install:
        return store.InstallMftFile([this] { return (tmp / "in.MFT").string(); }).unusable;
      case Command::DeleteMiddle:
        return store.DeleteMftTrack(1).unusable;
      case Command::DeleteAll:
        return store.DeleteAllMftTracks().unusable;
      case Command::Rename: {
        UnusableFile unusable;
        store.Rename(1, "Renamed", &unusable);
        return unusable;
      }
    }
    return {};
  };
  for (const auto& c : kCases) {
    for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.command) << " " << c.file << " as "
                                      << krvtest::UnusableName(u) << (c.whileOpen ? " while open" : ""));
      SetUp();
      LoadFavTrackTexts(kLangEn);
      const fs::path at = tmp / "KRV505" / c.file;
      // The link names a file of that user's choice, here one like the device's own.
      const fs::path chosen = tmp / "chosen" / at.filename();
      fs::remove_all(chosen.parent_path());
      fs::create_directories(chosen.parent_path());
      WriteFile(chosen, fs::exists(at) ? ReadFile(at) : Track("Chosen"));
      const std::string chosenBytes = ReadFile(chosen);
      if (!c.whileOpen) {
        ASSERT_TRUE(krvtest::PlantUnusable(at, u, chosen));
      }
      store.SetNotLoaded();
      store.LoadIndex();
      store.ReadSystemBin();
      if (c.whileOpen) {
        ASSERT_TRUE(krvtest::PlantUnusable(at, u, chosen));
      }
      const FolderContents before = Device();
      const std::string expected = krvtest::UnusableMessage(at, u);
      const int code = krvtest::RunInChildProcess([&] {
        krvtest::EndChildIfItHangs();
        const UnusableFile unusable = run(c.command);
        if (MftUnusableMessage(unusable) == expected) return 0;
        std::fprintf(stderr, "said: %s\n", MftUnusableMessage(unusable).c_str());
        return 1;
      });
      EXPECT_EQ(code, 0) << expected;
      EXPECT_EQ(Device(), before);
      EXPECT_EQ(ReadFile(chosen), chosenBytes);
      EXPECT_EQ(krvtest::ListFiles(tmp / "chosen"), std::vector<std::string>{at.filename().string()});
    }
  }
}

}  // namespace
