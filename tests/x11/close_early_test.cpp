// The title bar's close button pressed right as Transfer is clicked, through the window manager:
// the close reaches the program once the conversion is under way, is kept, and the program
// closes once the conversion has ended, with its output whole. The worker is held until the
// program has read the window manager's request.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"
#include "x11/X11Test.h"

namespace {

using namespace krvui;
using krvx11::DeleteRequestSeen;
using krvx11::WindowWatch;
using krvx11::XServer;
using krvx11::XWindow;

class CloseEarly : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!krvx11::SkipReason().empty())
      GTEST_SKIP() << "needs an X server and a window manager: " << krvx11::SkipReason();
    server = std::make_unique<XServer>();
    ASSERT_TRUE(server->Ok());
  }
  void TearDown() override {
    SetConversionWorkHookForTest(nullptr);
    main.reset();
    server.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<XServer> server;
  std::unique_ptr<CKrvToolDlg> main;
};

TEST_F(CloseEarly, CloseAskedAsTransferIsClickedIsKeptAndCarriedOutAfterTheConversion) {
  FixtureDevice device;
  device.files = {{"20130325/10_20_30.TES", LogBytes(3000)}};
  MakeDevice(StartDir(), device);
  main = std::make_unique<CKrvToolDlg>();
  ASSERT_TRUE(main->OnInitDialog());
  main->show();
  WindowWatch watch(main.get());
  ASSERT_TRUE(krvx11::SettlePaint(*server, watch)) << "main window never shown";
  main->Tabs()->setCurrentIndex(1);
  ChooseEntry(main->Ctl<QComboBox>(IDC_TARGET_FORMAT), 6);  // GPX
  bool finished = false;
  QObject::connect(main.get(), &QDialog::finished, [&] { finished = true; });

  DeleteRequestSeen request(watch.Id());
  bool readDuringConversion = false, openDuringConversion = false;
  SetConversionWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          readDuringConversion = WaitFor([&] { return request.seen; });
          QApplication::processEvents();
          openDuringConversion = main->isVisible() && ConversionRunning();
        },
        Qt::BlockingQueuedConnection);
  });
  server->Close(watch.Id());
  server->Sync();  // the manager has the request before the click
  ClickButton(main->Ctl<QPushButton>(IDC_TRANSFER));
  SetConversionWorkHookForTest(nullptr);

  EXPECT_TRUE(readDuringConversion) << "the window manager's close never came";
  EXPECT_TRUE(openDuringConversion) << "the window closed under the conversion";
  EXPECT_FALSE(ConversionRunning());
  EXPECT_TRUE(finished) << "the close was forgotten";
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(Rows(main->Ctl<QListWidget>(IDC_OUTPUT_LIST)), std::vector<std::string>{"sGPX_20130325102030.gpx"});
}

}  // namespace
