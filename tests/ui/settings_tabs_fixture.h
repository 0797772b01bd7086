// Fixture of the settings-tab tests: the main window started in-process on a demo device whose
// parameter files carry junk in their reserved bytes, so every check of the bytes on disk also
// shows that a write changes only the fields of its command (and the written-by-PC byte).
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/KrvToolDlg.h"
#include "app/SettingsTabIds.h"
#include "app/base/SmallDialogs.h"
#include "common/Settings.h"
#include "device/ParamFiles.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace settingstest {

using namespace krvui;

// Offsets of the written-by-PC byte per kind (1..3).
inline constexpr size_t kWrittenByPc[4] = {0, 140, 83, 0};

class SettingsTabTest : public UiTest {
 protected:
  // Demo device (no PIN unless given), reserved bytes filled with junk, `patch` may change the
  // files further; then the whole start-up.
  void Start(int pin = -1,
             const std::function<void(std::string& sys, std::string& log, std::string& gps)>& patch = {}) {
    FixtureDevice device;
    device.pin = pin;
    MakeDevice(StartDir(), device);
    std::string sys = File(PARAM_SYS), log = File(PARAM_LOG), gps = File(PARAM_GPS);
    auto junk = [](std::string& s, size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) s[i] = static_cast<char>(0xA0 + (i % 31));
    };
    junk(sys, 56, 57);
    junk(sys, 62, 66);
    junk(sys, 70, 140);
    junk(log, 28, 83);
    junk(gps, 2, 22);
    if (patch) patch(sys, log, gps);
    krvtest::WriteFile(Path(PARAM_SYS), sys);
    krvtest::WriteFile(Path(PARAM_LOG), log);
    krvtest::WriteFile(Path(PARAM_GPS), gps);
    if (pin >= 0) {
      OnModal([pin](KrvDialog& login) {
        login.Ctl<QLineEdit>(IDC_LOGIN_PASSWORD)->setText(QString::number(pin).rightJustified(4, '0'));
        Click(login, IDOK);
        return login.result();
      });
    }
    dlg = std::make_unique<CKrvToolDlg>();
    ASSERT_TRUE(dlg->OnInitDialog());
    dlg->show();  // keys and clicks reach only controls in view
    for (int kind : {PARAM_SYS, PARAM_LOG, PARAM_GPS}) before[kind] = File(kind);
  }

  fs::path Path(int kind) const { return DeviceDir() / "SYS" / ParamFileName(kind); }
  std::string File(int kind) const { return krvtest::ReadFile(Path(kind)); }
  // The file as it was after start-up, with bytes put at offsets and written-by-PC set.
  std::string Expected(int kind, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> changes) const {
    std::string s = before[kind];
    s[kWrittenByPc[kind]] = 1;
    for (const auto& [offset, bytes] : changes)
      for (size_t i = 0; i < bytes.size(); ++i) s[offset + i] = static_cast<char>(bytes[i]);
    return s;
  }
  static std::vector<uint8_t> Le16(unsigned v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
  static std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }
  void ExpectUnchanged(int kind) const { EXPECT_EQ(File(kind), before[kind]) << ParamFileName(kind); }

  // The file replaced by a folder of its name: the write is refused before anything changes.
  void BlockWrites(int kind) {
    fs::remove(Path(kind));
    fs::create_directory(Path(kind));
  }
  void UnblockWrites(int kind) {
    fs::remove_all(Path(kind));
    krvtest::WriteFile(Path(kind), before[kind]);
  }
  void ExpectWriteFailure(int kind) {
    notifier.Expect(Path(kind).string() + " cannot be used: it is not a regular file.", "ERROR",
                    kind == PARAM_SYS ? MsgIcon::Error : MsgIcon::None);
  }
  void ExpectSuccess(const std::string& text) { notifier.Expect(text, "Success", MsgIcon::Information); }
  void ExpectLogin() { notifier.Expect("Please Log in, first", "ERROR", MsgIcon::Error); }

  void ShowTab(int index) { dlg->Tabs()->setCurrentIndex(index); }
  QLineEdit* Edit(int id) const { return Ctl<QLineEdit>(*dlg, id); }
  // The user goes to the control's tab first: only a control in view takes keys and clicks.
  void Reach(int id) {
    QTabWidget* tabs = dlg->Tabs();
    for (QWidget* w = dlg->Ctl(id); w; w = w->parentWidget()) {
      const int index = tabs->indexOf(w);
      if (index < 0) continue;
      if (tabs->currentIndex() != index) ShowTab(index);
      return;
    }
  }
  // Typed key by key into the field, through its validator.
  void Type(int id, const QString& text) {
    Reach(id);
    TypeInto(Edit(id), text);
  }
  QString Text(int id) const { return Edit(id)->text(); }
  bool Checked(int id) const { return Ctl<QAbstractButton>(*dlg, id)->isChecked(); }
  void Check(int id) const { Ctl<QAbstractButton>(*dlg, id)->setChecked(true); }
  bool Enabled(int id) const { return dlg->Ctl(id)->isEnabled(); }
  bool Shown(int id) const { return !dlg->Ctl(id)->isHidden(); }
  // A choice of the user from the combo's list, by keys.
  void Choose(int comboId, int index) {
    Reach(comboId);
    ChooseEntry(Ctl<QComboBox>(*dlg, comboId), index);
  }
  void Press(int id) const { Click(*dlg, id); }

  std::unique_ptr<CKrvToolDlg> dlg;
  std::string before[4];
};

}  // namespace settingstest
