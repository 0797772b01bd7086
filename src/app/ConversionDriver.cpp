// The command side of a conversion: the Transfer button, the start-up timer's conversion of the
// newest LOG file, and the Reference Zone and Reference Unit settings that conversions use.
// The zone combo's edit text is the zone setting; g_strZoneText holds the zone it puts in force:
// an entry, or the device's own zone, never a text typed that names neither.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <climits>
#include <filesystem>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/SettingsTabIds.h"
#include "app/ZoneCombo.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/Time.h"
#include "convert/ConvertCommon.h"
#include "convert/Dispatcher.h"
#include "device/LogStore.h"
#include "device/ParamFiles.h"
#include "device/SysParams.h"
#include "geotag/ui/GEODlg.h"
#include "platform/FileLookup.h"
#include "platform/Notifier.h"
#include "platform/ShellOpener.h"

namespace fs = std::filesystem;

std::function<void()> g_conversionWorkHook;

bool g_bFirstConversion = true;

namespace {

constexpr char kZoneValueError[] = "Reference Zone value Error: +14 ~ -14, in half hours (-5.75 too) !";

[[maybe_unused]] const bool kResetRegistered = RegisterGlobalsReset([] { g_bFirstConversion = true; });

enum class LogFileCheck { Ok, Missing, Unreadable, Empty };

// Size and record count of a LOG file; a folder is no LOG file.
LogFileCheck CheckLogFile(const fs::path& path, int& records) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status) || fs::is_directory(status)) return LogFileCheck::Missing;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return LogFileCheck::Unreadable;
  if (size < static_cast<uintmax_t>(g_nTesRecordSize)) return LogFileCheck::Empty;
  const uintmax_t count = size / static_cast<uintmax_t>(g_nTesRecordSize);
  records = count > static_cast<uintmax_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
  return LogFileCheck::Ok;
}

bool g_conversionRunning = false;

// Shows the NOTE of a LOG file that cannot be converted; true when it can.
bool LogFileUsable(QWidget* owner, const fs::path& path, const char* emptyText, int& records) {
  switch (CheckLogFile(path, records)) {
    case LogFileCheck::Missing:
      ShowMessage(owner, "That LOG file not exist.", "NOTE", MsgIcon::Warning);
      return false;
    case LogFileCheck::Unreadable:
      ShowMessage(owner, "Can't access LOG data!", "NOTE", MsgIcon::Warning);
      return false;
    case LogFileCheck::Empty:
      ShowMessage(owner, emptyText, "NOTE", MsgIcon::Warning);
      return false;
    case LogFileCheck::Ok:
      break;
  }
  return true;
}

// A typed "day/file" name is looked up as the device's names are: exact case first, then not.
fs::path TypedLogPath(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos) return LogRowPath(text);
  return fs::path(ResolveDevicePath(g_szStartDir, {g_strDeviceDir, std::string_view(text).substr(0, slash),
                                                   std::string_view(text).substr(slash + 1)}));
}

}  // namespace

// ---- zone and units ----

void CKrvToolDlg::FillUnitsAndZone() {
  const int units = SysParams.units() >= 2 ? 0 : SysParams.units();
  g_bImperial = units == 1;
  auto* unitCombo = Ctl<QComboBox>(IDC_REFERENCE_UNIT);
  {
    const QSignalBlocker block(unitCombo);
    unitCombo->setCurrentIndex(units);
  }
  auto* zone = Ctl<ZoneCombo>(IDC_REFERENCE_ZONE);
  zone->ShowZone(DeviceZoneText());
  g_strZoneText = zone->currentText().toStdString();
  g_dZoneHours = ParseDouble(g_strZoneText);
  FormatZoneSuffix();
  g_bZoneChosen = true;
}

QString CKrvToolDlg::DeviceZoneText() {
  const double hours = static_cast<float>(SysParams.zoneHundredths()) / 100.0f;
  return QString::fromStdString(hours >= 0 ? Format("+%g", hours) : Format("%g", hours));
}

QString CKrvToolDlg::ZoneInForce(const QString& text) {
  const int entry = ZoneEntryOfText(text);
  if (entry >= 0) return QString::fromLatin1(kZoneEntries[entry]);
  return text == DeviceZoneText() ? text : QString();
}

void CKrvToolDlg::UpdateZoneOffset() {
  // Also run on short-lived objects without a window: g_strZoneText follows the main window's
  // combo as it changes, a typed text only once it names a zone.
  RefreshZoneOffset();
}

void CKrvToolDlg::OnReferenceZoneRefused(const QString& text) {
  auto* zone = Ctl<ZoneCombo>(IDC_REFERENCE_ZONE);
  const QString device = DeviceZoneText();
  {
    const QSignalBlocker block(zone);
    zone->ShowZone(device);
  }
  m_zoneText = m_zoneTextBefore = device;
  if (g_hMainWnd == this) g_strZoneText = device.toStdString();
  if (text == device) return;  // the device's own zone typed again
  ShowMessage(this, kZoneValueError, "Error!", MsgIcon::Error);
}

void CKrvToolDlg::OnCbnSelchangeReferenceZone() {
  auto* zone = Ctl<ZoneCombo>(IDC_REFERENCE_ZONE);
  // The combo and the zone setting go back to the zone shown before the choice. Taken before
  // the login box: its loop runs the queued call that counts the chosen text as shown.
  QString before = m_zoneTextBefore;
  if (ZoneInForce(before).isEmpty()) before = DeviceZoneText();  // a typed text never in force
  if (!RequireLogin()) {
    {
      const QSignalBlocker block(zone);
      zone->ShowZone(before);
    }
    m_zoneText = m_zoneTextBefore = before;
    if (g_hMainWnd == this) g_strZoneText = ZoneInForce(before).toStdString();
    return;
  }
  g_bZoneChosen = true;
  const int index = zone->currentIndex();
  const char* text = index >= 0 && index < kZoneEntryCount ? kZoneEntries[index] : "+0";
  if (g_hMainWnd == this) g_strZoneText = text;  // a typed text that chose it too
  SysParams.setZoneHundredths(static_cast<int16_t>(static_cast<int>(ParseDouble(text) * 100)));
  if (WriteParamFile(PARAM_SYS)) ShowMessage(this, "Reference Zone Setting OK.", "Success", MsgIcon::Information);
}

void CKrvToolDlg::OnCbnSelchangeReferenceUnit() {
  auto* units = Ctl<QComboBox>(IDC_REFERENCE_UNIT);
  const bool before = g_bImperial;
  if (!RequireLogin()) {
    const QSignalBlocker block(units);
    units->setCurrentIndex(before ? 1 : 0);
    return;
  }
  int index = units->currentIndex();
  if (index < 0 || index > 1) {
    index = 0;
    const QSignalBlocker block(units);
    units->setCurrentIndex(0);
  }
  g_bImperial = index == 1;
  SysParams.setUnits(g_bImperial ? 1 : 0);
  if (g_bImperial == before) return;
  if (!WriteParamFile(PARAM_SYS)) {
    ShowMessage(this, "Change reference unit fail!", "Fail", MsgIcon::Error);
    g_bImperial = before;  // the writer has put the image back
    const QSignalBlocker block(units);
    units->setCurrentIndex(before ? 1 : 0);
    return;
  }
  ShowMessage(this, "Change reference unit success!", "Success", MsgIcon::Information);
  ApplyLanguage(g_nLanguage);
  if (g_pGeoDlg) GEODlg::ApplyUnitChange();  // open or closed: its altitude edit follows

  // The device's values again, in the new unit.
  const auto* logType = Ctl<QComboBox>(IDC_LOG_TYPE);
  const int type = logType ? logType->currentIndex() : 0;
  if (type != 0)
    FillLogModePreset(type);
  else
    ShowLogUnitValues();
  ShowGpsUnitValues();
}

// ---- the Transfer command ----

void CKrvToolDlg::OnBnClickedTransfer() {
  if (g_conversionRunning) return;
  TransferLog(SelectedFormatIndex() + 1);
}

bool ConversionRunning() {
  return g_conversionRunning;
}

void CKrvToolDlg::TransferLog(int type) {
  if (g_conversionRunning) return;  // one conversion at a time
  // A zone typed and not yet taken is taken or refused first; a refused one converts nothing.
  if (!Ctl<ZoneCombo>(IDC_REFERENCE_ZONE)->EndTyping()) return;
  const std::string text = Ctl<QComboBox>(IDC_LOG_COMBO)->currentText().toStdString();
  if (text.empty()) {
    ShowMessage(this, "Select a LOG file (*.tes) first.", "NOTE", MsgIcon::Warning);
    return;
  }
  const fs::path path = TypedLogPath(text);
  int records = 0;
  if (!LogFileUsable(this, path, "This track not record any points!", records)) return;
  g_nLogPoints = records;
  g_strLogPath = path.string();
  RunConversion(type);
  g_strLogPath.clear();
  g_nLogPoints = 0;
}

void CKrvToolDlg::RunConversion(int type) {
  const int threeD = Ctl<QCheckBox>(IDC_THREE_D_TRACK)->isChecked() ? 1 : 0;
  auto* status = Ctl<QLabel>(IDC_STATUS_LINE);
  status->setText("Converting...");
  status->repaint();
  // Only the first conversion of a run (normally the start-up one) has the busy note.
  const bool firstNote = !g_pConvertingDlg && g_bFirstConversion;
  ShownBusyNote note(firstNote ? &g_pConvertingDlg : nullptr, this);
  if (firstNote) g_bFirstConversion = false;
  const ConvertResult result = ConvertTrack(type, g_strLogPath, threeD);
  if (ConvertResultHasOutputs(result)) {
    status->setText("");
    note.Close();
    if (result != CONV_OK) ShowMessage(this, ConvertResultMessage(result), "NOTE", MsgIcon::Warning);
    ListOutputFiles(type);
  } else {
    // The status line says what the box says while it is up.
    status->setText("Convert Failed!");
    ShowMessage(this, m_convertMessage, "ERROR", MsgIcon::Error);  // over the note
  }
  note.Close();
  CloseWindowsKept();
}

void CKrvToolDlg::CloseWindowsKept() {
  // Closed now that the outputs are whole and the result has been said, as the user asked.
  const KeptCloses windows = std::move(m_closesKept);
  m_closesKept.clear();
  if (CloseKeptWindows(windows, this)) m_bClosedAfterConversion = true;
}

ConvertResult CKrvToolDlg::ConvertTrack(int type, const std::string& logPath, int threeD) {
  UpdateZoneOffset();
  // Everything the run reads, taken here on the window thread: the worker reads no setting and
  // writes no global; what it gives back is recorded below, once it has ended.
  const ConvertRequest request = ConvertRequestFromSettings(type, logPath, threeD);
  // The core touches no window; the user-interface thread meanwhile only paints and runs timers.
  ConvertOutcome outcome;
  outcome.result = CONV_ERR_FAILED;
  StepRun ran = StepRun::Failed;
  {
    // Cleared on every way out, so a failed step leaves the next Transfer free to run.
    const QScopedValueRollback<bool> running(g_conversionRunning, true);
    ran = RunLongStep(
        [&] {
          if (g_conversionWorkHook) g_conversionWorkHook();
          outcome = ConvertLog(request);
        },
        &m_closesKept);
  }
  // Asked while another step was under way (its input refused, so no command of the user's), no
  // worker could be started, or the work failed (memory, threads).
  if (ran != StepRun::Ran) {
    outcome = ConvertOutcome{};
    outcome.result = CONV_ERR_FAILED;
  }
  m_convertMessage = ConvertOutcomeMessage(outcome);
  if (ran != StepRun::Ran) return CONV_ERR_FAILED;
  if (outcome.logPoints > 0) g_nLogPoints = outcome.logPoints;  // the rows kept
  return static_cast<ConvertResult>(outcome.result);
}

// ---- the start-up conversion ----

void CKrvToolDlg::OnFirstTick() {
  RetireBusyNote(g_pReadingDlg);  // one left over from device access
  g_pReadingDlg = nullptr;
  if (g_conversionRunning) return;  // a Transfer conversion is under way: no second one
  if (g_strNewestLog.empty()) {
    ShowMessage(this, "NO LOG Data!", "NOTE", MsgIcon::Warning);
    return;
  }
  const fs::path path = LogRowPath(g_strNewestLog);
  int records = 0;
  if (!LogFileUsable(this, path, "The last track not record any points!", records)) return;
  g_nLogPoints = records;
  g_strLogPath = path.string();
  RunConversion(FMT_GOOGLE_MAPS);
  const QListWidget* output = Ctl<QListWidget>(IDC_OUTPUT_LIST);
  // No page for a program closed meanwhile.
  if (output->count() > 0 && !m_bClosedAfterConversion && !m_bCloseDone) {
    const std::string row = output->item(output->count() - 1)->text().toStdString();
    if (row.find('/') == std::string::npos && row.find("..") == std::string::npos)
      OpenOutputPath(FMT_GOOGLE_MAPS, g_strOutputDir + row);
  }
  g_strLogPath.clear();
  g_nLogPoints = 0;
}
