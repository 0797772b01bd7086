// The output part inside the geotagging window itself: after the scan of a device with one LOG
// file, "Photo-Track Map" writes the section's map page package, the map type lists it, and the
// list's commands act on it.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>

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

}  // namespace
