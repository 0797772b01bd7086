// The Device Setting tab: device name and information, the device PIN, the Bluetooth/device
// power-off time and the motion-sensor power saving, all fields of SYS.BIN. Each command checks
// its entries, changes the image and writes SYS.BIN whole; the writer reports its own failures.
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/KrvToolDlg.h"
#include "app/SettingsTabHelpers.h"
#include "app/SettingsTabIds.h"
#include "app/base/DigitsValidator.h"
#include "app/base/UiTextQt.h"
#include "common/Settings.h"
#include "common/TextCodec.h"
#include "common/UiTextMain.h"
#include "device/ParamFiles.h"
#include "platform/Notifier.h"

using namespace settingstab;

namespace {

// Text of the success box each SYS.BIN command in this file shows, and only after WriteParamFile
// has returned true.
constexpr const char* kSettingOk = "Setting OK.";

}  // namespace

// Every setting command calls this first. A false return means the box has already been shown, and
// the caller must leave the image and the file untouched. g_bLoggedIn is only read here.
bool CKrvToolDlg::RequireLogin() {
  if (g_bLoggedIn) return true;
  ShowMessage(this, "Please Log in, first", "ERROR", MsgIcon::Error);
  return false;
}

// Lays out the groups in one grid: name at row 0 and info at row 1 of column 0, the password group
// across rows 0–1 of column 1, power-off at row 2 and action mode at row 3, both spanning the two
// columns. Each control is registered in m_ctl under its id, so Ctl, SetTexts and SetEnabled can
// reach it later.
void CKrvToolDlg::BuildDeviceSettingTab(QWidget* page) {
  auto* outer = new QVBoxLayout(page);
  auto* frame = AddGroup(IDC_DEVICE_SETTING_GROUP, "[ Device setting ]", page);
  outer->addWidget(frame);
  auto* grid = new QGridLayout(frame);

  auto* name = AddGroup(IDC_DEVICE_NAME_GROUP, "[ Device Name ]", frame);
  auto* nameRow = new QHBoxLayout(name);
  nameRow->addWidget(AddEdit(IDC_DEVICE_NAME, name), 1);
  nameRow->addWidget(AddButton(IDC_CHANGE_DEVICE_NAME, "Change", name));
  grid->addWidget(name, 0, 0);

  auto* info = AddGroup(IDC_DEVICE_INFO_GROUP, "[ Device Info. ]", frame);
  auto* infoRow = new QHBoxLayout(info);
  infoRow->addWidget(AddEdit(IDC_DEVICE_INFO, info), 1);
  infoRow->addWidget(AddButton(IDC_CHANGE_DEVICE_INFO, "Change", info));
  grid->addWidget(info, 1, 0);

  auto* password = AddGroup(IDC_PASSWORD_GROUP, "[ Change Password ]", frame);
  auto* pwGrid = new QGridLayout(password);
  pwGrid->addWidget(AddLabel(IDC_NEW_PASSWORD_LABEL, "New:", password), 0, 0);
  pwGrid->addWidget(AddEdit(IDC_NEW_PASSWORD, password), 0, 1);
  pwGrid->addWidget(AddLabel(IDC_CONFIRM_PASSWORD_LABEL, "Confirm:", password), 1, 0);
  pwGrid->addWidget(AddEdit(IDC_CONFIRM_PASSWORD, password), 1, 1);
  pwGrid->addWidget(AddButton(IDC_CHANGE_PASSWORD, "Change Password", password), 2, 0, 1, 2);
  // Both PIN edits take at most four characters, hidden, and their validator lets only digits be
  // typed. An edit can still be left short or empty, so OnBnClickedChangePassword checks the
  // lengths again.
  for (int id : {IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD}) {
    auto* e = Ctl<QLineEdit>(id);
    e->setMaxLength(4);
    e->setEchoMode(QLineEdit::Password);
    e->setValidator(new DigitsValidator(e));
  }
  grid->addWidget(password, 0, 1, 2, 1);

  auto* autoOff = AddGroup(IDC_AUTO_OFF_GROUP, "[ Timeout for BT/Device auto power off ]", frame);
  auto* offGrid = new QGridLayout(autoOff);
  offGrid->addWidget(AddLabel(IDC_AUTO_OFF_PREFIX, "When no connected over ", autoOff), 0, 0);
  offGrid->addWidget(AddEdit(IDC_AUTO_OFF_SECONDS, autoOff), 0, 1);
  offGrid->addWidget(AddLabel(IDC_AUTO_OFF_SUFFIX, "sec. Auto power off BT/Device", autoOff), 0, 2);
  offGrid->addWidget(AddButton(IDC_SET_AUTO_OFF, "Set", autoOff), 0, 3);
  offGrid->addWidget(AddLabel(IDC_AUTO_OFF_NOTE_ZERO, "0 seconds means that disable this function.", autoOff), 1, 0, 1,
                     4);
  offGrid->addWidget(
      AddLabel(IDC_AUTO_OFF_NOTE_LOG, "If LOG function is enabled, only power off the Bluetooth.", autoOff), 2, 0, 1,
      4);
  grid->addWidget(autoOff, 2, 0, 1, 2);

  auto* shake = AddGroup(IDC_SHAKE_GROUP, "[ Action Mode]", frame);
  auto* shakeGrid = new QGridLayout(shake);
  // These radio buttons are made directly rather than by an Add helper, so they are entered into
  // m_ctl by hand. Sharing the parent shake makes them exclusive within the group.
  auto* off = new QRadioButton("OFF; Always log.", shake);
  auto* on = new QRadioButton("ON; No motion after", shake);
  m_ctl.Add(IDC_SHAKE_OFF, off);
  m_ctl.Add(IDC_SHAKE_ON, on);
  shakeGrid->addWidget(off, 0, 0);
  shakeGrid->addWidget(on, 1, 0);
  shakeGrid->addWidget(AddEdit(IDC_SHAKE_MINUTES, shake), 1, 1);
  shakeGrid->addWidget(AddLabel(IDC_SHAKE_MINUTES_LABEL, "Mins. auto power off", shake), 1, 2);
  shakeGrid->addWidget(AddButton(IDC_SHAKE_SET, "SET", shake), 1, 3);
  grid->addWidget(shake, 3, 0, 1, 2);
  // Row 4 holds nothing and takes the spare height, which keeps the groups packed at the top of
  // the page.
  grid->setRowStretch(4, 1);

  // Digits only, because EditInt reads both edits as whole numbers and the Set handlers then check
  // their ranges.
  for (int id : {IDC_AUTO_OFF_SECONDS, IDC_SHAKE_MINUTES})
    Ctl<QLineEdit>(id)->setValidator(new DigitsValidator(Ctl(id)));
  // Disabled until device access.
  m_ctl.SetEnabled({IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD, IDC_CHANGE_DEVICE_NAME, IDC_CHANGE_PASSWORD,
                    IDC_CHANGE_DEVICE_INFO, IDC_SET_AUTO_OFF, IDC_SHAKE_SET},
                   false);

  // Maps each button id to its handler. Every handler checks the login itself, so an enabled
  // button still cannot write without it.
  ConnectButtons({
      {IDC_CHANGE_DEVICE_NAME, &CKrvToolDlg::OnBnClickedChangeDeviceName},
      {IDC_CHANGE_DEVICE_INFO, &CKrvToolDlg::OnBnClickedChangeDeviceInfo},
      {IDC_CHANGE_PASSWORD, &CKrvToolDlg::OnBnClickedChangePassword},
      {IDC_SET_AUTO_OFF, &CKrvToolDlg::OnBnClickedSetAutoSleep},
      {IDC_SHAKE_SET, &CKrvToolDlg::OnBnClickedShakeSet},
  });
}

// Copies the SYS.BIN image into the page after device access, then enables the commands that were
// disabled at build time. The minutes edit shows noMotionSeconds / 60, truncated: 330 seconds
// shows 5. A shakeMode other than 0 or 1 checks neither radio button and leaves the previous check
// as it was.
void CKrvToolDlg::FillDeviceSettingTab() {
  SetEditText(m_ctl, IDC_DEVICE_NAME, g_strDeviceName);
  SetEditText(m_ctl, IDC_DEVICE_INFO, SysParams.deviceInfoText());
  if (SysParams.shakeMode() == 0) CheckOnly(m_ctl, {IDC_SHAKE_OFF, IDC_SHAKE_ON}, IDC_SHAKE_OFF);
  if (SysParams.shakeMode() == 1) CheckOnly(m_ctl, {IDC_SHAKE_OFF, IDC_SHAKE_ON}, IDC_SHAKE_ON);
  SetEditInt(m_ctl, IDC_SHAKE_MINUTES, SysParams.noMotionSeconds() / 60);
  SetEditInt(m_ctl, IDC_AUTO_OFF_SECONDS, SysParams.autoOffSeconds());
  m_ctl.SetEnabled({IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD, IDC_CHANGE_DEVICE_NAME, IDC_CHANGE_PASSWORD,
                    IDC_CHANGE_DEVICE_INFO, IDC_SET_AUTO_OFF, IDC_SHAKE_SET},
                   true);
}

// Overwrites the English captions given at build time with the texts of the current language. The
// edits and their contents are not touched.
void CKrvToolDlg::ApplyDeviceSettingTexts() {
  m_ctl.SetTexts({
      {IDC_PASSWORD_GROUP, g_txtPasswordGroup},
      {IDC_NEW_PASSWORD_LABEL, g_txtNewPassword},
      {IDC_CONFIRM_PASSWORD_LABEL, g_txtConfirmPassword},
      {IDC_CHANGE_PASSWORD, g_txtPasswordButton},
      {IDC_SHAKE_SET, g_txtSetCaps},
      {IDC_SHAKE_GROUP, g_txtShakeModeGroup},
      {IDC_SHAKE_OFF, g_txtShakeOff},
      {IDC_SHAKE_ON, g_txtShakeOn},
      {IDC_DEVICE_SETTING_GROUP, g_txtDeviceSettingGroup},
      {IDC_DEVICE_NAME_GROUP, g_txtDeviceNameGroup},
      {IDC_CHANGE_DEVICE_NAME, g_txtChangeName},
      {IDC_SHAKE_MINUTES_LABEL, g_txtMinsAutoPowerOff},
      {IDC_AUTO_OFF_GROUP, g_txtBtPowerOffGroup},
      {IDC_AUTO_OFF_SUFFIX, g_txtBtPowerOffSeconds},
      {IDC_AUTO_OFF_PREFIX, g_txtBtNoConnection},
      {IDC_AUTO_OFF_NOTE_ZERO, g_txtBtZeroDisables},
      {IDC_AUTO_OFF_NOTE_LOG, g_txtBtLogNote},
      {IDC_SET_AUTO_OFF, g_txtSetSleep},
      {IDC_DEVICE_INFO_GROUP, g_txtDeviceInfoGroup},
      {IDC_CHANGE_DEVICE_INFO, g_txtChangeInfo},
  });
}

namespace {

// The name and information commands: at most 19 characters, and the text must also fit the
// 19 bytes of its field in the device code page (a double-byte text can need more).
void ChangeSysText(CKrvToolDlg& dlg, int editId, const char* field, const char* tooLong,
                   bool (SysParamsImage::*store)(std::string_view)) {
  // Runs the checks in a fixed order: characters the code page lacks, then the length, then the
  // setter's own fit test. Only when all pass is SYS.BIN written.
  auto* edit = dlg.Ctl<QLineEdit>(editId);
  const QString text = edit->text();
  // A letter the code page lacks would reach the device as "?".
  const std::string missing = AnsiMissingCharacters(text.toStdString());
  // On a refusal the edit is cleared and this function stores nothing, so the device keeps its
  // current text.
  if (!missing.empty()) {
    ShowMessage(&dlg, "The device cannot store these characters of the " + std::string(field) + ": " + missing, "ERROR",
                MsgIcon::Error);
    edit->clear();
    return;
  }
  // The text is refused at 20 or more UTF-16 units before the setter is tried. A shorter text can
  // still fail when the setter returns false. For example, ten double-byte letters pass the first
  // test but need 20 bytes.
  if (text.size() >= 20 || !(SysParams.*store)(text.toStdString())) {
    ShowMessage(&dlg, tooLong, "ERROR", MsgIcon::Error);
    edit->clear();
    return;
  }
  // The setter has already changed the image before this write, and a success box follows only a
  // write that returned true.
  if (dlg.WriteParamFile(PARAM_SYS)) ShowMessage(&dlg, kSettingOk, "Success", MsgIcon::Information);
}

}  // namespace

// The name and information commands differ only in the edit, the field name in the message and the
// SysParamsImage setter passed as a member pointer.
void CKrvToolDlg::OnBnClickedChangeDeviceName() {
  if (!RequireLogin()) return;
  ChangeSysText(*this, IDC_DEVICE_NAME, "Device Name", "The Device Name length too long, max 19 chars.",
                &SysParamsImage::setDeviceNameText);
}

void CKrvToolDlg::OnBnClickedChangeDeviceInfo() {
  if (!RequireLogin()) return;
  ChangeSysText(*this, IDC_DEVICE_INFO, "Device Information", "The Device Information length too long, max 19 chars.",
                &SysParamsImage::setDeviceInfoText);
}

void CKrvToolDlg::OnBnClickedChangePassword() {
  // The PIN guards the device: changing it needs the login like every other setting.
  if (!RequireLogin()) return;
  // An empty new PIN means disabling protection; four digits mean a new PIN. Every other shape is
  // refused.
  auto* newEdit = Ctl<QLineEdit>(IDC_NEW_PASSWORD);
  auto* confirmEdit = Ctl<QLineEdit>(IDC_CONFIRM_PASSWORD);
  const auto clearBoth = [&] {
    newEdit->clear();
    confirmEdit->clear();
  };
  // Lengths are counted in characters. Because of the validator these are digits, and ReadPin
  // converts the four into pin, failing otherwise.
  const qsizetype newLength = newEdit->text().size();
  const qsizetype confirmLength = confirmEdit->text().size();
  int pin = 0;
  // A new entry of 1–3 or more than 4 characters, or four characters ReadPin rejects, is refused,
  // and both edits are cleared.
  if ((newLength != 0 && newLength != 4) || (newLength == 4 && !ReadPin(newEdit->text().toStdString(), pin))) {
    ShowMessage(this, "New Password length should be 4 Number.", "Error", MsgIcon::Error);
    clearBoth();
    return;
  }
  // Here only the confirmation's length is checked. Its content is compared below only when a new
  // PIN was given, and it is ignored when the new edit is empty.
  if (confirmLength != 0 && confirmLength != 4) {
    ShowMessage(this, "Confirm Password length should be 4 Number.", "ERROR", MsgIcon::Error);
    clearBoth();
    return;
  }
  // before holds the stored value ahead of any change. It is used only to do nothing when
  // protection is already off.
  const int32_t before = SysParams.password();
  if (newLength == 4) {
    // Compared as texts: as numbers "0000" would equal an empty confirmation.
    if (newEdit->text() != confirmEdit->text()) {
      // pin is set back to 0 on each way out once it has been read.
      pin = 0;
      ShowMessage(this, "New Password not equal Confirm Password,\nPlease set again", "ERROR", MsgIcon::Error);
      clearBoth();
      return;
    }
    if (!AskYesNo(this, "Are you sure to change psaaword?", "NOTE")) {
      pin = 0;
      return;
    }
    // The image receives the number ScramblePin makes of the PIN, not the four digits as typed.
    SysParams.setPassword(ScramblePin(pin));
    pin = 0;
    if (WriteParamFile(PARAM_SYS)) {
      ShowMessage(this, "Password Changed!", "Password Changed!!", MsgIcon::Information);
    } else {
      // The writer has put the image back: no later write sets a PIN the user was told is not set.
      ShowMessage(this, "Password NOT Changed!\nPlease try again!", "Error!", MsgIcon::Error);
    }
    return;
  }
  // With an empty new PIN and protection already off, nothing happens and no box is shown.
  // Otherwise the user is asked, and kNoPassword is stored.
  if (before == kNoPassword) return;
  if (!AskYesNo(this, "Are you sure to disable password protect?", "NOTE")) return;
  SysParams.setPassword(kNoPassword);
  if (WriteParamFile(PARAM_SYS)) {
    ShowMessage(this, "Disable Password Protect!", "Disable Password Protect!!", MsgIcon::Information);
  } else {
    ShowMessage(this, "Password Protect NOT Disable!\nPlease try again!", "Error!", MsgIcon::Error);
  }
}

// Accepts 0, which turns the function off, or 60–3600 seconds. For example, 30 or 4000 is refused,
// the edit is reset to 600 and the image stays unchanged.
void CKrvToolDlg::OnBnClickedSetAutoSleep() {
  if (!RequireLogin()) return;
  const long long v = EditInt(m_ctl, IDC_AUTO_OFF_SECONDS);
  if ((v != 0 && v < 60) || v > 3600) {
    ShowMessage(this, "Auto sleep counter interval:\n Disable: 0 ; Min: 60 sec. Max: 3600 sec.",
                "Set Auto sleep parameter fail!  ", MsgIcon::Warning);
    SetEditText(m_ctl, IDC_AUTO_OFF_SECONDS, "600");
    return;
  }
  // Lossless, since the largest value accepted (3600) fits uint16_t.
  SysParams.setAutoOffSeconds(static_cast<uint16_t>(v));
  if (WriteParamFile(PARAM_SYS)) ShowMessage(this, kSettingOk, "Success", MsgIcon::Information);
}

// Accepts 1–120 minutes and stores them as seconds, so 5 becomes 300 and 120 becomes 7200, within
// uint16_t. A refusal resets the edit to 5.
void CKrvToolDlg::OnBnClickedShakeSet() {
  if (!RequireLogin()) return;
  // The mode goes into the image before the minutes are checked and stays there on a refusal.
  SysParams.setShakeMode(IsChecked(m_ctl, IDC_SHAKE_OFF) ? 0 : 1);
  const long long m = EditInt(m_ctl, IDC_SHAKE_MINUTES);
  if (m < 1 || m > 120) {
    ShowMessage(this, "Shake mode counter interval:\n Min: 1 min.. Max: 120 mins.", "Set Shake mode parameter fail!  ",
                MsgIcon::Warning);
    SetEditText(m_ctl, IDC_SHAKE_MINUTES, "5");
    return;
  }
  SysParams.setNoMotionSeconds(static_cast<uint16_t>(m * 60));
  if (WriteParamFile(PARAM_SYS)) ShowMessage(this, kSettingOk, "Success", MsgIcon::Information);
}
