// The favourite-track window as a user drives it, on a device where one file of a step cannot
// be changed or a write fails half way: the step says which file, the list keeps its rows and
// the device files keep their bytes.
#include <unistd.h>

#include <QListWidget>
#include <set>

#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "devicecontent/MftFiles.h"
#include "devicecontent/ui/FavTrackDlg.h"
#include "platform/WriteSteps.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

using Names = std::vector<std::string>;
using Folder = std::map<std::string, std::string>;

constexpr uint32_t kNumbers[3] = {4, 7, 2};
constexpr const char* kNames[3] = {"North ridge", "Middle lake", "South bay"};

std::string TrackFile(size_t k) {
  const std::string digits = std::to_string(kNumbers[k]);
  return std::string(8 - digits.size(), '0') + digits + ".MFT";
}

// Three tracks whose numbers are not their slots, SYSTEM.BIN referring to slots 2 (A) and 1 (B).
class FavTrackStepsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    LoadMainTexts(kLangEn);
    const fs::path out = Documents() / "KRV505";
    fs::create_directories(out);
    g_strOutputDir = g_strWorkDir = g_strListDir = out.string() + "/";
    fs::create_directories(Mft());
    fs::create_directories(DeviceDir() / "SYS");
    fs::create_directories(Pc());
    MftIndex index;
    index.trackCount = index.nextSlot = 3;
    index.nextNumber = 8;
    for (size_t k = 0; k < 3; ++k) {
      index.SetSlot(k, kNumbers[k]);
      MftTrackHeader header;
      header.name = EncodeMftName(kNames[k]);
      const std::vector<MftPoint> points{{250000000, 1215000000, 10},
                                         {250001000 + static_cast<int>(k), 1215000000, 11}};
      WriteFile(Mft() / TrackFile(k), BuildMftTrackFile(header, points));
    }
    const auto bytes = index.Serialize();
    WriteFile(Mft() / "HEADER.MFT", std::string(bytes.begin(), bytes.end()));
    std::string sys(kSystemBinSize, '\x11');
    sys[0] = 0;
    sys[37] = 0x21;
    sys[84] = 2;
    sys[85] = 1;
    sys[86] = 1;
    WriteFile(SystemBinFile(), sys);
    WriteFile(Pc() / "in.MFT", ReadFile(Mft() / TrackFile(0)));
    g_pFavTrackDlg = new DLG_QFT(nullptr);
    g_pFavTrackDlg->Create(IDD_FAV_TRACK, nullptr);
    g_pFavTrackDlg->show();
    g_bFavTrackDlgOpen = true;
    g_pFavTrackDlg->activateWindow();
  }
  void TearDown() override {
    SetWriteStepHookForTest(nullptr);
    delete g_pFavTrackDlg;
    g_pFavTrackDlg = nullptr;
    UiTest::TearDown();
  }
  fs::path Mft() const { return DeviceDir() / "MFT"; }
  fs::path Pc() const { return tmp.path() / "pc"; }
  fs::path SystemBinFile() const { return DeviceDir() / "SYS" / "SYSTEM.BIN"; }
  QListWidget* List() { return Ctl<QListWidget>(*g_pFavTrackDlg, IDC_QFT_LIST); }
  // Both device folders, file name -> bytes.
  Folder Device() const {
    Folder files;
    for (const fs::path& dir : {Mft(), DeviceDir() / "SYS"})
      for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  }
  // Right click on `row` and the popup's entry, or (no entry) the Delete key in the list.
  void Give(const std::vector<int>& clicks, int row, const char* entry) {
    ClickRows(List(), clicks);
    if (entry) {
      ChooseFromPopup(List(), row, entry);
    } else {
      TypeKey(List(), Qt::Key_Delete);
    }
  }
  void ExpectDeleteQuestion() { notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes); }
  void ExpectDeleteAllQuestion() {
    notifier.ExpectQuestion("Are you sure to delete all My Favorite Track? ", "Delete all My Favorite Track",
                            MsgAnswer::Yes);
  }
};

// An immutable file (not even root may change it) stops the step before anything changes, and
// the message names that file.
TEST_F(FavTrackStepsTest, AFileThatMayNotChangeStopsTheStepAndIsNamed) {
  const struct {
    const char* what;
    const char* file;  // in MFT, made immutable
    std::vector<int> clicks;
    int row;
    const char* entry;
    bool deleteAll;
  } kCases[] = {
      {"Delete... on the middle row, its track immutable", "00000007.MFT", {1}, 1, "Delete...", false},
      {"the Delete key on the first row, the index immutable", "HEADER.MFT", {0}, -1, nullptr, false},
      {"Delete all..., the last track immutable", "00000002.MFT", {}, 0, "Delete all...", true},
      {"Copy from...(MFT), the index immutable: no file is asked for",
       "HEADER.MFT",
       {},
       -1,
       "Copy from...(MFT)",
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string path = (Mft() / c.file).string();
    if (!krvtest::HaveTool("chattr") || krvtest::RunTool({"chattr", "+i", path}).exitCode != 0) {
      GTEST_SKIP() << "chattr +i does not work on this file system";
    }
    const Folder before = Device();
    if (std::string(c.entry ? c.entry : "") == "Delete all...") {
      ExpectDeleteAllQuestion();
    } else if (!c.entry || std::string(c.entry) == "Delete...") {
      ExpectDeleteQuestion();
    }
    notifier.Expect(MftRefusedMessage(c.file), "ERROR", MsgIcon::None);
    Give(c.clicks, c.row, c.entry);
    krvtest::RunTool({"chattr", "-i", path});
    EXPECT_EQ(Device(), before);
    EXPECT_EQ(Rows(List()), (Names{kNames[0], kNames[1], kNames[2]}));
    notifier.Verify();
    dialogs.Verify();
  }
  EXPECT_EQ(MftRefusedMessage("00000007.MFT"),
            "Write 00000007.MFT failrd.(Open)\n please plug out the device and than re-try again.");
}

// The index write fails after the step has begun (the device pulled as it is renamed): what was
// written is put back or removed again, the failure is said, and the list stays as the device is.
TEST_F(FavTrackStepsTest, AnIndexWriteFailingHalfWayIsUndone) {
  const struct {
    const char* what;
    std::vector<int> clicks;
    int row;
    const char* entry;
    int failingRename;  // the step's renames from 1; the index's
  } kCases[] = {
      {"Delete... on the middle row: SYSTEM.BIN is put back", {1}, 1, "Delete...", 2},
      {"Delete all...: SYSTEM.BIN is put back", {}, 0, "Delete all...", 2},
      {"Copy from...(MFT): the new track file goes again", {}, -1, "Copy from...(MFT)", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Folder before = Device();
    const std::string entry = c.entry;
    if (entry == "Delete...") ExpectDeleteQuestion();
    if (entry == "Delete all...") ExpectDeleteAllQuestion();
    if (entry == "Copy from...(MFT)") dialogs.AnswerOpen((Pc() / "in.MFT").string());
    notifier.Expect(kMftIndexWriteFailedText, "ERROR", MsgIcon::None);
    int renames = 0;
    SetWriteStepHookForTest([&](const WriteStepNote& note) {
      if (note.step == WriteStep::Renaming && ++renames == c.failingRename) ::unlink(note.temp.c_str());
    });
    Give(c.clicks, c.row, c.entry);
    SetWriteStepHookForTest(nullptr);
    EXPECT_EQ(Device(), before);
    EXPECT_EQ(Rows(List()), (Names{kNames[0], kNames[1], kNames[2]}));
    notifier.Verify();
    dialogs.Verify();
  }
}

}  // namespace
