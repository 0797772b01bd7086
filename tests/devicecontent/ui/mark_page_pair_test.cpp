// The mark editor's map page and its data file are one pair: a page that cannot be written leaves
// the earlier data file as well, so the page shown never meets a data file of another list.
#include <QTreeWidget>

#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "demo/DemoDevice.h"
#include "devicecontent/ui/MarkDlg.h"
#include "geotag/ui/PickerFixture.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
using krvtest::ReadFile;

class MarkPagePairTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    fs::create_directories(Out());
    g_strOutputDir = g_strWorkDir = g_strListDir = Out().string() + "/";
    ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
    pickertest::UseStandInMapScript();
    g_pMarkDlg = new DLGMARK(nullptr);
    g_pMarkDlg->Create(IDD_MARK, nullptr);
    g_pMarkDlg->show();
    g_bMarkDlgOpen = true;
  }
  void TearDown() override {
    delete g_pMarkDlg;
    g_pMarkDlg = nullptr;
    UiTest::TearDown();
  }
  fs::path Out() const { return Documents() / "KRV505"; }
  QTreeWidget* List() { return Ctl<QTreeWidget>(*g_pMarkDlg, IDC_MARK_LIST); }
};

// The Delete key on a row while files may hold no more than the data file (a full disk): the page
// fails with its message, and neither file takes the new list.
TEST_F(MarkPagePairTest, APageThatCannotBeWrittenKeepsTheEarlierDataFile) {
  const std::string data = ReadFile(Out() / kMarkDataName);
  const std::string page = ReadFile(Out() / kMarkPageName);
  ASSERT_FALSE(data.empty());
  ASSERT_GT(page.size(), data.size() + 1024);
  ClickRows(List(), {1});
  notifier.Expect("Show Mark on the Map failed!(2)", "ERROR", MsgIcon::Error);
  {
    krvtest::FileSizeLimit limit(data.size() + 512);
    TypeKey(List(), Qt::Key_Delete);
  }
  notifier.Verify();
  EXPECT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(ReadFile(Out() / kMarkDataName), data);
  EXPECT_EQ(ReadFile(Out() / kMarkPageName), page);
  EXPECT_EQ(krvtest::ListFiles(Out(), "."), std::vector<std::string>{}) << "no temporary file is left";
}

}  // namespace
