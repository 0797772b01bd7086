// A map page re-made from the Transfer tab with fewer tracks and no push points: the output folder
// then holds only the new package, the superseded data files are in the desktop's trash, and
// "Copy to...(html)" copies exactly the files the new page names.
#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <regex>
#include <set>

#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "demo/DemoTracks.h"
#include "device/ParamFiles.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ListFiles;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

using Names = std::vector<std::string>;
const std::string S = "20130325102030";  // the first point's local time (+8)

// `tracks` tracks of three rows from the same first point; with `push`, each track's second row
// is a push point.
std::string Log(int tracks, bool push) {
  std::vector<TesRecord> records;
  for (int n = 0; n < tracks * 3; ++n) {
    uint16_t flags = n % 3 == 0 ? TES_FLAG_NEW_TRACK : 0;
    if (push && n % 3 == 1) flags |= TES_FLAG_PUSH;
    records.push_back(krvtest::Rec(2013, 3, 25, 2, 20, 30 + n, 25.0 + n * 1e-4, 121.5, 10, flags));
  }
  return LogFileBytes(records);
}

// The data files a page names ("nowxml=" of its cases), each with the script twin a page opened
// from disk loads, and the page itself.
Names NamedByPage(const std::string& pageName, const std::string& page) {
  std::set<std::string> names = {pageName};
  const std::regex data("nowxml=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), data); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
    names.insert((*it)[1].str() + ".js");
  }
  return Names(names.begin(), names.end());
}

class TransferRemake : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    CKrvToolDlg::SetDeviceGoneAction([] {});
  }
  void TearDown() override {
    UiTest::TearDown();
    CKrvToolDlg::SetDeviceGoneAction(nullptr);
  }
  fs::path Out() const { return Documents() / "KRV505"; }
  QListWidget* List() { return Ctl<QListWidget>(dlg, IDC_OUTPUT_LIST); }
  // A combo's entry picked by a key: Home and End in a list, Up and Down in an editable one.
  void Pick(int id, int key) {
    auto* combo = Ctl<QComboBox>(dlg, id);
    combo->setFocus();
    TypeKey(combo, key);
  }
  CKrvToolDlg dlg;
};

TEST_F(TransferRemake, CopyToHtmlAfterAShorterRemakeCopiesExactlyWhatThePageNames) {
  FixtureDevice device;
  // Two LOG files of one trip: the later holds only its first two tracks, without the pushes.
  device.files = {{"20130325/10_20_30.TES", Log(4, true)}, {"20130325/11_00_00.TES", Log(2, false)}};
  MakeDevice(StartDir(), device);
  std::string sys = ReadFile(DeviceDir() / "SYS" / "SYS.BIN");
  sys[141] = static_cast<char>(800 & 0xff);  // zone +8
  sys[142] = static_cast<char>(800 >> 8);
  WriteFile(DeviceDir() / "SYS" / "SYS.BIN", sys);
  g_szStartDir = StartDir().string();
  g_hMainWnd = &dlg;
  g_pCtl = &dlg.Controls();
  g_listLog = dlg.Ctl<QListWidget>(IDC_LOG_LIST);
  g_listOutput = List();
  g_bLoggedIn = true;
  ASSERT_TRUE(dlg.ReadParamFile(PARAM_SYS));
  ASSERT_TRUE(dlg.AccessDevice());
  dlg.show();
  dlg.activateWindow();
  QTabBar* tabs = dlg.Tabs()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
  ASSERT_EQ(dlg.Tabs()->currentIndex(), 1);
  Pick(IDC_TARGET_FORMAT, Qt::Key_End);
  Pick(IDC_TARGET_FORMAT, Qt::Key_Home);  // "Google Maps"

  const std::string page = "GM_" + S + ".html";
  Pick(IDC_LOG_COMBO, Qt::Key_Up);  // from the newest to the first
  ClickButton(Ctl<QAbstractButton>(dlg, IDC_TRANSFER));
  ASSERT_EQ(ListFiles(Out(), "G").size(), 12u) << "four tracks, the push file, their twins, page and archive";
  Pick(IDC_LOG_COMBO, Qt::Key_Down);
  ClickButton(Ctl<QAbstractButton>(dlg, IDC_TRANSFER));
  ASSERT_EQ(Rows(List()), Names{page});

  const Names package = {page,
                         "GM_" + S + ".zip",
                         "GTK_" + S + "_0.xml",
                         "GTK_" + S + "_0.xml.js",
                         "GTK_" + S + "_1.xml",
                         "GTK_" + S + "_1.xml.js"};
  EXPECT_EQ(ListFiles(Out(), "G"), package);
  EXPECT_EQ(ListFiles(Trash() / "files"),
            (Names{"GPH_" + S + ".xml", "GPH_" + S + ".xml.js", "GTK_" + S + "_2.xml", "GTK_" + S + "_2.xml.js",
                   "GTK_" + S + "_3.xml", "GTK_" + S + "_3.xml.js"}));

  ClickRow(List(), 0);
  fs::create_directories(tmp / "pc");
  dialogs.AnswerSave((tmp / "pc" / "trip.html").string());
  ChooseFromPopup(List(), 0, "Copy to...(html)");
  const fs::path copied = tmp / "pc" / ("GM_" + S);
  const Names named = NamedByPage(page, ReadFile(Out() / page));
  EXPECT_EQ(named.size(), 5u);
  EXPECT_EQ(ListFiles(copied), named);
  for (const std::string& name : named) EXPECT_EQ(ReadFile(copied / name), ReadFile(Out() / name)) << name;
  notifier.Verify();
  dialogs.Verify();
}

}  // namespace
