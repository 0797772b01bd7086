// The settings fields show what the device holds, in the units shown and whole: after a Set that
// the device's field narrows (a clamp, a unit round trip), after a change of units and back, and
// after the program is started again on the same device. Driven by clicks and keys; checked on
// the parameter files' bytes and the fields' texts.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "settings_tabs_fixture.h"
#include "support/ui/UserInput.h"

using namespace settingstest;

namespace {

constexpr int kTransferTab = 1, kGpsParameterTab = 5;
// Offsets in GPS.BIN (slot 4 payload) and LOG.BIN.
constexpr size_t kPAcc = 118 + 6 + 18, kTAcc = 118 + 6 + 20;

struct Field {
  int id;
  const char *same, *other;  // shown in the units of the start, and in the other units
};

class DeviceValuesShown : public SettingsTabTest {
 protected:
  // A device in the given units whose GPS.BIN is on "6. User define", the window shown.
  void StartShown(bool imperial) {
    Start(-1, [imperial](std::string& sys, std::string&, std::string& gps) {
      sys[144] = imperial ? 1 : 0;
      gps[1] = kGpsPresetUser;
    });
    ShowWindow();
  }
  void ShowWindow() {
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(WaitFor([this] { return dlg->isActiveWindow(); }));
  }
  // The program ended and started again on the same device.
  void Restart() {
    dlg.reset();
    ResetGlobals();
    CKrvToolDlg::HoldStartTick(true);
    fs::current_path(StartDir());
    dlg = std::make_unique<CKrvToolDlg>();
    ASSERT_TRUE(dlg->OnInitDialog());
    ShowWindow();
  }
  void ClickTab(int index) {
    QTabBar* bar = dlg->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    ASSERT_EQ(dlg->Tabs()->currentIndex(), index);
  }
  // A click in the field, Control+A, then the text key by key.
  void TypeInto(int id, const QString& text) {
    QLineEdit* field = Edit(id);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    TypeKey(field, Qt::Key_A, Qt::ControlModifier);
    TypeText(field, text);
  }
  void ClickOn(int id) { ClickButton(Ctl<QAbstractButton>(*dlg, id)); }
  // A radio takes a click on its circle and text only, which may end left of its middle.
  void ClickRadio(int id) {
    auto* radio = Ctl<QAbstractButton>(*dlg, id);
    ASSERT_TRUE(radio->isVisible() && radio->isEnabled());
    const int middle = radio->height() / 2;
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(middle, middle));
    ASSERT_TRUE(radio->isChecked()) << id;
  }
  // The other unit system chosen on the Transfer tab by a key, then back to the settings tab.
  void ToggleUnits(int backToTab) {
    ClickTab(kTransferTab);
    auto* units = Ctl<QComboBox>(*dlg, IDC_REFERENCE_UNIT);
    units->setFocus();
    ExpectSuccess("Change reference unit success!");
    TypeKey(units, g_bImperial ? Qt::Key_Up : Qt::Key_Down);
    ClickTab(backToTab);
  }
  void ExpectShown(std::initializer_list<Field> fields, bool same, const char* when) {
    for (const Field& f : fields) EXPECT_EQ(Text(f.id).toStdString(), same ? f.same : f.other) << f.id << " " << when;
  }
  // After the write, a change of units, the change back and a new start.
  void ExpectShownThroughout(std::initializer_list<Field> fields, int tab) {
    ExpectShown(fields, true, "after the write");
    ToggleUnits(tab);
    ExpectShown(fields, false, "in the other units");
    ToggleUnits(tab);
    ExpectShown(fields, true, "back in the first units");
    Restart();
    ClickTab(tab);
    ExpectShown(fields, true, "after a new start");
  }
  uint16_t FileLe16(int kind, size_t offset) const {
    const std::string s = File(kind);
    return static_cast<uint16_t>(static_cast<uint8_t>(s[offset]) | static_cast<uint8_t>(s[offset + 1]) << 8);
  }
};

}  // namespace

TEST_F(DeviceValuesShown, AccuracyMasksShowTheStoredMetresWhole) {
  const struct {
    bool imperial;
    int id;
    const char* typed;
    size_t offset;
    uint16_t stored;
    Field field;
  } cases[] = {
      // 215010 ft is 65535 m, which is 215009 ft, not cut to 16 bits (18401).
      {true, IDC_PACC, "215010", kPAcc, 65535, {IDC_PACC, "215009", "65535"}},
      // Above 32767 m: never shown as a negative number.
      {false, IDC_TACC, "40000", kTAcc, 40000, {IDC_TACC, "40000", "131233"}},
      // 164 ft is 49 m (49.98): the field then says 160 ft.
      {true, IDC_PACC, "164", kPAcc, 49, {IDC_PACC, "160", "49"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ResetGlobals();
    StartShown(c.imperial);
    ClickTab(kGpsParameterTab);
    TypeInto(c.id, c.typed);
    ExpectSuccess("GPS Parameter Setting OK.");
    ClickOn(IDC_SET_GPS_PARAMETER);
    EXPECT_EQ(FileLe16(PARAM_GPS, c.offset), c.stored);
    ExpectShownThroughout({c.field}, kGpsParameterTab);
    dlg.reset();
  }
}

TEST_F(DeviceValuesShown, AFixedPresetStoresTheMetresItShows) {
  StartShown(true);
  ClickTab(kGpsParameterTab);
  auto* preset = Ctl<QComboBox>(*dlg, IDC_GPS_PRESET);
  preset->setFocus();
  ExpectSuccess("GPS Parameter Setting OK.");
  TypeKey(preset, Qt::Key_Home);  // "1. High Accuracy": 50 m, shown as 164 ft
  ASSERT_EQ(preset->currentIndex(), 0);
  EXPECT_EQ(FileLe16(PARAM_GPS, kPAcc), 50);
  EXPECT_EQ(FileLe16(PARAM_GPS, kTAcc), 50);
  EXPECT_EQ(Text(IDC_PACC), "164");
  ToggleUnits(kGpsParameterTab);
  EXPECT_EQ(Text(IDC_PACC), "50");
  EXPECT_EQ(Text(IDC_TACC), "50");
}

TEST_F(DeviceValuesShown, LogModeSpeedsAndDistanceShowWhatTheFieldsHold) {
  const struct {
    bool imperial;
    std::initializer_list<std::pair<int, const char*>> typed;
    std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> bytes;
    std::initializer_list<Field> fields;
  } cases[] = {
      // The Lowest limit is one byte: 255 km/h, its largest, is 158 mph.
      {false,
       {{IDC_SPEED_HIGHEST, "2000"}, {IDC_SPEED_LOWEST, "255"}},
       {{7, {0xD0, 0x07}}, {6, {255}}},
       {{IDC_SPEED_HIGHEST, "2000", "1242"}, {IDC_SPEED_LOWEST, "255", "158"}}},
      // 158 mph is 254 km/h: 157 mph. 325 ft is 99 m: 324 ft. 1242 mph is 1998 km/h: 1241 mph.
      {true,
       {{IDC_SPEED_HIGHEST, "1242"}, {IDC_SPEED_LOWEST, "158"}, {IDC_DISTANCE_INTERVAL, "325"}},
       {{7, {0xCE, 0x07}}, {6, {254}}, {26, {99, 0}}},
       {{IDC_SPEED_HIGHEST, "1241", "1998"}, {IDC_SPEED_LOWEST, "157", "254"}, {IDC_DISTANCE_INTERVAL, "324", "99"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.imperial ? "imperial" : "metric");
    ResetGlobals();
    StartShown(c.imperial);
    ClickTab(kLogModeTabIndex);
    for (const auto& [id, text] : c.typed) TypeInto(id, text);
    ExpectSuccess("User define LOG Mode Setting OK.");
    ClickOn(IDC_SET_LOG_MODE);
    EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, c.bytes));
    ExpectShownThroughout(c.fields, kLogModeTabIndex);
    dlg.reset();
  }
}

TEST_F(DeviceValuesShown, FactorySettingShowsTheFactoryValuesAsTheDeviceHoldsThem) {
  StartShown(true);
  ClickTab(kLogModeTabIndex);
  ExpectSuccess("Factory LOG Mode Setting OK.\n(User define Mode, LOG by Time Interval.)");
  ClickOn(IDC_FACTORY_SETTING);
  // 1 km/h is 0.62 mph: shown as 0, as every later showing of the device's value has it.
  ExpectShownThroughout({{IDC_DISTANCE_INTERVAL, "328", "100"},
                         {IDC_SPEED_HIGHEST, "62", "100"},
                         {IDC_SPEED_LOW, "6", "10"},
                         {IDC_SPEED_LOWEST, "0", "1"}},
                        kLogModeTabIndex);
}

// A band limit typed and stored under any method, the bands' own or another, is what the field
// shows after the Set, in the other units and after a new start (the start-up's check of LOG.BIN
// leaves all five limits as stored).
TEST_F(DeviceValuesShown, BandLimitsShowWhatWasStoredUnderEveryMethod) {
  const struct {
    bool imperial;
    int radio;
    int mixEntry;  // -1: no mix
    uint8_t method;
    int id;
    const char* typed;
    size_t offset;
    uint16_t stored;
    Field field;
  } cases[] = {
      {false, IDC_METHOD_TIME, -1, 3, IDC_SPEED_HIGH, "80", 14, 80, {IDC_SPEED_HIGH, "80", "49"}},
      // 30 mph is 48 km/h: 29 mph.
      {true, IDC_METHOD_HEADING, -1, 1, IDC_SPEED_MIDDLE, "30", 12, 48, {IDC_SPEED_MIDDLE, "29", "48"}},
      // 2 mph is 3 km/h, 1.86 mph: shown as 2, the Low field's least, not 1 or 0.
      {true, IDC_METHOD_MIX, 9, 14, IDC_SPEED_LOW, "2", 10, 3, {IDC_SPEED_LOW, "2", "3"}},
      {false, IDC_METHOD_MIX, 5, 10, IDC_SPEED_LOW, "20", 10, 20, {IDC_SPEED_LOW, "20", "12"}},
      // 40 mph is 64 km/h: 39 mph.
      {true, IDC_METHOD_SPEED, -1, 2, IDC_SPEED_HIGH, "40", 14, 64, {IDC_SPEED_HIGH, "39", "64"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "radio " << c.radio << " mix " << c.mixEntry << " typed " << c.typed);
    ResetGlobals();
    StartShown(c.imperial);
    ClickTab(kLogModeTabIndex);
    ClickRadio(IDC_METHOD_SPEED);
    TypeInto(c.id, c.typed);
    ClickRadio(c.radio);
    if (c.mixEntry >= 0) Choose(IDC_MIX_MODE, c.mixEntry);
    ExpectSuccess("User define LOG Mode Setting OK.");
    ClickOn(IDC_SET_LOG_MODE);
    notifier.Verify();
    const std::string stored = File(PARAM_LOG);
    EXPECT_EQ(stored[5], static_cast<char>(c.method));
    EXPECT_EQ(FileLe16(PARAM_LOG, c.offset), c.stored);
    ExpectShownThroughout({c.field}, kLogModeTabIndex);
    EXPECT_EQ(File(PARAM_LOG), stored);  // the new start found nothing to put back
    dlg.reset();
  }
}
