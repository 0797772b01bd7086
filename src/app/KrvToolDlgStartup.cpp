// The main window's start-up: start folder, parameter files, login, device access, LOG list,
// output folder, the one-shot start timer and the drive watch.
#include <unistd.h>

#include <QApplication>
#include <QBrush>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/ConversionRun.h"
#include "app/KrvToolApp.h"
#include "app/KrvToolDlg.h"
#include "app/OutputFolder.h"
#include "app/ProgramHooks.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "device/LogStore.h"
#include "device/ParamFiles.h"
#include "platform/AtomicFile.h"
#include "platform/DeviceSearch.h"
#include "platform/FileLookup.h"
#include "platform/Notifier.h"
#include "platform/PathWalk.h"
#include "platform/Trash.h"

namespace fs = std::filesystem;

namespace {

// The default reaction to a vanished device, on the watch thread: bring the window back on the
// user-interface thread, then end at once with code 1 (no clean-up, as the device is gone). The
// thread ends the process itself when the user-interface thread does not get to it.
void EndOnDeviceGone() {
  ProgramEvent("device gone");
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (g_hMainWnd) {
          g_hMainWnd->RemoveTrayIcon();
          g_hMainWnd->showNormal();
        }
        QTimer::singleShot(100, [] { _exit(1); });
      },
      Qt::QueuedConnection);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  _exit(1);
}

bool g_startTickHeld = false;

CKrvToolDlg::DeviceGoneAction& GoneAction() {
  static CKrvToolDlg::DeviceGoneAction action = EndOnDeviceGone;
  return action;
}

}  // namespace

CKrvToolDlg::DeviceGoneAction CKrvToolDlg::SetDeviceGoneAction(DeviceGoneAction action) {
  DeviceGoneAction previous = std::move(GoneAction());
  GoneAction() = action ? std::move(action) : EndOnDeviceGone;
  return previous;
}

void CKrvToolDlg::EndProgram(int exitCode) {
  m_nExitCode = exitCode;
  m_bEnded = true;
}

bool CKrvToolDlg::OnInitDialog() {
  // The logger is mounted somewhere rather than being the drive the program starts from.
  const DeviceSearchResult device = FindStartFolderHere(theApp.m_strCommandLineFolder, g_strDeviceDir);
  g_szStartDir = device.startFolder;
  if (g_szStartDir.size() > 1 && g_szStartDir.back() == '/') g_szStartDir.pop_back();
  ProgramEvent(("start folder " + g_szStartDir).c_str());
  // Every path is absolute from here on; leaving the device lets the desktop eject it.
  if (const char* home = std::getenv("HOME"); !home || ::chdir(home) != 0) (void)::chdir("/");

  g_hMainWnd = this;
  g_pCtl = &m_ctl;
  g_listLog = LogList();
  g_listOutput = Ctl<QListWidget>(IDC_OUTPUT_LIST);
  SetTrayIcon(ProgramIcon());
  SetTrayTip("KRV-505 KRV_Tool");
  g_brushWhite = QBrush(QColor(255, 255, 255));
  g_labelEdit.OnCtlColor(this);
  g_pReadingDlg = nullptr;
  g_pConvertingDlg = nullptr;
  g_pGeoAnalyzeDlg = g_pShapefileAnalyzeDlg = nullptr;
  g_bGeoDlgOpen = g_bShapefileDlgOpen = g_bMarkDlgOpen = g_bFavTrackDlgOpen = false;

  // The drive letter of the original is the device folder's file system here.
  g_chDeviceDrive = '/';
  g_bDeviceDriveValid = m_presence.Start(LogDeviceFolder().string());

  for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) {
    if (!ParamFileExists(kind)) {
      std::string text = Format("Can't Find system file(%d).\n Program will exit.", kind);
      if (!device.found) text += "\n" + device.lookedIn;
      ShowMessage(this, text, "Error!", MsgIcon::Error);
      EndProgram(1);
      return false;
    }
  }

  m_tabs->setCurrentIndex(0);
  OnTcnSelchangeTabs();

  // Login, once per run.
  CDLGLOGIN1 login(this);
  g_bNoPassword = true;
  if (!ReadParamFile(PARAM_SYS)) {
    ShowMessage(this, "Device I/O fail (unlock),\nThe Program will exit!\n Please plug out it and re-try again.",
                "ERROR", MsgIcon::Error);
    EndProgram(1);
    return false;
  }
  if (SysParams.password() == kNoPassword) {
    g_bLoggedIn = true;
    if (!AccessDevice()) return false;
    ArmStartTick();
  } else {
    const bool confirmed = login.DoModal() == QDialog::Accepted;
    const bool ok = confirmed && VerifyPassword(login.m_strPassword);
    login.WipePassword();
    if (!confirmed) {  // "EXIT": the user's own choice, a normal end
      ShowMessage(this, "Password incorrect!\nThe Program will exit!!", "ERROR", MsgIcon::Error);
      EndProgram(0);
    }
    if (!ok) return false;
  }
  PostMinimize();
  return true;
}

bool CKrvToolDlg::VerifyPassword(const QString& text) {
  int pin = 0;
  if (!ReadPin(text.toStdString(), pin) || ScramblePin(pin) != SysParams.password()) {
    pin = 0;
    ShowMessage(this, "Password incorrect!\nThe Program will exit!!", "ERROR", MsgIcon::Error);
    EndProgram(1);
    return false;
  }
  pin = 0;
  g_bLoggedIn = true;
  g_bNoPassword = false;
  if (!AccessDevice()) return false;
  ArmStartTick();
  return true;
}

void CKrvToolDlg::HoldStartTick(bool hold) {
  g_startTickHeld = hold;
}

void CKrvToolDlg::ArmStartTick() {
  m_startTickArmed = true;
  if (!g_startTickHeld) m_startTimer.start();
}

void CKrvToolDlg::PostMinimize() {
  // Into the notification area once the window is up; without one the window stays as it is.
  QTimer::singleShot(0, this, [this] { OnSysCommand(SC_MINIMIZE); });
}

bool CKrvToolDlg::ReadParamFile(int kind) {
  const ParamFileResult r = ReadParamImage(kind);
  if (r == PARAM_OK) return true;
  ShowMessage(this, ParamReadMessage(kind, r), kParamMessageCaption,
              ParamMessageHasErrorIcon(kind) ? MsgIcon::Error : MsgIcon::None);
  return false;
}

bool CKrvToolDlg::WriteParamFile(int kind) {
  const ParamFileResult r = WriteParamImage(kind);
  if (r == PARAM_OK) return true;
  // The refused change leaves the image, or the next successful Set would write it after all.
  RestoreParamImage(kind);
  const std::string text = ParamWriteMessage(kind, r);
  if (!text.empty())
    ShowMessage(this, text, kParamMessageCaption, ParamMessageHasErrorIcon(kind) ? MsgIcon::Error : MsgIcon::None);
  return false;
}

bool CKrvToolDlg::ValidateParamFiles() {
  const ParamValidation v = ValidateParamImages();
  Ctl<QLabel>(IDC_INFO_LABEL)->setText(QString::fromStdString(v.infoLabel));
  if (v.pidMismatch) {
    ShowMessage(this, kPidErrorMessage, kPidErrorCaption, MsgIcon::Error);
    EndProgram(1);
    return false;
  }
  for (const ParamWrite& w : v.writes)
    if (w.result != PARAM_OK)
      ShowMessage(this, ParamWriteMessage(w.kind, w.result), kParamMessageCaption,
                  ParamMessageHasErrorIcon(w.kind) ? MsgIcon::Error : MsgIcon::None);
  return true;
}

bool CKrvToolDlg::AccessDevice() {
  for (int kind : {PARAM_LOG, PARAM_GPS}) {
    if (!ReadParamFile(kind)) {
      ShowMessage(this, Format("Device Access failed(%d), please plug out device and then re-try again!", kind),
                  "ERROR", MsgIcon::Error);
      EndProgram(1);
      return false;
    }
  }
  if (!ValidateParamFiles()) return false;

  SysParams.terminateTexts();
  g_strDeviceName = SysParams.deviceNameText();
  if (g_strDeviceName.empty() || g_strDeviceName == " ") g_strDeviceName = "KRV-505";
  FillDeviceSettingTab();
  FillUnitsAndZone();
  setWindowTitle(QString::fromStdString(
      Format("KRV_Tool  SW_Ver:%s   FW_Ver:%d.0", kSoftwareVersion, SysParams.firmwareVersion())));

  g_nLanguage = SysParams.language() >= 5 ? 0 : SysParams.language();
  const int languageCommands[5] = {ID_LANG_ENGLISH, ID_LANG_ZH_TW, ID_LANG_ZH_CN, ID_LANG_GERMAN, ID_LANG_JAPANESE};
  for (int i = 0; i < 5; ++i) MenuAction(languageCommands[i])->setChecked(i == g_nLanguage);
  ApplyLanguage(g_nLanguage);
  FillLogModeTab();
  FillGpsTabs();

  {
    const ShownBusyNote note(&g_pReadingDlg, this);
    LogListing listing;
    const std::filesystem::path folder = LogDeviceFolder();  // taken on this thread
    const StepRun read = RunLongStep([&listing, &folder] { listing = ScanLogStore(folder); });
    if (read == StepRun::Ran) ShowLogListing(listing);
    if (read != StepRun::Ran) ShowMessage(this, "Can't access LOG data!", "NOTE", MsgIcon::Warning);
  }

  const std::string docs = GetSpecialFolderPath(CSIDL_PERSONAL);
  if (docs.empty()) {
    ShowMessage(this, "Communication with Host fail!\n Please plug out the device and then try again.", "ERROR",
                MsgIcon::Error);
    EndProgram(1);
    return false;
  }
  g_strMyDocumentsDir = docs;
  g_strOutputDir = PrepareOutputFolder(docs);
  SweepOutputFolder(g_strOutputDir);
  CopyDriverInfo(g_szStartDir, g_strOutputDir);
  return true;
}

void CKrvToolDlg::SweepOutputFolder(const std::string& folder) {
  g_strListDir = folder;
  if (g_strListDir.empty() || g_strListDir.back() != '/') g_strListDir += '/';
  g_strWorkDir = g_strListDir;
  const std::string own = OwnOutputFolder(GetSpecialFolderPath(CSIDL_PERSONAL));
  // What a kill in a retire left in the trash goes before more files join it.
  RemoveOwnTrashLeftovers(HomeTrashFolder());
  if (!own.empty() && g_strListDir == own) SweepOutputFiles(g_strListDir, HomeTrashFolder());
  // What a crash or kill left half-written: the program's own temporary names only.
  RemoveStaleTempFiles(g_strListDir);
  RemoveStaleTempFiles(ResolveDevicePath(g_szStartDir, {g_strDeviceDir, "SYS"}));
}

void CKrvToolDlg::OnTimer(int id) {
  if (id != kStartTimerId) return;
  m_startTimer.stop();
  // Waited for a step that ended with the window closed: the program ends, nothing is converted.
  if (m_bCloseDone) return;
  // A step of another kind under way (a tool window's analysis): its worker reads what the
  // conversion sets, so the tick comes once it is over.
  if (LongStepRunning() && !ConversionRunning()) {
    const QPointer<CKrvToolDlg> self(this);
    AfterLongStep([self] {
      if (self) self->OnTimer(kStartTimerId);
    });
    return;
  }
  m_startTickArmed = false;
  // The watch first: a note of the tick waits for its OK, and the device may go meanwhile.
  if (!g_bWatcherStarted) {
    StartDriveWatch();
    g_bWatcherStarted = true;
  }
  OnFirstTick();
  ProgramEvent("start-up tick done");
}

void CKrvToolDlg::StartDriveWatch() {
  if (!g_bDeviceDriveValid) return;
  if (m_watch.Start(m_presence, std::chrono::milliseconds(kDriveWatchMs), [] { GoneAction()(); }))
    ProgramEvent("drive watch started");
}

std::string GetSpecialFolderPath(int folderId) {
  if (folderId != CSIDL_PERSONAL) return {};
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) return {};
  std::error_code ec;
  const fs::path path = fs::absolute(fs::path(docs.toStdString()), ec);
  if (ec) return {};
  if (!MakeFoldersChecked(path.string())) return {};
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}
