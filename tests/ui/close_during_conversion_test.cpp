// The window's close button pressed while a Transfer converts: the window stays until the
// conversion has ended and its result is said, then closes (the program ends with it), and the
// outputs on disk are whole. The worker is held until the close has been asked.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <future>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;

namespace {

class CloseDuringConversion : public UiTest {};

TEST_F(CloseDuringConversion, TheWindowClosesOnceTheConversionHasEndedWithItsOutputsWhole) {
  const struct {
    const char* what;
    bool writable;  // the output folder; else the conversion fails and says so first
  } cases[] = {{"converted", true}, {"failed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetGlobals();
    fs::remove_all(DeviceDir());
    FixtureDevice device;
    device.files = {{"20130325/10_20_30.TES", LogBytes(2000)}};
    MakeDevice(StartDir(), device);
    CKrvToolDlg main;
    ASSERT_TRUE(main.OnInitDialog());
    main.show();
    main.Tabs()->setCurrentIndex(1);
    main.Ctl<QComboBox>(IDC_TARGET_FORMAT)->setCurrentIndex(6);  // GPX
    main.OnCbnSelchangeTargetFormat();
    const std::string out = g_strOutputDir;
    if (!c.writable) {
      g_strOutputDir = (tmp.path() / "no" / "such" / "folder").string() + "/";
      notifier.Expect("Open target file fail, please try again!", "ERROR", MsgIcon::Error);
    }
    bool finished = false;
    QObject::connect(&main, &QDialog::finished, [&] { finished = true; });

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    bool asked = false, openWhileConverting = false;
    // Inside the conversion's event loop, posted by the worker once it holds the conversion.
    auto closeMeanwhile = [&] {
      struct Release {
        std::promise<void>& promise;
        ~Release() { promise.set_value(); }  // on every way out: the worker goes on
      } releaseOnReturn{release};
      asked = true;
      ClickCloseButton(&main);
      QCoreApplication::processEvents();
      openWhileConverting = main.isVisible() && ConversionRunning() && !finished;
    };
    SetConversionWorkHookForTest([&] {
      QMetaObject::invokeMethod(qApp, closeMeanwhile, Qt::QueuedConnection);
      released.wait_for(std::chrono::minutes(2));  // the ceiling only stops a hang
    });
    ClickButton(main.Ctl<QPushButton>(IDC_TRANSFER));
    SetConversionWorkHookForTest(nullptr);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(openWhileConverting) << "the window closed under the conversion";
    EXPECT_FALSE(ConversionRunning());
    EXPECT_TRUE(finished) << "the close was forgotten";
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(g_pConvertingDlg, nullptr);

    const fs::path gpx = fs::path(out) / "sGPX_20130325102030.gpx";
    if (!c.writable) {
      EXPECT_EQ(main.Ctl<QLabel>(IDC_STATUS_LINE)->text(), "Convert Failed!");
      EXPECT_FALSE(fs::exists(gpx));
      continue;
    }
    EXPECT_EQ(Rows(main.Ctl<QListWidget>(IDC_OUTPUT_LIST)), std::vector<std::string>{gpx.filename().string()});
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "a half-made file beside the output";
    // The same LOG converted again, undisturbed: the bytes the closed run left must be these.
    const fs::path again = tmp.path() / "again";
    fs::create_directories(again);
    ConvertRequest request =
        ConvertRequestFromSettings(FMT_GPX, (DeviceDir() / "20130325" / "10_20_30.TES").string(), 0);
    request.outputDir = again.string() + "/";
    request.logPoints = 2000;
    ASSERT_EQ(ConvertLog(request).result, CONV_OK);
    const std::string whole = ReadFile(again / gpx.filename());
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(ReadFile(gpx), whole);
  }
}

}  // namespace
