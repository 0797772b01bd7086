// The output part inside the geotagging window itself: after the scan of a device with one LOG
// file, "Photo-Track Map" writes the section's map page package, the map type lists it, and the
// list's commands act on it.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <atomic>
#include <cstdlib>

#include "app/base/LongStep.h"
#include "common/Settings.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/GeoDlgOutputIds.h"
#include "support/ui/UiTestSupport.h"

namespace {

using namespace krvui;

class GeoDlgOutputsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    FixtureDevice device;
    device.files["20130325/10_20_30.TES"] = LogBytes(30);
    MakeDevice(StartDir(), device);
    g_szStartDir = StartDir().string();
    work = Documents() / "KRV505";
    fs::create_directories(work);
    g_strWorkDir = work.string() + "/";
    g_strOutputDir = g_strWorkDir;
  }
  fs::path work;
};

TEST_F(GeoDlgOutputsTest, PhotoTrackMapPackageIsListedAndOpened) {
  GEODlg dlg;
  ASSERT_TRUE(dlg.Create(155, nullptr));
  dlg.show();
  auto* type = Ctl<QComboBox>(dlg, geoout::kMapType);
  type->setCurrentIndex(1);
  emit type->activated(1);
  EXPECT_TRUE(Ctl<QListWidget>(dlg, geoout::kGeneratedList)->count() == 0);

  notifier.ExpectQuestion(
      "No Photo in seletc photo window or URL in the List.\nIt will convert Track Map only.\n Continue?", "NOTE",
      MsgAnswer::Yes);
  Click(dlg, geoout::kPhotoTrackMap);
  notifier.Verify();
  const std::string stem = "PTGM_20130325102030";
  EXPECT_EQ(Rows(Ctl<QListWidget>(dlg, geoout::kGeneratedList)), std::vector<std::string>{stem + ".html"});
  EXPECT_EQ(Ctl<QLabel>(dlg, geoout::kStatus)->text().toStdString(), "");
  for (const char* ext : {".html", ".xml", ".txt", ".zip"}) EXPECT_TRUE(fs::exists(work / (stem + ext))) << ext;

  if (const char* shots = std::getenv("KRV_SHOT_DIR")) dlg.grab().save(QString(shots) + "/geotag_outputs.png");

  SelectRows(Ctl<QListWidget>(dlg, geoout::kGeneratedList), {stem + ".html"});
  dlg.OnNMDblclkOutputList();
  EXPECT_EQ(shell.opened, std::vector<std::string>{g_strWorkDir + stem + ".html"});

  type->setCurrentIndex(0);
  emit type->activated(0);
  EXPECT_TRUE(Ctl<QListWidget>(dlg, geoout::kGeneratedList)->count() == 0);
  dlg.close();
}

// "Photo-Track Map" is a long step: the section is read and the package written on the worker,
// the window painted with the busy pointer meanwhile; a close asked then is carried out once the
// package is listed.
TEST_F(GeoDlgOutputsTest, PhotoTrackMapRunsAsALongStepAndAKeptCloseComesAfterTheList) {
  GEODlg dlg;
  ASSERT_TRUE(dlg.Create(155, nullptr));
  dlg.show();
  auto* type = Ctl<QComboBox>(dlg, geoout::kMapType);
  type->setCurrentIndex(1);
  emit type->activated(1);
  const char* question =
      "No Photo in seletc photo window or URL in the List.\nIt will convert Track Map only.\n Continue?";
  const std::string stem = "PTGM_20130325102030";
  std::atomic<bool> held{false};
  bool asked = false, busyPointer = false, openDuringStep = false;
  SetLongStepWorkHookForTest([&] {
    if (held.exchange(true)) return;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          asked = LongStepRunning();
          busyPointer = QGuiApplication::overrideCursor() != nullptr;
          QueueWindowSystemClose(&dlg);
          QApplication::processEvents();
          openDuringStep = dlg.isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const LookAtClose atClose(&dlg, [&] {
    return Rows(Ctl<QListWidget>(dlg, geoout::kGeneratedList)) == std::vector<std::string>{stem + ".html"};
  });
  notifier.ExpectQuestion(question, "NOTE", MsgAnswer::Yes);
  Click(dlg, geoout::kPhotoTrackMap);
  notifier.Verify();
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(asked) << "written on the window thread";
  EXPECT_TRUE(busyPointer);
  EXPECT_TRUE(openDuringStep) << "closed under the package's writing";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the package was listed";
  for (const char* ext : {".html", ".xml", ".txt", ".zip"}) EXPECT_TRUE(fs::exists(work / (stem + ext))) << ext;
}

}  // namespace
