// The device's own folders (SYS, MFT, a LOG day folder) as links in the device folder. One of
// another user's is neither read nor written through, nor is a LOG file removed through it, even
// by root; the device is then as it was, and so is the folder the link names. A link of the
// user's own or root's (a device reached through a folder of links) works as a plain folder does,
// byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "demo/DemoParams.h"
#include "device/LogStore.h"
#include "device/ParamFiles.h"
#include "devicecontent/MftFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::Rec;

constexpr uid_t kUser = 65534;  // RunAsOtherUser's user
constexpr uid_t kThirdUser = 1000;

enum class DeviceFolder { Sys, Mft, Day };

const char* NameOf(DeviceFolder folder) {
  switch (folder) {
    case DeviceFolder::Sys:
      return "SYS";
    case DeviceFolder::Mft:
      return "MFT";
    case DeviceFolder::Day:
      return "20130325";
  }
  return "";
}

void OwnTree(const fs::path& root) {
  ASSERT_EQ(lchown(root.c_str(), kUser, kUser), 0);
  for (const auto& e : fs::recursive_directory_iterator(root)) ASSERT_EQ(lchown(e.path().c_str(), kUser, kUser), 0);
}

class PlantedDeviceLinksTest : public krvtest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    g_strCodePage = "CP1252";
    fs::create_directories(tmp / "pc");
    krvtest::WriteLog(tmp / "pc" / "track.TES", {Rec(2013, 3, 25, 10, 20, 30, 25.033, 121.5654, 20),
                                                 Rec(2013, 3, 25, 10, 20, 35, 25.0331, 121.5655)});
    MftTrackHeader h;
    h.name = EncodeMftName("From PC");
    krvtest::WriteFile(tmp / "pc" / "in.MFT", BuildMftTrackFile(h, {{239000000, 1209000000, 5}}));
    OwnTree(tmp / "pc");
  }
  // A device in `start` whose folder `folder` is a plain folder there; its files as the device left
  // them (parameter files, a LOG file of the day).
  static void MakeDevice(const fs::path& start) {
    fs::create_directories(start / "KRV505" / "SYS");
    fs::create_directories(start / "KRV505" / "MFT");
    fs::create_directories(start / "KRV505" / "20130325");
    ASSERT_EQ(WriteDemoParameterFiles((start / "KRV505" / "SYS").string()), "");
    krvtest::WriteLog(start / "KRV505" / "20130325" / "08_00_00.TES", {Rec(2013, 3, 25, 8, 0, 0, 25.0, 121.0)});
    OwnTree(start);
  }
  // In a child as the user: the parameter image written and read back, a favourite track
  // installed, a LOG file imported and another removed, each result a digit.
  int Use(const fs::path& start, DeviceFolder folder, bool asRoot) {
    g_szStartDir = start.string();
    const std::string pc = (tmp / "pc").string();
    const auto work = [&] {
      krvtest::EndChildIfItHangs();
      switch (folder) {
        case DeviceFolder::Sys:
          return static_cast<int>(WriteParamImage(PARAM_SYS)) * 10 + static_cast<int>(ReadParamImage(PARAM_SYS));
        case DeviceFolder::Mft: {
          MftStore store;
          store.SetNotLoaded();
          return static_cast<int>(store.InstallMftFile([&] { return pc + "/in.MFT"; }).result);
        }
        case DeviceFolder::Day: {
          const LogImport imp = PrepareLogImport(pc + "/track.TES", kLogImportFilterTes);
          const int imported = imp.result == LOGIMP_OK ? static_cast<int>(CommitLogImport(imp)) : 99;
          return imported * 10 + (DeleteLogRow("20130325/08_00_00.TES") ? 1 : 0);
        }
      }
      return 98;
    };
    return asRoot ? krvtest::RunAsUser(0, 0, {}, work) : krvtest::RunAsOtherUser(work);
  }
};

TEST_F(PlantedDeviceLinksTest, ADeviceFolderThatIsAnotherUsersLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const struct {
    const char* what;
    uid_t owner;
    bool asRoot;
    bool followed;
  } kCases[] = {
      {"another user's link", kThirdUser, false, false},
      {"another user's link, root using the device", kThirdUser, true, false},
      {"the user's own link", kUser, false, true},
      {"root's link", 0, false, true},
  };
  const struct {
    DeviceFolder folder;
    int refused, used;  // the child's results
  } kFolders[] = {
      {DeviceFolder::Sys, PARAM_ERR_UNUSABLE * 10 + PARAM_ERR_UNUSABLE, PARAM_OK * 10 + PARAM_OK},
      {DeviceFolder::Mft, static_cast<int>(MftInstallResult::Unusable), static_cast<int>(MftInstallResult::Ok)},
      {DeviceFolder::Day, LOGIMP_ERR_TES_FOLDER * 10 + 0, LOGIMP_OK * 10 + 1},
  };
  for (const auto& f : kFolders) {
    // What the same steps make of a device with plain folders.
    const fs::path plain = tmp / ("plain-" + std::string(NameOf(f.folder)));
    MakeDevice(plain);
    g_szStartDir = plain.string();
    ASSERT_EQ(ReadParamImage(PARAM_SYS), PARAM_OK);
    ASSERT_EQ(Use(plain, f.folder, false), f.used);
    const fs::path plainFolder = plain / "KRV505" / NameOf(f.folder);
    const std::vector<std::string> plainFiles = ListFiles(plainFolder);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(NameOf(f.folder)) + ": " + c.what);
      const fs::path start = tmp / "start";
      const fs::path elsewhere = tmp / "elsewhere";
      fs::remove_all(start);
      fs::remove_all(elsewhere);
      MakeDevice(start);
      // The image is read before the folder becomes a link, as a write follows a read.
      g_szStartDir = start.string();
      ASSERT_EQ(ReadParamImage(PARAM_SYS), PARAM_OK);
      // The folder moved elsewhere, and a link to it in its place.
      const fs::path at = start / "KRV505" / NameOf(f.folder);
      const fs::path moved = elsewhere / NameOf(f.folder);
      fs::create_directories(elsewhere);
      OwnTree(elsewhere);
      fs::rename(at, moved);
      ASSERT_EQ(symlink(moved.c_str(), at.c_str()), 0);
      ASSERT_EQ(lchown(at.c_str(), c.owner, c.owner), 0);
      std::vector<std::pair<std::string, std::string>> before;
      for (const std::string& name : ListFiles(moved)) before.emplace_back(name, ReadFile(moved / name));
      EXPECT_EQ(Use(start, f.folder, c.asRoot), c.followed ? f.used : f.refused);
      struct stat st {};
      ASSERT_EQ(lstat(at.c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(ListFiles(start / "KRV505"), (std::vector<std::string>{"20130325", "MFT", "SYS"}));
      if (!c.followed) {
        std::vector<std::pair<std::string, std::string>> after;
        for (const std::string& name : ListFiles(moved)) after.emplace_back(name, ReadFile(moved / name));
        EXPECT_EQ(after, before);
        continue;
      }
      EXPECT_EQ(ListFiles(moved), plainFiles);
      for (const std::string& name : plainFiles)
        EXPECT_EQ(ReadFile(moved / name), ReadFile(plainFolder / name)) << name;
    }
  }
}

}  // namespace
