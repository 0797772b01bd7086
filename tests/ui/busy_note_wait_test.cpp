// A Transfer started while the start-up tick is due: the tick waits until the conversion's busy
// note is up and the conversion under way, so the LOG file converted is the one the user chose.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;

namespace {

class BusyNoteWait : public UiTest {};

TEST_F(BusyNoteWait, StartUpTickDueAsATransfersNoteComesUpRunsAfterAndTheChosenLogIsConverted) {
  FixtureDevice device;
  device.files = {{"20130325/10_20_30.TES", LogBytes(3)}, {"20130402/09_00_00.TES", LogBytes(3, 2013, 4, 2, 9, 0, 0)}};
  MakeDevice(StartDir(), device);
  CKrvToolDlg main;
  ASSERT_TRUE(main.OnInitDialog());
  main.show();
  main.Tabs()->setCurrentIndex(1);
  main.Ctl<QComboBox>(IDC_TARGET_FORMAT)->setCurrentIndex(6);  // GPX
  main.OnCbnSelchangeTargetFormat();
  main.Ctl<QComboBox>(IDC_LOG_COMBO)->setEditText("20130325/10_20_30.TES");  // not the newest
  ASSERT_TRUE(g_bFirstConversion) << "the Transfer's conversion is the first: it has the note";

  int ticks = 0;
  bool tickWhileConverting = false;
  QTimer::singleShot(0, &main, [&] {
    ++ticks;
    tickWhileConverting = ConversionRunning();  // under way: the tick leaves it alone
    main.OnTimer(kStartTimerId);
  });
  ClickButton(main.Ctl<QPushButton>(IDC_TRANSFER));
  ASSERT_TRUE(WaitFor([&] { return ticks == 1; }));
  EXPECT_TRUE(tickWhileConverting) << "the tick ran before the conversion was under way";
  EXPECT_EQ(main.Ctl<QLabel>(IDC_STATUS_LINE)->text(), "");
  EXPECT_EQ(Rows(main.Ctl<QListWidget>(IDC_OUTPUT_LIST)), std::vector<std::string>{"sGPX_20130325102030.gpx"});
  EXPECT_TRUE(fs::exists(Documents() / "KRV505" / "sGPX_20130325102030.gpx"));
  EXPECT_FALSE(fs::exists(Documents() / "KRV505" / "GM_20130402090000.html")) << "the tick converted meanwhile";
  EXPECT_TRUE(g_strLogPath.empty());
}

}  // namespace
