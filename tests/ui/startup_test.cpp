// The main window's start-up run in-process on fixture devices: the parameter files, the login,
// device access, the output folder and its sweep, the notification area and the start timer.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <atomic>
#include <future>

#include "app/KrvToolApp.h"
#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "device/ParamFiles.h"
#include "platform/AtomicFile.h"
#include "support/UnusableFiles.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

// Shown both for a wrong PIN and for EXIT; only the exit code tells them apart.
constexpr const char* kWrongPin = "Password incorrect!\nThe Program will exit!!";

class Startup : public UiTest {
 protected:
  // Taken by value and always given the demo tracks, so every device made here has them, whatever
  // the caller set.
  void Make(FixtureDevice device = {}) {
    device.demoTracks = true;
    MakeDevice(StartDir(), device);
  }
  // The login dialog answered with typed text and a button.
  void Login(const QString& pin, int button = IDOK) {
    // The lambda answers the next modal dialog and returns its result; setText skips the field's
    // key filter, so any text can be handed over.
    OnModal([pin, button](KrvDialog& dlg) {
      EXPECT_EQ(dlg.windowTitle(), "Log in");
      dlg.Ctl<QLineEdit>(IDC_LOGIN_PASSWORD)->setText(pin);
      Click(dlg, button);
      return dlg.result();
    });
  }
  // The device's SYS.BIN bytes, read so tests can prove a failed start wrote nothing to it.
  std::string SysBin() const { return ReadFile(DeviceDir() / "SYS" / "SYS.BIN"); }
};

}  // namespace

TEST_F(Startup, EachMissingParameterFileEndsWithItsMessage) {
  const struct {
    bool sys, log, gps;
    const char* message;
  } cases[] = {
      {false, true, true, "Can't Find system file(1).\n Program will exit."},
      {true, false, true, "Can't Find system file(2).\n Program will exit."},
      {true, true, false, "Can't Find system file(3).\n Program will exit."},
      {false, false, false, "Can't Find system file(1).\n Program will exit."},
  };
  for (const auto& c : cases) {
    // The previous case's device is removed first, so files it had cannot leak into this one.
    fs::remove_all(DeviceDir());
    FixtureDevice device;
    device.sys = c.sys;
    device.log = c.log;
    device.gps = c.gps;
    MakeDevice(StartDir(), device);
    // Kept only when SYS.BIN exists; otherwise there is nothing to compare.
    const std::string before = c.sys ? SysBin() : "";
    notifier.Expect(c.message, "Error!", MsgIcon::Error);
    CKrvToolDlg dlg;
    EXPECT_FALSE(dlg.OnInitDialog()) << c.message;
    EXPECT_EQ(dlg.ExitCode(), 1);
    EXPECT_FALSE(g_bLoggedIn);
    if (c.sys) {
      EXPECT_EQ(SysBin(), before);
    }
    // A failed start leaves no output folder behind.
    EXPECT_FALSE(fs::exists(Documents() / "KRV505"));
  }
}

TEST_F(Startup, AParameterFileThatCannotBeUsedIsNamedAndEndsTheStart) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  const struct {
    int kind;
    MsgIcon icon;
    const char* then;  // the start-up's own message that follows
  } cases[] = {
      {PARAM_SYS, MsgIcon::Error,
       "Device I/O fail (unlock),\nThe Program will exit!\n Please plug out it and re-try again."},
      {PARAM_LOG, MsgIcon::None, "Device Access failed(2), please plug out device and then re-try again!"},
      {PARAM_GPS, MsgIcon::None, "Device Access failed(3), please plug out device and then re-try again!"},
  };
  for (const auto& c : cases) {
    for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
      // Every parameter file is tried with every kind of unusable entry; ResetGlobals and a fresh
      // device keep cases apart.
      SCOPED_TRACE(testing::Message() << ParamFileName(c.kind) << " as " << krvtest::UnusableName(u));
      ResetGlobals();
      fs::remove_all(DeviceDir());
      Make();
      const fs::path at = DeviceDir() / "SYS" / ParamFileName(c.kind);
      // A copy of the parameter file outside the device, handed to PlantUnusable; the last checks
      // prove it is neither changed nor joined by other files.
      const fs::path chosen = tmp.path() / "chosen" / ParamFileName(c.kind);
      fs::remove_all(chosen.parent_path());
      fs::create_directories(chosen.parent_path());
      WriteFile(chosen, ReadFile(at));
      const std::string chosenBytes = ReadFile(chosen);
      ASSERT_TRUE(krvtest::PlantUnusable(at, u, chosen));
      const krvtest::FolderContents before = krvtest::ReadFolder(DeviceDir() / "SYS");
      // Two boxes in order: one naming the file and what is wrong with it, then the start-up's
      // own; the first has no icon for LOG and GPS.
      notifier.Expect(krvtest::UnusableMessage(at, u), "ERROR", c.icon);
      notifier.Expect(c.then, "ERROR", MsgIcon::Error);
      CKrvToolDlg dlg;
      EXPECT_FALSE(dlg.OnInitDialog());
      EXPECT_EQ(dlg.ExitCode(), 1);
      notifier.Verify();
      // The SYS folder must read exactly as it did before the start.
      EXPECT_EQ(krvtest::ReadFolder(DeviceDir() / "SYS"), before);
      EXPECT_EQ(ReadFile(chosen), chosenBytes);
      EXPECT_EQ(krvtest::ListFiles(chosen.parent_path()), std::vector<std::string>{ParamFileName(c.kind)});
      // The planted entry is removed here as well as through the device removal that begins the
      // next case.
      fs::remove_all(at);
    }
  }
}

TEST_F(Startup, DeviceWithoutPasswordOpensWithoutLogin) {
  Make();
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_TRUE(g_bLoggedIn);
  EXPECT_TRUE(g_bNoPassword);
  EXPECT_EQ(g_szStartDir, StartDir().string());
  // After start-up the current folder is the home folder, not the device.
  EXPECT_EQ(fs::current_path(), Home());  // the device is no longer the current folder
  EXPECT_TRUE(g_bDeviceDriveValid);
  EXPECT_EQ(g_pCtl, &dlg.Controls());
  EXPECT_EQ(g_listLog, dlg.Ctl(IDC_LOG_LIST));
  EXPECT_EQ(g_listOutput, dlg.Ctl(IDC_OUTPUT_LIST));
  EXPECT_EQ(g_hMainWnd, &dlg);
  // Rows run by date folder and then by time, so the last one is the newest.
  EXPECT_EQ(Rows(g_listLog), (std::vector<std::string>{"20130325/00_20_30.TES", "20130325/06_05_00.TES",
                                                       "20130326/23_40_00.TES", "20130402/09_00_00.TES"}));
  EXPECT_EQ(g_strNewestLog, "20130402/09_00_00.TES");
  EXPECT_EQ(g_strDeviceName, "KRV-505");
  EXPECT_EQ(dlg.windowTitle(), "KRV_Tool  SW_Ver:5.0   FW_Ver:3.0");
  EXPECT_EQ(dlg.Ctl<QLabel>(IDC_INFO_LABEL)->text(), "PID: 505    CID: 1");
  EXPECT_TRUE(dlg.MenuAction(ID_LANG_ENGLISH)->isChecked());
  EXPECT_FALSE(dlg.MenuAction(ID_LANG_GERMAN)->isChecked());
  EXPECT_EQ(g_pReadingDlg, nullptr);
  EXPECT_EQ(dlg.Tabs()->currentIndex(), 0);
  // All three folders are the same path, ending in a slash.
  const std::string out = (Documents() / "KRV505").string() + "/";
  EXPECT_EQ(g_strOutputDir, out);
  EXPECT_EQ(g_strListDir, out);
  EXPECT_EQ(g_strWorkDir, out);
  EXPECT_TRUE(fs::is_directory(out));
}

// The reading note's close (its title bar, Alt+F4 on it) while the device is read is a close of
// the main window: carried out once the window is made and shown, so the program ends.
TEST_F(Startup, ClosingTheReadingNoteEndsTheProgramOnceTheWindowIsShown) {
  Make();
  CKrvToolDlg dlg;
  bool finished = false;
  QObject::connect(&dlg, &QDialog::finished, [&] { finished = true; });
  bool asked = false, openDuringStep = false;
  // The hook is called during the long step's work; BlockingQueuedConnection runs the lambda on
  // the application's thread and holds the caller until it returns, so the close comes while the
  // step is still running.
  SetLongStepWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          // With no reading note up, the hook does nothing, asked stays false and the test fails.
          if (!g_pReadingDlg) return;
          asked = true;
          ClickCloseButton(g_pReadingDlg);
          // Lets the close be handled; the next line then checks it was only held, with the window
          // not finished and the note still up.
          QApplication::processEvents();
          openDuringStep = !finished && g_pReadingDlg && g_pReadingDlg->isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const bool opened = OpenMainWindow(dlg);
  // The hook is cleared before any ASSERT can return early, so it never outlives this test.
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(asked) << "no reading note during device access";
  EXPECT_TRUE(openDuringStep) << "closed under the step";
  EXPECT_TRUE(finished) << "the close of the note was dropped";
  EXPECT_FALSE(dlg.isVisible());
  // The held close does not cut the read short: all four LOG rows are there.
  EXPECT_EQ(Rows(g_listLog).size(), 4u) << "the LOG list was not read";
}

TEST_F(Startup, PinIsExactlyFourDigitsWhoseScrambleIsStored) {
  const struct {
    const char* typed;
    bool accepted;
  } cases[] = {{"4711", true},   {"4712", false}, {"0471", false}, {"471", false}, {"47111", false},
               {" 4711", false}, {"+471", false}, {"47a1", false}, {"", false},    {"٤٧١١", false}};
  FixtureDevice device;
  device.pin = 4711;
  Make(device);
  for (const auto& c : cases) {
    ResetGlobals();
    // ResetGlobals clears the start folder, so it is set again before the parameter file is read.
    g_szStartDir = StartDir().string();
    CKrvToolDlg dlg;
    // VerifyPassword compares against what this read loads, so it must come first.
    ASSERT_TRUE(dlg.ReadParamFile(PARAM_SYS));
    if (!c.accepted) notifier.Expect(kWrongPin, "ERROR", MsgIcon::Error);
    EXPECT_EQ(dlg.VerifyPassword(QString::fromUtf8(c.typed)), c.accepted) << c.typed;
    EXPECT_EQ(g_bLoggedIn, c.accepted) << c.typed;
    if (!c.accepted) {
      EXPECT_EQ(dlg.ExitCode(), 1) << c.typed;
    }
    notifier.Verify();
  }
}

TEST_F(Startup, RightPinLogsInThroughTheDialog) {
  FixtureDevice device;
  device.pin = 0;
  // A stored PIN of 0 still asks for a login, and "0000" is its four-digit form.
  Make(device);
  Login("0000");
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_TRUE(g_bLoggedIn);
  EXPECT_FALSE(g_bNoPassword);
  EXPECT_EQ(g_listLog->count(), 4);
}

TEST_F(Startup, WrongPinEndsWithCodeOneAndExitWithCodeZero) {
  FixtureDevice device;
  device.pin = 1234;
  Make(device);
  // Neither a wrong PIN nor EXIT may write to SYS.BIN.
  const std::string before = SysBin();
  {
    Login("4321");
    notifier.Expect(kWrongPin, "ERROR", MsgIcon::Error);
    CKrvToolDlg dlg;
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.ExitCode(), 1);
  }
  {
    Login("1234", IDCANCEL);  // typed, but EXIT pressed
    notifier.Expect(kWrongPin, "ERROR", MsgIcon::Error);
    CKrvToolDlg dlg;
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.ExitCode(), 0);
  }
  EXPECT_FALSE(g_bLoggedIn);
  EXPECT_EQ(SysBin(), before);
  EXPECT_FALSE(fs::exists(Documents() / "KRV505"));
  // No box may show the device's real PIN.
  for (const auto& box : notifier.Shown()) EXPECT_EQ(box.text.find("1234"), std::string::npos);
}

TEST_F(Startup, UnreadableParameterFilesEndTheProgram) {
  const struct {
    const char* file;
    std::vector<std::pair<std::string, MsgIcon>> messages;
  } cases[] = {
      {"SYS.BIN",
       {{"Read Parameter failrd (1:read)\n please plug out the device and than re-try again.", MsgIcon::Error},
        {"Device I/O fail (unlock),\nThe Program will exit!\n Please plug out it and re-try again.", MsgIcon::Error}}},
      {"LOG.BIN",
       {{"Read Parameter failrd (2:read)\n please plug out the device and than re-try again.", MsgIcon::None},
        {"Device Access failed(2), please plug out device and then re-try again!", MsgIcon::Error}}},
      {"GPS.BIN",
       {{"Read Parameter failrd (3:read)\n please plug out the device and than re-try again.", MsgIcon::None},
        {"Device Access failed(3), please plug out device and then re-try again!", MsgIcon::Error}}},
  };
  for (const auto& c : cases) {
    fs::remove_all(DeviceDir());
    Make();
    // Five bytes in place of the file, too few to read, so the read step fails and not the search
    // for the file.
    WriteFile(DeviceDir() / "SYS" / c.file, "short");
    // A read failure and then the access failure, in order; only SYS.BIN's first box carries the
    // Error icon.
    for (const auto& [text, icon] : c.messages) notifier.Expect(text, "ERROR", icon);
    CKrvToolDlg dlg;
    EXPECT_FALSE(dlg.OnInitDialog()) << c.file;
    EXPECT_EQ(dlg.ExitCode(), 1) << c.file;
    notifier.Verify();
  }
}

TEST_F(Startup, ForeignProductIdEndsTheProgramWithoutWriting) {
  Make();
  std::string sys = SysBin();
  // Two bytes get a value other than this device's, and the first byte is spoiled as well.
  sys[47] = 0x34;
  sys[48] = 0x12;
  sys[0] = 0;  // a bad marker that would be repaired on a KRV-505
  WriteFile(DeviceDir() / "SYS" / "SYS.BIN", sys);
  notifier.Expect(kPidErrorMessage, "PID Error!", MsgIcon::Error);
  CKrvToolDlg dlg;
  EXPECT_FALSE(dlg.OnInitDialog());
  EXPECT_EQ(dlg.ExitCode(), 1);
  // The file is unchanged byte for byte: the refused id stops the repair as well as the start.
  EXPECT_EQ(SysBin(), sys);
}

TEST_F(Startup, SweepClearsOnlyOutputFilesOfTheOwnFolder) {
  Make();
  const fs::path own = Documents() / "KRV505";
  // A folder named like an output file is kept, and so is what lies in it.
  fs::create_directories(own / "keep.zip");  // a folder, whatever its name
  // Outputs are swept whatever the case of their extension, as notes.TXT and photo.JPEG show.
  const std::vector<std::string> swept = {"GE20130325.kmz", "GM_1.html", "GTK_1_0.xml", "GTK_1_0.xml.js",
                                          "VE_1.htm",       "a.tes",     "notes.TXT",   "photo.JPEG"};
  for (const std::string& name : swept) WriteFile(own / name, "old " + name);
  for (const char* name : {"USB_DRV.inf", "keep.doc", "keep.zip/inner.zip", "kmz", "keep.js"})
    WriteFile(own / name, "keep");
  WriteFile(Documents() / "mine.kmz", "the user's own");
  // A link named like an output is kept, and the user's file it points to is left alone.
  fs::create_symlink(Documents() / "mine.kmz", own / "link.kmz");
  // Left by a crash: the program's own temporary files, beside outputs and on the device.
  const std::string staleOut = OwnTempName("GM_2.html", 999999999, 0, 0x12345678);  // no process has it
  const std::string staleSys = OwnTempName("SYS.BIN", 999999999, 1, 0x9abcdef0);
  WriteFile(own / staleOut, "half");
  WriteFile(DeviceDir() / "SYS" / staleSys, "half");
  // Looks like a temporary name but does not follow the program's own pattern, so it stays.
  WriteFile(own / ".GM_2.html.tmp", "the user's");
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(krvtest::ListFiles(own), (std::vector<std::string>{".GM_2.html.tmp", "USB_DRV.inf", "keep.doc", "keep.js",
                                                               "keep.zip", "kmz", "link.kmz"}));
  EXPECT_EQ(ReadFile(own / "USB_DRV.inf"), "keep");
  EXPECT_TRUE(fs::exists(own / "keep.zip" / "inner.zip"));
  EXPECT_EQ(ReadFile(Documents() / "mine.kmz"), "the user's own");
  EXPECT_FALSE(fs::exists(DeviceDir() / "SYS" / staleSys));
  // The swept files can be recovered from the desktop's trash.
  EXPECT_EQ(krvtest::ListFiles(Trash() / "files"), swept);
  for (const std::string& name : swept) {
    EXPECT_EQ(ReadFile(Trash() / "files" / name), "old " + name);
    const std::string info = ReadFile(Trash() / "info" / (name + ".trashinfo"));
    // Each trash entry records the file's former path, so the desktop can put it back.
    EXPECT_NE(info.find("\nPath=" + (own / name).string() + "\n"), std::string::npos) << info;
  }
}

TEST_F(Startup, OutputFolderFallsBackToDocumentsWhichIsNeverSwept) {
  Make();
  WriteFile(StartDir() / "USB_DRV.inf", "driver");
  fs::create_directories(Documents());
  // A file stands where the output folder should go, so the output falls back to Documents itself.
  WriteFile(Documents() / "KRV505", "a file where the folder should be");
  WriteFile(Documents() / "report.txt", "the user's own");
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  const std::string docs = Documents().string() + "/";
  EXPECT_EQ(g_strOutputDir, docs);
  EXPECT_EQ(g_strListDir, docs);
  EXPECT_EQ(g_strWorkDir, docs);
  // The fallback folder is not swept: the user's file survives, and the driver file is still
  // copied there.
  EXPECT_EQ(ReadFile(Documents() / "report.txt"), "the user's own");
  EXPECT_EQ(ReadFile(Documents() / "USB_DRV.inf"), "driver");
}

TEST_F(Startup, OutputFolderIsMadeWithItsParentsAndGetsTheDriverFile) {
  Make();
  // The driver file is found whatever the case of its name and is copied as USB_DRV.inf.
  WriteFile(StartDir() / "usb_drv.INF", "driver");  // found whatever its case
  ASSERT_FALSE(fs::exists(Documents()));
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_EQ(ReadFile(Documents() / "KRV505" / "USB_DRV.inf"), "driver");
}

TEST_F(Startup, MinimisesIntoTheTrayAndAClickBringsTheWindowBack) {
  Make();
  trayAvailable = true;
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  // With a notification area, showing the window sends it straight into the tray.
  dlg.show();
  QApplication::processEvents();
  ASSERT_NE(lastTray, nullptr);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(dlg.IsIconShown());
  EXPECT_TRUE(lastTray->Visible());
  EXPECT_EQ(lastTray->m_tip, "KRV-505 KRV_Tool");
  EXPECT_TRUE(lastTray->m_hasIcon);
  // Right, double and middle clicks are ignored; only a left click brings the window back and
  // hides the tray icon.
  for (TrayClick ignored : {TrayClick::Right, TrayClick::Double, TrayClick::Middle}) lastTray->Click(ignored);
  EXPECT_FALSE(dlg.isVisible());
  lastTray->Click(TrayClick::Left);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(lastTray->Visible());
  // Still handled as a minimise: the window goes and the tray icon returns.
  dlg.OnSysCommand(SC_MINIMIZE | 0x3);  // the low four bits do not matter
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(lastTray->Visible());
  // A notification with id 2 is answered with 1 and leaves the window hidden.
  EXPECT_EQ(dlg.OnTrayNotify(2, TrayClick::Left), 1);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(Startup, WithoutANotificationAreaTheWindowStays) {
  Make();
  // trayAvailable is not set here, so show leaves the window on screen and no icon is made.
  CKrvToolDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.IsIconShown());
  PressKey(&dlg, Qt::Key_Escape);  // Esc does not close the main window either
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(Startup, FirstTickRunsOnceAndStartsTheDriveWatch) {
  Make();
  // An atomic and a promise let the action report safely even if it is called from another thread.
  std::atomic<int> gone{0};
  std::promise<void> reported;
  CKrvToolDlg::SetDeviceGoneAction([&] {
    // Only the first call fulfils the promise; a second set_value on it would throw.
    if (++gone == 1) reported.set_value();
  });
  {
    CKrvToolDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_TRUE(dlg.StartTickArmed());
    // The tick is armed but has not fired, since no event loop runs here; the test fires it by
    // hand.
    EXPECT_FALSE(g_bWatcherStarted);  // held: the tick has not come by itself
    dlg.OnTimer(kStartTimerId);
    EXPECT_FALSE(dlg.StartTickArmed());
    EXPECT_TRUE(g_bWatcherStarted);
    // With the tick disarmed, a second call starts no second watch.
    dlg.OnTimer(kStartTimerId);  // no second watch
    EXPECT_EQ(gone, 0);
    // Moving the device folder away is what the watch must notice.
    fs::rename(DeviceDir(), StartDir() / "elsewhere");
    EXPECT_EQ(reported.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
  }  // the window and its watch are gone here
  // Reported exactly once, even after the window and its watch are destroyed.
  EXPECT_EQ(gone, 1);
  // Cleared so later tests do not call into this test's locals.
  CKrvToolDlg::SetDeviceGoneAction(nullptr);
}
