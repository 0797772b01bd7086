// The Device Setting tab driven by control id after a real start-up: what device access shows,
// the name, information, power-off and action-mode commands with their range checks, the PIN
// change, the login test and failed writes, each checked against the bytes of SYS.BIN on disk.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "device/SysParams.h"
#include "platform/CodePage.h"
#include "settings_tabs_fixture.h"

using namespace settingstest;

namespace {

class DeviceSettingTab : public SettingsTabTest {};

// Builds a 20-byte field as it should appear in SYS.BIN: the text's bytes from the start, zeros
// after. For example, "My logger" gives 9 bytes and 11 zeros. Callers pass at most 19 bytes, so at
// least one zero always ends the field.
std::vector<uint8_t> Field20(const std::string& text) {
  std::vector<uint8_t> bytes(20, 0);
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

}  // namespace

// The braces end the fresh dialog's life before Start builds the fixture's own dialog on the
// device.
TEST_F(DeviceSettingTab, DeviceAccessFillsAndEnablesTheTab) {
  {
    CKrvToolDlg fresh;  // before device access the commands are off
    for (int id : {IDC_CHANGE_DEVICE_NAME, IDC_CHANGE_PASSWORD, IDC_NEW_PASSWORD, IDC_SET_AUTO_OFF, IDC_SHAKE_SET})
      EXPECT_FALSE(fresh.Ctl(id)->isEnabled()) << id;
  }
  // Start's callback edits the SYS.BIN image before start-up. Byte 59 is cleared so that bytes 58
  // and 59, read as a little-endian 16-bit number, hold exactly 130. That shows as "2" because the
  // 10 seconds left over are dropped.
  Start(-1, [](std::string& sys, std::string&, std::string&) {
    sys[55] = 1;                       // shake mode on
    sys[58] = static_cast<char>(130);  // 130 s: whole minutes shown
    sys[59] = 0;
  });
  EXPECT_EQ(Text(IDC_DEVICE_NAME), "KRV-505");
  EXPECT_EQ(Text(IDC_DEVICE_INFO), "Demo logger");
  EXPECT_TRUE(Checked(IDC_SHAKE_ON));
  EXPECT_FALSE(Checked(IDC_SHAKE_OFF));
  EXPECT_EQ(Text(IDC_SHAKE_MINUTES), "2");
  EXPECT_EQ(Text(IDC_AUTO_OFF_SECONDS), "600");
  for (int id : {IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD, IDC_CHANGE_DEVICE_NAME, IDC_CHANGE_PASSWORD,
                 IDC_CHANGE_DEVICE_INFO, IDC_SET_AUTO_OFF, IDC_SHAKE_SET})
    EXPECT_TRUE(Enabled(id)) << id;
  // No password at start-up: the group and button offer to enable one.
  EXPECT_EQ(Ctl<QGroupBox>(*dlg, IDC_PASSWORD_GROUP)->title(), "[ Enable Password ]");
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_CHANGE_PASSWORD)->text(), "Enable Password");
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_SET_AUTO_OFF)->text(), "Set");
  EXPECT_EQ(Edit(IDC_NEW_PASSWORD)->echoMode(), QLineEdit::Password);
}

// The name lives at offset 4 and the information at offset 24, each a 20-byte field; both go
// through the same accepted and refused texts.
TEST_F(DeviceSettingTab, NameAndInformationAreStoredUpTo19Characters) {
  Start();
  const struct {
    int edit, button;
    size_t offset;
    const char* tooLong;
  } fields[] = {
      {IDC_DEVICE_NAME, IDC_CHANGE_DEVICE_NAME, 4, "The Device Name length too long, max 19 chars."},
      {IDC_DEVICE_INFO, IDC_CHANGE_DEVICE_INFO, 24, "The Device Information length too long, max 19 chars."},
  };
  for (const auto& f : fields) {
    // These are the longest text accepted (19), an empty one that clears the field to zeros, and
    // an ordinary one. The before image is updated after each write so the next Expected is built
    // on the file as just written.
    for (const std::string& text : {std::string(19, 'N'), std::string(), std::string("My logger")}) {
      Type(f.edit, QString::fromStdString(text));
      ExpectSuccess("Setting OK.");
      Press(f.button);
      EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{f.offset, Field20(text)}})) << text;
      before[PARAM_SYS] = File(PARAM_SYS);
    }
    // One character past the limit is refused: the edit is cleared and the file keeps the last
    // accepted text.
    Type(f.edit, QString(20, 'N'));
    notifier.Expect(f.tooLong, "ERROR", MsgIcon::Error);
    Press(f.button);
    EXPECT_EQ(Text(f.edit), "");
    ExpectUnchanged(PARAM_SYS);
  }
}

// The limit is counted in the device code page's bytes, not in characters. In CP950 each of these
// characters takes two bytes, so 10 characters make 20 bytes and are refused, while 5 make 10
// bytes and are stored.
TEST_F(DeviceSettingTab, ANameThatNeedsMoreThan19BytesIsRefusedLikeALongOne) {
  Start();
  g_strCodePage = "CP950";
  Type(IDC_DEVICE_NAME, QString::fromUtf8("軌跡記錄器軌跡記錄器"));  // 10 characters, 20 bytes
  notifier.Expect("The Device Name length too long, max 19 chars.", "ERROR", MsgIcon::Error);
  Press(IDC_CHANGE_DEVICE_NAME);
  ExpectUnchanged(PARAM_SYS);
  Type(IDC_DEVICE_NAME, QString::fromUtf8("軌跡記錄器"));
  ExpectSuccess("Setting OK.");
  Press(IDC_CHANGE_DEVICE_NAME);
  std::string big5;
  // The expected bytes come from the same conversion the program uses, and the size check pins
  // them at two bytes per character.
  ASSERT_TRUE(Utf8ToCodePage("軌跡記錄器", "CP950", big5));
  ASSERT_EQ(big5.size(), 10u);
  EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{4, Field20(big5)}}));
}

TEST_F(DeviceSettingTab, LettersTheCodePageLacksAreRefusedByNameAndNothingIsWritten) {
  Start();
  const struct {
    const char* codePage;
    int edit, button;
    const char* text;
    const char* message;
  } cases[] = {
      {"CP1252", IDC_DEVICE_NAME, IDC_CHANGE_DEVICE_NAME, "Tour \u4E2D\u6587 \u4E2D",
       "The device cannot store these characters of the Device Name: \u4E2D\u6587"},
      {"CP950", IDC_DEVICE_INFO, IDC_CHANGE_DEVICE_INFO, "Info \uAC00",
       "The device cannot store these characters of the Device Information: \uAC00"},
  };
  // Only the characters the code page lacks are named, each once. In "Tour 中文 中" the message lists
  // 中文, and the repeated 中 is not listed again.
  for (const auto& c : cases) {
    g_strCodePage = c.codePage;
    Type(c.edit, QString::fromUtf8(c.text));
    notifier.Expect(c.message, "ERROR", MsgIcon::Error);
    Press(c.button);
    notifier.Verify();
    EXPECT_EQ(Text(c.edit), "");
    ExpectUnchanged(PARAM_SYS);
  }
  // What the code page holds, a composed accent too, is stored.
  g_strCodePage = "CP1252";
  // "e" followed by a combining acute becomes the single CP1252 byte 0xE9, so four bytes are
  // stored: "Caf\xE9".
  Type(IDC_DEVICE_NAME, QString::fromUtf8("Cafe\u0301"));
  ExpectSuccess("Setting OK.");
  Press(IDC_CHANGE_DEVICE_NAME);
  EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{4, Field20("Caf\xE9")}}));
}

// Accepted values are stored as a little-endian 16-bit number at offset 60.
TEST_F(DeviceSettingTab, AutoPowerOffAcceptsZeroAndSixtyToThirtySixHundred) {
  Start();
  for (const char* text : {"0", "60", "3600"}) {
    Type(IDC_AUTO_OFF_SECONDS, text);
    ExpectSuccess("Setting OK.");
    Press(IDC_SET_AUTO_OFF);
    EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{60, Le16(std::stoi(text))}})) << text;
  }
  before[PARAM_SYS] = File(PARAM_SYS);
  // These are the values just outside the range, a value inside the gap between 0 and 60, and a
  // number too large for any int. Each gets the same warning, and the field goes back to 600, the
  // start-up value, not the 3600 last written.
  for (const char* text : {"59", "3601", "1", "99999999999999999999999"}) {
    Type(IDC_AUTO_OFF_SECONDS, text);
    notifier.Expect("Auto sleep counter interval:\n Disable: 0 ; Min: 60 sec. Max: 3600 sec.",
                    "Set Auto sleep parameter fail!  ", MsgIcon::Warning);
    Press(IDC_SET_AUTO_OFF);
    EXPECT_EQ(Text(IDC_AUTO_OFF_SECONDS), "600") << text;
  }
  ExpectUnchanged(PARAM_SYS);
}

// A minute count outside 1 to 120 is refused and the field returns to 5, but the mode chosen by
// the radio stays in SysParams.
TEST_F(DeviceSettingTab, ActionModeStoresMinutesAsSecondsAndKeepsTheModeOfARefusal) {
  Start();
  for (const char* text : {"0", "121"}) {
    Check(IDC_SHAKE_ON);
    Type(IDC_SHAKE_MINUTES, text);
    notifier.Expect("Shake mode counter interval:\n Min: 1 min.. Max: 120 mins.", "Set Shake mode parameter fail!  ",
                    MsgIcon::Warning);
    Press(IDC_SHAKE_SET);
    EXPECT_EQ(Text(IDC_SHAKE_MINUTES), "5");
  }
  ExpectUnchanged(PARAM_SYS);
  EXPECT_EQ(SysParams.shakeMode(), 1);  // in the image already: it goes with the next write
  // Here 600 is typed, the value already at offset 60. The only byte this write changes is
  // therefore the mode at 55, which was kept from the refused attempts.
  Type(IDC_AUTO_OFF_SECONDS, "600");
  ExpectSuccess("Setting OK.");
  Press(IDC_SET_AUTO_OFF);
  EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{55, {1}}}));

  // The minutes are stored as seconds, minutes times 60, little-endian at offset 58, with the mode
  // byte at 55. For example, 120 minutes gives 7200 and 1 minute gives 60.
  const struct {
    int radio;
    const char* minutes;
    uint8_t mode;
    unsigned seconds;
  } accepted[] = {{IDC_SHAKE_ON, "120", 1, 7200}, {IDC_SHAKE_OFF, "1", 0, 60}};
  for (const auto& c : accepted) {
    Check(c.radio);
    Type(IDC_SHAKE_MINUTES, c.minutes);
    ExpectSuccess("Setting OK.");
    Press(IDC_SHAKE_SET);
    EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{55, {c.mode}}, {58, Le16(c.seconds)}})) << c.minutes;
  }
}

// With the login gone, every button, including the password change with matching entries, only
// asks for the login; nothing is written and no PIN enters SysParams.
TEST_F(DeviceSettingTab, EveryCommandNeedsTheLogin) {
  Start();
  g_bLoggedIn = false;
  Type(IDC_NEW_PASSWORD, "1234");
  Type(IDC_CONFIRM_PASSWORD, "1234");
  for (int button :
       {IDC_CHANGE_DEVICE_NAME, IDC_CHANGE_DEVICE_INFO, IDC_SET_AUTO_OFF, IDC_SHAKE_SET, IDC_CHANGE_PASSWORD}) {
    ExpectLogin();
    Press(button);
  }
  ExpectUnchanged(PARAM_SYS);
  EXPECT_EQ(SysParams.password(), kNoPassword);
}

// Every refusal clears both edits and asks no question. An empty confirmation against four digits
// counts as a mismatch, while a three-digit one is a length error.
TEST_F(DeviceSettingTab, PasswordEntriesAreCheckedBeforeAnyQuestion) {
  Start();
  const struct {
    const char *newPin, *confirm, *message, *caption;
  } cases[] = {
      {"4711", "", "New Password not equal Confirm Password,\nPlease set again", "ERROR"},
      {"4711", "4712", "New Password not equal Confirm Password,\nPlease set again", "ERROR"},
      // As numbers "0000" equals an empty confirmation; as texts it does not.
      {"0000", "", "New Password not equal Confirm Password,\nPlease set again", "ERROR"},
      {"47", "47", "New Password length should be 4 Number.", "Error"},
      {"", "47", "Confirm Password length should be 4 Number.", "ERROR"},
      {"4711", "471", "Confirm Password length should be 4 Number.", "ERROR"},
  };
  for (const auto& c : cases) {
    Type(IDC_NEW_PASSWORD, c.newPin);
    Type(IDC_CONFIRM_PASSWORD, c.confirm);
    notifier.Expect(c.message, c.caption, MsgIcon::Error);
    Press(IDC_CHANGE_PASSWORD);
    EXPECT_EQ(Text(IDC_NEW_PASSWORD), "") << c.newPin << "/" << c.confirm;
    EXPECT_EQ(Text(IDC_CONFIRM_PASSWORD), "");
  }
  // Both empty on a device without a password: nothing at all.
  Press(IDC_CHANGE_PASSWORD);
  // After the final press the file still matches the start-up image.
  ExpectUnchanged(PARAM_SYS);
}

// Characters inserted one by one: the letter and the minus are dropped, and only four digits fit,
// so "12a3-456" ends as "1234".
TEST_F(DeviceSettingTab, TheNumberEditsTakeDigitsOnly) {
  Start();
  QLineEdit* edit = Edit(IDC_NEW_PASSWORD);
  for (QChar c : QString("12a3-456")) edit->insert(QString(c));
  EXPECT_EQ(edit->text(), "1234");
  // The number fields take digit keys only: a comma, a sign or a letter never gets in.
  for (int id : {IDC_AUTO_OFF_SECONDS, IDC_SHAKE_MINUTES, IDC_CONFIRM_PASSWORD}) {
    // From "6,0-x0" only the digits remain: "600".
    Type(id, "6,0-x0");
    EXPECT_EQ(Text(id), "600") << id;
  }
}

// "0815" is taken as the number 815. ScramblePin turns it into the value stored as a little-endian
// 32-bit number at offset 66, and only after Yes; No leaves the file and SysParams untouched.
TEST_F(DeviceSettingTab, NewPinIsStoredScrambledAfterYes) {
  Start();
  Type(IDC_NEW_PASSWORD, "0815");
  Type(IDC_CONFIRM_PASSWORD, "0815");
  notifier.ExpectQuestion("Are you sure to change psaaword?", "NOTE", MsgAnswer::No);
  Press(IDC_CHANGE_PASSWORD);
  ExpectUnchanged(PARAM_SYS);
  EXPECT_EQ(SysParams.password(), kNoPassword);

  notifier.ExpectQuestion("Are you sure to change psaaword?", "NOTE", MsgAnswer::Yes);
  notifier.Expect("Password Changed!", "Password Changed!!", MsgIcon::Information);
  Press(IDC_CHANGE_PASSWORD);
  EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{66, Le32(static_cast<uint32_t>(ScramblePin(815)))}}));
  EXPECT_EQ(Text(IDC_NEW_PASSWORD), "0815");  // the edits keep their contents
  EXPECT_TRUE(g_bNoPassword);                 // the start-up state, not the new one
}

// Start(4711) gives a device with a PIN, so the button offers a change. An empty New entry means
// disabling, and that write puts 0xFFFFFFFF at offset 66.
TEST_F(DeviceSettingTab, EmptyEntriesDisableAnExistingPassword) {
  Start(4711);
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_CHANGE_PASSWORD)->text(), "Change Password");
  notifier.ExpectQuestion("Are you sure to disable password protect?", "NOTE", MsgAnswer::No);
  Press(IDC_CHANGE_PASSWORD);
  ExpectUnchanged(PARAM_SYS);
  Type(IDC_CONFIRM_PASSWORD, "1234");  // the confirmation does not matter when New is empty
  notifier.ExpectQuestion("Are you sure to disable password protect?", "NOTE", MsgAnswer::Yes);
  notifier.Expect("Disable Password Protect!", "Disable Password Protect!!", MsgIcon::Information);
  Press(IDC_CHANGE_PASSWORD);
  EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{66, Le32(0xFFFFFFFFu)}}));
}

TEST_F(DeviceSettingTab, FailedWritesNeverSaySettingOk) {
  Start(4711);
  // From here every write of SYS.BIN fails. Each command must report the failure instead of
  // "Setting OK.", and the password commands add their own error.
  BlockWrites(PARAM_SYS);
  Type(IDC_DEVICE_NAME, "Other");
  ExpectWriteFailure(PARAM_SYS);
  Press(IDC_CHANGE_DEVICE_NAME);
  Type(IDC_AUTO_OFF_SECONDS, "120");
  ExpectWriteFailure(PARAM_SYS);
  Press(IDC_SET_AUTO_OFF);

  Type(IDC_NEW_PASSWORD, "1111");
  Type(IDC_CONFIRM_PASSWORD, "1111");
  notifier.ExpectQuestion("Are you sure to change psaaword?", "NOTE", MsgAnswer::Yes);
  ExpectWriteFailure(PARAM_SYS);
  notifier.Expect("Password NOT Changed!\nPlease try again!", "Error!", MsgIcon::Error);
  Press(IDC_CHANGE_PASSWORD);
  // The confirmation still holds 1111, which does not count once New is empty, so this press asks
  // to disable the password.
  Type(IDC_NEW_PASSWORD, "");
  notifier.ExpectQuestion("Are you sure to disable password protect?", "NOTE", MsgAnswer::Yes);
  ExpectWriteFailure(PARAM_SYS);
  notifier.Expect("Password Protect NOT Disable!\nPlease try again!", "Error!", MsgIcon::Error);
  Press(IDC_CHANGE_PASSWORD);
  // A PIN the user was told is not set never reaches the device with a later write.
  EXPECT_EQ(SysParams.password(), ScramblePin(4711));

  // Writes work again, and the next accepted command shows what a failed one left behind in
  // SysParams.
  UnblockWrites(PARAM_SYS);
  Type(IDC_SHAKE_MINUTES, "5");
  ExpectSuccess("Setting OK.");
  Press(IDC_SHAKE_SET);
  // A change whose write failed never rides along with a later one: only the shake time is new.
  EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{58, Le16(300)}}));
}

TEST_F(DeviceSettingTab, CaptionsFollowTheDevicesLanguageAndKeepComboSelections) {
  // Byte 143 of SYS.BIN picks the language of the captions and byte 4 of LOG.BIN the log type. The
  // translated captions must not reset the combos' selections or their items.
  Start(-1, [](std::string& sys, std::string& log, std::string&) {
    sys[143] = 3;  // German
    log[4] = 2;    // bicycle
  });
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_COLD_START)->text(), "Kaltstart");
  EXPECT_EQ(Ctl<QGroupBox>(*dlg, IDC_LOG_MODE_GROUP)->title(), "[ LOG-Modus ]");
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_CHANGE_PASSWORD)->text(), "Passwort ändern");
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_LOG_TYPE)->currentIndex(), 2);
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GPS_PRESET)->currentIndex(), 2);
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GPS_PRESET)->count(), 6);
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_MIX_MODE)->itemText(0), "LOGMODE_MIX_HTDS");  // the same in every language
}
