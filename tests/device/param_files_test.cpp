// Reading, checking, repairing and writing back SYS.BIN, LOG.BIN and GPS.BIN on a device folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "common/Settings.h"
#include "demo/DemoDevice.h"
#include "demo/DemoParams.h"
#include "device/ParamFiles.h"
#include "platform/WriteSteps.h"
#include "support/TestSupport.h"
#include "support/UnusableFiles.h"

namespace {

using krvtest::ReadFile;
using krvtest::WriteFile;
namespace fs = std::filesystem;

// Reserved ranges of the three files; the fixture fills them with a pattern the program must
// carry over unchanged.
struct Range {
  size_t from, size;
};
const Range kSysReserved[] = {{56, 1}, {62, 4}, {70, 70}};
const Range kLogReserved[] = {{28, 55}};
const Range kGpsReserved[] = {{2, 20}};

void FillPattern(std::string& bytes, const Range* ranges, size_t n) {
  for (size_t r = 0; r < n; ++r)
    for (size_t i = ranges[r].from; i < ranges[r].from + ranges[r].size; ++i)
      bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
}

ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ParamFilesTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    sysDir = tmp / "KRV505" / "SYS";
    fs::create_directories(sysDir);
    ASSERT_EQ(WriteDemoParameterFiles(sysDir.string()), "");
    sys = ReadFile(sysDir / "SYS.BIN");
    log = ReadFile(sysDir / "LOG.BIN");
    gps = ReadFile(sysDir / "GPS.BIN");
    FillPattern(sys, kSysReserved, std::size(kSysReserved));
    FillPattern(log, kLogReserved, std::size(kLogReserved));
    FillPattern(gps, kGpsReserved, std::size(kGpsReserved));
    // A valid but non-default SBAS frame: it must survive the repair of another slot.
    GpsParamsImage g;
    std::memcpy(g.data(), gps.data(), g.kSize);
    g.slotPayload(UBX_SLOT_SBAS)[0] = 1;
    ASSERT_TRUE(UbxChecksum(g, UBX_SLOT_SBAS));
    gps.assign(reinterpret_cast<const char*>(g.data()), g.kSize);
    Save();
    g_szStartDir = tmp.str();
  }
  void Save() {
    WriteFile(sysDir / "SYS.BIN", sys);
    WriteFile(sysDir / "LOG.BIN", log);
    WriteFile(sysDir / "GPS.BIN", gps);
  }
  void ReadAll() {
    for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) ASSERT_EQ(ReadParamImage(kind), PARAM_OK) << kind;
  }
  std::string File(const char* name) const { return ReadFile(sysDir / name); }
  static std::vector<int> Kinds(const ParamValidation& v) {
    std::vector<int> kinds;
    for (const ParamWrite& w : v.writes) kinds.push_back(w.kind);
    return kinds;
  }
  fs::path sysDir;
  std::string sys, log, gps;  // file bytes as the logger left them (writtenByPc 0)
};

TEST_F(ParamFilesTest, ReadThenWriteGivesTheSameBytesWithOnlyWrittenByPcSet) {
  ReadAll();
  const struct {
    int kind;
    const char* name;
    std::string* bytes;
    size_t writtenByPc;
  } files[] = {{PARAM_SYS, "SYS.BIN", &sys, 140}, {PARAM_LOG, "LOG.BIN", &log, 83}, {PARAM_GPS, "GPS.BIN", &gps, 0}};
  for (const auto& f : files) {
    ASSERT_EQ(WriteParamImage(f.kind), PARAM_OK) << f.name;
    std::string expected = *f.bytes;
    ASSERT_EQ(expected[f.writtenByPc], 0);
    expected[f.writtenByPc] = 1;
    EXPECT_EQ(File(f.name), expected) << f.name;
  }
  // Nothing but the three files is left in SYS (no temporary file).
  EXPECT_EQ(krvtest::ListFiles(sysDir), (std::vector<std::string>{"GPS.BIN", "LOG.BIN", "SYS.BIN"}));
}

TEST_F(ParamFilesTest, ValidFilesAreNeitherRepairedNorWritten) {
  const ino_t inodes[] = {Inode(sysDir / "SYS.BIN"), Inode(sysDir / "LOG.BIN"), Inode(sysDir / "GPS.BIN")};
  ReadAll();
  const ParamValidation v = ValidateParamImages();
  EXPECT_FALSE(v.pidMismatch);
  EXPECT_TRUE(v.writes.empty());
  EXPECT_EQ(v.infoLabel, "PID: 505    CID: 1");
  EXPECT_EQ(File("SYS.BIN"), sys);
  EXPECT_EQ(File("LOG.BIN"), log);
  EXPECT_EQ(File("GPS.BIN"), gps);
  EXPECT_EQ(SysParams.writtenByPc(), 0);
  EXPECT_EQ(Inode(sysDir / "SYS.BIN"), inodes[0]);
  EXPECT_EQ(Inode(sysDir / "LOG.BIN"), inodes[1]);
  EXPECT_EQ(Inode(sysDir / "GPS.BIN"), inodes[2]);
}

TEST_F(ParamFilesTest, RepairsInAllThreeFilesGiveThreeWritesInFileOrderAndKeepReservedBytes) {
  sys[143] = 9;               // language
  log[4] = 7;                 // logType
  gps[118 + 44 - 1] ^= 0x01;  // CK_B of slot 4
  Save();
  ReadAll();
  const ParamValidation v = ValidateParamImages();
  ASSERT_FALSE(v.pidMismatch);
  EXPECT_EQ(Kinds(v), (std::vector<int>{PARAM_SYS, PARAM_LOG, PARAM_GPS}));
  for (const ParamWrite& w : v.writes) EXPECT_EQ(w.result, PARAM_OK);

  std::string expSys = sys, expLog = log, expGps = gps;
  expSys[143] = 0;
  expSys[140] = 1;
  expLog[4] = 3;
  expLog[83] = 1;
  std::memcpy(&expGps[118], DefaultUbxFrame(UBX_SLOT_NAV5), 44);
  expGps[0] = 1;
  expGps[1] = kGpsPresetFactory;
  EXPECT_EQ(File("SYS.BIN"), expSys);
  EXPECT_EQ(File("LOG.BIN"), expLog);
  // The other six slots, the non-default SBAS frame among them, keep their bytes.
  EXPECT_EQ(File("GPS.BIN"), expGps);
}

TEST_F(ParamFilesTest, WrongMarkersAreRepairedAndOnlySysBinIsWritten) {
  std::memset(&sys[0], 0, 4);
  std::memset(&sys[145], 0x99, 4);
  Save();
  ReadAll();
  const ParamValidation v = ValidateParamImages();
  EXPECT_EQ(Kinds(v), (std::vector<int>{PARAM_SYS}));
  std::string expected = sys;
  std::memset(&expected[0], 0x11, 4);
  std::memset(&expected[145], 0x22, 4);
  expected[140] = 1;
  EXPECT_EQ(File("SYS.BIN"), expected);
  EXPECT_EQ(File("LOG.BIN"), log);
  EXPECT_EQ(File("GPS.BIN"), gps);
}

TEST_F(ParamFilesTest, ProductIdMismatchIsReportedAndChangesNothing) {
  sys[47] = 0x34;  // pid 0x0534
  sys[0] = 0;      // would be repaired if the check went on
  log[4] = 9;
  Save();
  ReadAll();
  const ParamValidation v = ValidateParamImages();
  EXPECT_TRUE(v.pidMismatch);
  EXPECT_TRUE(v.writes.empty());
  EXPECT_EQ(v.infoLabel, "PID: 534    CID: 1");
  EXPECT_EQ(SysParams.headMarker(), 0x11111100u);
  EXPECT_EQ(LogParams.logType(), 9);
  EXPECT_EQ(File("SYS.BIN"), sys);
  EXPECT_EQ(File("LOG.BIN"), log);
  EXPECT_EQ(File("GPS.BIN"), gps);
  EXPECT_EQ(std::string(kPidErrorMessage),
            "Verify PID failed.\nPlease plug out the device and then power on the device to confirm the PID.\n"
            "The Program will exit.");
}

TEST_F(ParamFilesTest, GpsSlotsThatFailTheFrameCheckGetTheirDefaultFrame) {
  // Each case damages one slot; only that slot changes (and the preset becomes 2).
  const struct {
    const char* what;
    unsigned slot;
    std::function<void(uint8_t*)> damage;
  } cases[] = {
      {"checksum byte", UBX_SLOT_NAV5, [](uint8_t* f) { f[43] ^= 0x40; }},
      {"length places checksum outside", UBX_SLOT_GLL, [](uint8_t* f) { f[4] = 9; }},
      {"huge length", UBX_SLOT_TP, [](uint8_t* f) { f[4] = 0xFF, f[5] = 0xFF; }},
      {"shorter frame with its own valid checksum", UBX_SLOT_NAVX5,
       [](uint8_t* f) {
         f[4] = 38;
         UbxFletcher(f, 38, &f[44], &f[45]);
       }},
      {"sync character", UBX_SLOT_VTG, [](uint8_t* f) { f[1] = 0x63; }},
      {"class 0", UBX_SLOT_ZDA, [](uint8_t* f) { f[2] = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = gps;
    c.damage(reinterpret_cast<uint8_t*>(&damaged[kUbxSlots[c.slot].offset]));
    WriteFile(sysDir / "GPS.BIN", damaged);
    ASSERT_EQ(ReadParamImage(PARAM_GPS), PARAM_OK);
    ASSERT_TRUE(RepairGpsParams(GpsParams));
    std::string expected = damaged;
    std::memcpy(&expected[kUbxSlots[c.slot].offset], DefaultUbxFrame(c.slot), kUbxSlots[c.slot].size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GpsParams.data()), GpsParams.kSize), expected);
  }
}

TEST_F(ParamFilesTest, AnyGpsRewriteGoesBackWithTheFactoryPreset) {
  gps[1] = 6;  // out of range: repaired to 2
  Save();
  ReadAll();
  EXPECT_EQ(Kinds(ValidateParamImages()), (std::vector<int>{PARAM_GPS}));
  EXPECT_EQ(File("GPS.BIN")[1], kGpsPresetFactory);

  gps[1] = 4;  // valid preset, damaged slot: the preset still becomes 2
  gps[22] = 0;
  Save();
  ReadAll();
  EXPECT_EQ(Kinds(ValidateParamImages()), (std::vector<int>{PARAM_GPS}));
  EXPECT_EQ(File("GPS.BIN")[1], kGpsPresetFactory);
}

TEST_F(ParamFilesTest, ReadFailuresGiveTheirStepAndMessage) {
  EXPECT_EQ(ReadParamImage(0), PARAM_OK);  // any other kind: nothing to do
  WriteFile(sysDir / "LOG.BIN", log.substr(0, 87));
  EXPECT_EQ(ReadParamImage(PARAM_LOG), PARAM_ERR_READ);
  fs::remove(sysDir / "GPS.BIN");
  EXPECT_FALSE(ParamFileExists(PARAM_GPS));
  EXPECT_EQ(ReadParamImage(PARAM_GPS), PARAM_ERR_OPEN);
  // A longer file is read as far as the image goes.
  WriteFile(sysDir / "SYS.BIN", sys + "extra");
  EXPECT_EQ(ReadParamImage(PARAM_SYS), PARAM_OK);

  EXPECT_EQ(ParamReadMessage(PARAM_LOG, PARAM_ERR_READ),
            "Read Parameter failrd (2:read)\n please plug out the device and than re-try again.");
  EXPECT_EQ(ParamReadMessage(PARAM_GPS, PARAM_ERR_OPEN),
            "Read Parameter failrd (3:open)\n please plug out the device and than re-try again.");
  EXPECT_EQ(ParamWriteMessage(PARAM_SYS, PARAM_ERR_WRITE),
            "Write Parameter failrd (1:write)\n please plug out the device and than re-try again.");
  EXPECT_EQ(ParamWriteMessage(PARAM_GPS, PARAM_ERR_OPEN),
            "Write Parameter failrd (3:open)\n please plug out the device and than re-try again.");
  EXPECT_EQ(ParamReadMessage(PARAM_SYS, PARAM_OK), "");
  EXPECT_EQ(ParamWriteMessage(7, PARAM_ERR_KIND), "");
}

TEST_F(ParamFilesTest, FailedWritesAreReportedAndLeaveTheFileUntouched) {
  ReadAll();
  EXPECT_EQ(WriteParamImage(4), PARAM_ERR_KIND);

  // A folder in place of the file: refused before the open, no temporary file made.
  fs::remove(sysDir / "LOG.BIN");
  fs::create_directories(sysDir / "LOG.BIN" / "x");
  EXPECT_EQ(WriteParamImage(PARAM_LOG), PARAM_ERR_UNUSABLE);
  EXPECT_EQ(krvtest::ListFiles(sysDir), (std::vector<std::string>{"GPS.BIN", "LOG.BIN", "SYS.BIN"}));

  // No SYS folder: the temporary file cannot be made, which is the open step; writtenByPc is
  // set only once a file is open.
  fs::remove_all(sysDir);
  EXPECT_EQ(WriteParamImage(PARAM_GPS), PARAM_ERR_OPEN);
  EXPECT_EQ(GpsParams.writtenByPc(), 0);
}

// As a user of the program (a child as another user, the folder writable for that user): a
// parameter file that user may not write is left as it is, at the open step.
TEST_F(ParamFilesTest, AFileItsUserMayNotWriteIsLeftAsItIs) {
  ReadAll();
  fs::permissions(sysDir, fs::perms::all);
  for (const mode_t mode : {0444, 0666}) {
    SCOPED_TRACE(mode);
    Save();
    chmod((sysDir / "SYS.BIN").c_str(), mode);
    // The user's own file, as a FAT mount gives it.
    if (geteuid() == 0) {
      ASSERT_EQ(chown((sysDir / "SYS.BIN").c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(krvtest::RunAsOtherUser([] { return static_cast<int>(WriteParamImage(PARAM_SYS)); }),
              mode == 0444 ? PARAM_ERR_OPEN : PARAM_OK);
    if (mode == 0444) {
      EXPECT_EQ(ReadFile(sysDir / "SYS.BIN"), sys);
    }
    EXPECT_EQ(krvtest::ListFiles(sysDir), (std::vector<std::string>{"GPS.BIN", "LOG.BIN", "SYS.BIN"}));
  }
}

// As a user of the program: repairs of SYS.BIN and GPS.BIN, one of them read-only. Nothing is
// rewritten then, and only the file that may not be changed is reported.
TEST_F(ParamFilesTest, ARepairOneFileRefusesWritesNoFile) {
  sys[144] = 2;
  gps[1] = 9;
  const struct {
    const char* readOnly;  // nullptr: none
    std::vector<ParamWrite> writes;
  } kCases[] = {
      {nullptr, {{PARAM_SYS, PARAM_OK}, {PARAM_GPS, PARAM_OK}}},
      {"GPS.BIN", {{PARAM_GPS, PARAM_ERR_OPEN}}},
      {"SYS.BIN", {{PARAM_SYS, PARAM_ERR_OPEN}}},
  };
  fs::permissions(sysDir, fs::perms::all);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.readOnly ? c.readOnly : "none read-only");
    Save();
    ReadAll();
    // The device's files are its user's own, as on a FAT mount.
    for (const char* name : {"SYS.BIN", "LOG.BIN", "GPS.BIN"}) {
      chmod((sysDir / name).c_str(), 0666);
      ASSERT_EQ(chown((sysDir / name).c_str(), 65534, 65534), 0);
    }
    if (c.readOnly) chmod((sysDir / c.readOnly).c_str(), 0444);
    const int code = krvtest::RunAsOtherUser([&] {
      const ParamValidation v = ValidateParamImages();
      if (v.writes.size() != c.writes.size()) return 1;
      for (size_t i = 0; i < v.writes.size(); ++i)
        if (v.writes[i].kind != c.writes[i].kind || v.writes[i].result != c.writes[i].result) return 2;
      return 0;
    });
    EXPECT_EQ(code, 0) << "1: other writes, 2: other results";
    EXPECT_EQ(File("SYS.BIN")[144] == 0, c.readOnly == nullptr);
    EXPECT_EQ(File("GPS.BIN")[1] == kGpsPresetFactory, c.readOnly == nullptr);
    EXPECT_EQ(File("LOG.BIN"), log);
  }
}

TEST_F(ParamFilesTest, AFailedRewriteDoesNotStopTheOthers) {
  sys[144] = 2;
  log[9] = 0;
  gps[1] = 9;
  Save();
  ReadAll();
  // LOG.BIN's rename fails: its temporary file is gone when the write reaches it.
  SetWriteStepHookForTest([](const WriteStepNote& note) {
    if (note.step == WriteStep::Staged && fs::path(note.target).filename() == "LOG.BIN") fs::remove(note.temp);
  });
  struct HookReset {
    ~HookReset() { SetWriteStepHookForTest(nullptr); }
  } reset;
  const ParamValidation v = ValidateParamImages();
  ASSERT_EQ(v.writes.size(), 3u);
  EXPECT_EQ(v.writes[0].result, PARAM_OK);
  EXPECT_EQ(v.writes[1].result, PARAM_ERR_WRITE);
  EXPECT_EQ(v.writes[2].result, PARAM_OK);
  EXPECT_EQ(File("SYS.BIN")[144], 0);
  EXPECT_EQ(File("GPS.BIN")[1], kGpsPresetFactory);
}

// Another user's link, a FIFO or a folder at a parameter file: its read, its write and the
// start-up repair leave it, the other files and the file a link names as they were, and the
// message names it and why. Before, a link of another user was read through and a FIFO or a
// folder said only "open".
TEST_F(ParamFilesTest, AFileThatCannotBeUsedIsNeitherReadNorWrittenAndIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  enum class Command { Read, Write, Repair };
  const fs::path chosen = tmp / "chosen.BIN";
  for (const int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) {
    for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
      for (const Command command : {Command::Read, Command::Write, Command::Repair}) {
        SCOPED_TRACE(testing::Message() << ParamFileName(kind) << " as " << krvtest::UnusableName(u) << ", command "
                                        << static_cast<int>(command));
        Save();
        ReadAll();
        // Every file needs its repair, so the step would rewrite all three.
        SysParams.setPid(kKrvProductId);
        LogParams.setHeadingDegrees(0);
        GpsParams.setGpsPreset(99);
        SysParams.setLanguage(9);
        const fs::path at = sysDir / ParamFileName(kind);
        WriteFile(chosen, "the other user's file");
        ASSERT_TRUE(krvtest::PlantUnusable(at, u, chosen));
        const krvtest::FolderContents before = krvtest::ReadFolder(sysDir);
        const std::string expected = krvtest::UnusableMessage(at, u);
        const int code = krvtest::RunInChildProcess([&] {
          krvtest::EndChildIfItHangs();
          if (command == Command::Read) {
            const ParamFileResult r = ReadParamImage(kind);
            return r == PARAM_ERR_UNUSABLE && ParamReadMessage(kind, r) == expected ? 0 : 1;
          }
          if (command == Command::Write) {
            const ParamFileResult r = WriteParamImage(kind);
            return r == PARAM_ERR_UNUSABLE && ParamWriteMessage(kind, r) == expected ? 0 : 1;
          }
          const ParamValidation v = ValidateParamImages();
          return v.writes.size() == 1 && v.writes[0].kind == kind && v.writes[0].result == PARAM_ERR_UNUSABLE &&
                         ParamWriteMessage(kind, v.writes[0].result) == expected
                     ? 0
                     : 1;
        });
        EXPECT_EQ(code, 0) << expected;
        EXPECT_EQ(krvtest::ReadFolder(sysDir), before);
        EXPECT_EQ(ReadFile(chosen), "the other user's file");
        EXPECT_EQ(krvtest::ListFiles(tmp.path(), "chosen"), std::vector<std::string>{"chosen.BIN"});
        fs::remove_all(at);
      }
    }
  }
}

// The same for a user of the program (uid 65534, whose own device files these are): a link the
// third user left at LOG.BIN is neither written through nor replaced.
TEST_F(ParamFilesTest, AnotherUsersLinkIsRefusedForAUserOfTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  ReadAll();
  fs::permissions(sysDir, fs::perms::all);
  for (const char* name : {"SYS.BIN", "GPS.BIN"}) ASSERT_EQ(chown((sysDir / name).c_str(), 65534, 65534), 0);
  const fs::path chosen = tmp / "chosen.BIN";
  WriteFile(chosen, log);
  chmod(chosen.c_str(), 0666);
  ASSERT_TRUE(krvtest::PlantUnusable(sysDir / "LOG.BIN", krvtest::Unusable::ForeignLink, chosen));
  const std::string expected = krvtest::UnusableMessage(sysDir / "LOG.BIN", krvtest::Unusable::ForeignLink);
  EXPECT_EQ(krvtest::RunAsOtherUser([&] {
              const ParamFileResult r = WriteParamImage(PARAM_LOG);
              return r == PARAM_ERR_UNUSABLE && ParamWriteMessage(PARAM_LOG, r) == expected ? 0 : 1;
            }),
            0);
  EXPECT_EQ(ReadFile(chosen), log);
  EXPECT_TRUE(fs::is_symlink(sysDir / "LOG.BIN"));
  EXPECT_EQ(krvtest::ListFiles(sysDir), (std::vector<std::string>{"GPS.BIN", "LOG.BIN", "SYS.BIN"}));
}

TEST_F(ParamFilesTest, NamesAreFoundWhateverCaseTheMountShows) {
  fs::rename(tmp / "KRV505", tmp / "krv505");
  fs::rename(tmp / "krv505" / "SYS", tmp / "krv505" / "Sys");
  fs::rename(tmp / "krv505" / "Sys" / "GPS.BIN", tmp / "krv505" / "Sys" / "gps.bin");
  const fs::path dir = tmp / "krv505" / "Sys";
  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) EXPECT_TRUE(ParamFileExists(kind)) << kind;
  EXPECT_EQ(ParamFilePath(PARAM_GPS), (dir / "gps.bin").string());
  ReadAll();
  ASSERT_EQ(WriteParamImage(PARAM_GPS), PARAM_OK);
  // The existing file is replaced; no second spelling appears.
  EXPECT_EQ(krvtest::ListFiles(dir), (std::vector<std::string>{"LOG.BIN", "SYS.BIN", "gps.bin"}));
  EXPECT_EQ(ReadFile(dir / "gps.bin")[0], 1);
}

TEST_F(ParamFilesTest, DemoDevicePassesTheCheckWithoutRepair) {
  ResetGlobals();
  krvtest::TempDir demo;
  ASSERT_EQ(WriteDemoDevice(demo.str(), DemoDeviceOptions{}), "");
  g_szStartDir = demo.str();
  ReadAll();
  const ParamValidation v = ValidateParamImages();
  EXPECT_FALSE(v.pidMismatch);
  EXPECT_TRUE(v.writes.empty());
  EXPECT_EQ(SysParams.password(), kNoPassword);
  EXPECT_EQ(SysParams.deviceNameText(), "KRV-505");
  EXPECT_EQ(GpsParams.gpsPreset(), kGpsPresetFactory);
  for (unsigned i = 0; i < kUbxSlotCount; ++i)
    EXPECT_EQ(std::memcmp(GpsParams.slot(i), DefaultUbxFrame(i), kUbxSlots[i].size), 0) << i;
}

}  // namespace
