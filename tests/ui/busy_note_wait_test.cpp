// A Transfer started while the start-up tick is due: the tick waits until the conversion's busy
// note is up and the conversion under way, so the LOG file converted is the one the user chose.
// The worker is held at its first write step until the tick has run, so the order does not rest
// on how fast the worker is.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "platform/WriteSteps.h"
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

  // The worker's first write step waits for the tick (the ceiling only stops a hang).
  const std::thread::id uiThread = std::this_thread::get_id();
  std::promise<void> tickRan;
  std::shared_future<void> tickDone = tickRan.get_future().share();
  std::atomic<bool> held{false};
  SetWriteStepHookForTest([&](const WriteStepNote&) {
    if (std::this_thread::get_id() == uiThread || held.exchange(true)) return;
    tickDone.wait_for(std::chrono::minutes(2));
  });
  struct HookReset {
    ~HookReset() { SetWriteStepHookForTest(nullptr); }
  } hookReset;

  int ticks = 0;
  bool tickWhileConverting = false;
  QTimer::singleShot(0, &main, [&] {
    ++ticks;
    tickWhileConverting = ConversionRunning();  // under way: the tick leaves it alone
    main.OnTimer(kStartTimerId);
    tickRan.set_value();
  });
  ClickButton(main.Ctl<QPushButton>(IDC_TRANSFER));
  ASSERT_TRUE(WaitFor([&] { return ticks == 1; }));
  EXPECT_TRUE(tickWhileConverting) << "the tick ran before the conversion was under way";
  EXPECT_EQ(main.Ctl<QLabel>(IDC_STATUS_LINE)->text(), "");
  EXPECT_EQ(Rows(main.Ctl<QListWidget>(IDC_OUTPUT_LIST)), std::vector<std::string>{"sGPX_20130325102030.gpx"});
  EXPECT_TRUE(fs::exists(Documents() / "KRV505" / "sGPX_20130325102030.gpx"));
  EXPECT_TRUE(held) << "the conversion wrote nothing on its worker";
  // The page the tick would have written: named by its first point's local time.
  CalendarTime first{2013, 4, 2, 9, 0, 0};
  ShiftByZone(first, g_dZoneHours);
  char stamp[kDateTimeRoom];
  const std::string page = "GM_" + std::string(stamp, PutStamp(stamp, first)) + ".html";
  EXPECT_FALSE(fs::exists(Documents() / "KRV505" / page)) << "the tick converted meanwhile: " << page;
  EXPECT_TRUE(g_strLogPath.empty());
}

}  // namespace
