// The LOG Mode tab: the logger's LOG type (user define, walk, bicycle, car) and, for the user's
// own type, the log method with its intervals and speed bands, all in LOG.BIN. The device keeps
// metres, km/h and seconds; with imperial units the tab shows and takes feet and mph and converts.
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <string>

#include "app/KrvToolDlg.h"
#include "app/SettingsTabHelpers.h"
#include "app/SettingsTabIds.h"
#include "app/base/DigitsValidator.h"
#include "app/base/UiTextQt.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "common/Units.h"
#include "device/ParamFiles.h"
#include "platform/Notifier.h"

using namespace settingstab;

namespace {

// The combo index i stands for method LOG_METHOD_MIX_FIRST + i, both in MixMethod and when
// ShowLogMethodFields selects an entry, so this order must stay in step with the mix rows of
// kMethodLayout, whose comments name the same mixes in the same order. ApplyLogModeTexts refills
// the combo with these same keys in every language.
constexpr const char* kMixEntries[11] = {"LOGMODE_MIX_HTDS", "LOGMODE_MIX_HTS", "LOGMODE_MIX_HTD", "LOGMODE_MIX_HDS",
                                         "LOGMODE_MIX_TDS",  "LOGMODE_MIX_HT",  "LOGMODE_MIX_HD",  "LOGMODE_MIX_HS",
                                         "LOGMODE_MIX_TD",   "LOGMODE_MIX_TS",  "LOGMODE_MIX_DS"};
// The combo index is the LOG type value itself: FillLogModeTab selects LogParams.logType()
// directly, FillLogModePreset switches on 0 to 3, and the Set handler stores the index.
// ApplyLogModeTexts replaces these texts with translated ones in the same order.
constexpr const char* kLogTypeEntries[4] = {"0. User Define ", "1. Walk", "2. Bicycle", "3. Car"};

// Enabled and disabled together by ShowLogMethodFields; which radio is checked is set through
// CheckOnly and RadioOfMethod, not through this order.
constexpr int kRadios[6] = {IDC_METHOD_DISABLE, IDC_METHOD_TIME,  IDC_METHOD_DISTANCE,
                            IDC_METHOD_HEADING, IDC_METHOD_SPEED, IDC_METHOD_MIX};
// The order is read by position in ApplyUserLogMode: v[0] time, v[1] distance, v[2] heading, v[3]
// to v[7] the speeds from Highest to Lowest, and v[8] to v[11] the band seconds from High to
// Lowest. Reordering it silently mixes up what is checked and stored.
constexpr int kEdits[12] = {IDC_TIME_INTERVAL,       IDC_DISTANCE_INTERVAL, IDC_HEADING,
                            IDC_SPEED_HIGHEST,       IDC_SPEED_HIGH,        IDC_SPEED_MIDDLE,
                            IDC_SPEED_LOW,           IDC_SPEED_LOWEST,      IDC_BAND_HIGH_SECONDS,
                            IDC_BAND_MIDDLE_SECONDS, IDC_BAND_LOW_SECONDS,  IDC_BAND_LOWEST_SECONDS};
// Only enabled and disabled with the edits; their visibility is set separately in
// ShowLogMethodFields, together with the edits they name.
constexpr int kMethodLabels[12] = {IDC_TIME_UNIT,     IDC_DISTANCE_UNIT,       IDC_HEADING_UNIT, IDC_VALID_SPEED_LABEL,
                                   IDC_HIGHEST_LABEL, IDC_HIGH_LABEL,          IDC_MIDDLE_LABEL, IDC_LOW_LABEL,
                                   IDC_LOWEST_LABEL,  IDC_BAND_INTERVAL_LABEL, IDC_NO_LOG_BELOW, IDC_NO_LOG_ABOVE};

// What a method shows: heading, time, distance, the whole speed group, or only Highest and Lowest.
enum : unsigned { kShowH = 1, kShowT = 2, kShowD = 4, kShowSpeeds = 8, kShowHighLow = 16 };
// Indexed by method number. Entry 0 shows nothing. Every other entry brings Highest and Lowest,
// either through kShowHighLow or through kShowSpeeds, which implies them. For example, row 7 (HTD)
// shows the heading, time and distance edits with Highest and Lowest, but none of the band edits.
constexpr unsigned kMethodLayout[16] = {
    0,
    kShowH | kShowHighLow,
    kShowSpeeds,
    kShowT | kShowHighLow,
    kShowD | kShowHighLow,
    kShowH | kShowT | kShowD | kShowSpeeds,   // HTDS
    kShowH | kShowT | kShowSpeeds,            // HTS
    kShowH | kShowT | kShowD | kShowHighLow,  // HTD
    kShowH | kShowD | kShowSpeeds,            // HDS
    kShowT | kShowD | kShowSpeeds,            // TDS
    kShowH | kShowT | kShowHighLow,           // HT
    kShowH | kShowD | kShowHighLow,           // HD
    kShowH | kShowSpeeds,                     // HS
    kShowT | kShowD | kShowHighLow,           // TD
    kShowT | kShowSpeeds,                     // TS
    kShowD | kShowSpeeds,                     // DS
};

// What a method shows (and logs by); nothing for a method the device does not know.
unsigned MethodLayout(int method) {
  // Any method outside 0 to LOG_METHOD_MIX_LAST gets layout 0. ShowLogMethodFields then hides
  // every method field, and MethodUses reports no field as used.
  return method >= 0 && method <= LOG_METHOD_MIX_LAST ? kMethodLayout[method] : 0;
}

// Returns 0 for a method above LOG_METHOD_MIX_LAST. FillLogModePreset takes that 0 as "check no
// radio" and leaves the radios as they were.
int RadioOfMethod(int method) {
  switch (method) {
    case LOG_METHOD_DISABLED:
      return IDC_METHOD_DISABLE;
    case LOG_METHOD_HEADING:
      return IDC_METHOD_HEADING;
    case LOG_METHOD_SPEED:
      return IDC_METHOD_SPEED;
    case LOG_METHOD_TIME:
      return IDC_METHOD_TIME;
    case LOG_METHOD_DISTANCE:
      return IDC_METHOD_DISTANCE;
    default:
      return method <= LOG_METHOD_MIX_LAST ? IDC_METHOD_MIX : 0;
  }
}

// The device's ranges of the checked fields, in metres and km/h.
constexpr WholeRange kDistanceMetres{1, 5000};
// Lowest is one byte on the device.
constexpr WholeRange kHighestKmh{5, 2000}, kHighKmh{4, 1999}, kMiddleKmh{3, 1998}, kLowKmh{2, 1997}, kLowestKmh{0, 255};

// A range message: its head, then " Min: <min> <unit>. Max: <max> <unit>" in the units shown.
std::string RangeText(const char* head, WholeRange r, const char* unit, const char* end) {
  // For example, RangeText("LOG by Range Interval:\n", {1, 5000}, "meter", "") gives "LOG by Range
  // Interval:\n Min: 1 meter. Max: 5000 meter".
  return head + Format(" Min: %lld %s. Max: %lld %s%s", r.min, unit, r.max, unit, end);
}
std::string SpeedRangeText(const char* head, WholeRange kmh, bool imperial) {
  // The km/h range is first turned into the units on screen, so the message gives the limits the
  // user has to type.
  return RangeText(head, EnteredSpeedRange(kmh, imperial), imperial ? "mile/hr" : "km/hr", ".");
}

// Stored values: the entry converted back, truncated toward zero, kept inside the field.
long long StoredSpeedInField(long long entry, long long fieldMax) {
  // Lowest is passed 255 and the other speeds 65535. The clamp keeps each result inside its field,
  // so the narrowing casts at the end of ApplyUserLogMode cannot wrap.
  return std::clamp(StoredSpeed(entry, g_bImperial), 0LL, fieldMax);
}

// A device value in the chosen units, as a figure its field takes again: feet and mph are
// truncated, which can fall below a range rounded up (1 m is 3.28 ft; the field takes 4 ft, which
// stores 1 m), so a value inside the device's range is shown inside the field's.
long long ShownInField(long long shown, long long deviceValue, WholeRange device, WholeRange field) {
  // A device value already outside the device's range is shown as converted, without clamping, so
  // the edit does not pretend the stored value is valid.
  if (deviceValue < device.min || deviceValue > device.max) return shown;
  return std::clamp(shown, field.min, field.max);
}

}  // namespace

// Each widget is registered in m_ctl under its ID. Every other method of the tab reaches the
// widgets only through these IDs, so this must run before any of them.
void CKrvToolDlg::BuildLogModeTab(QWidget* page) {
  auto* outer = new QVBoxLayout(page);
  auto* frame = AddGroup(IDC_LOG_MODE_GROUP, "[ LOG Mode ]", page);
  outer->addWidget(frame);
  auto* column = new QVBoxLayout(frame);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(AddLabel(IDC_LOG_TYPE_LABEL, "LOG Type:", frame));
  auto* type = new QComboBox(frame);
  m_ctl.Add(IDC_LOG_TYPE, type);
  for (const char* entry : kLogTypeEntries) type->addItem(entry);
  typeRow->addWidget(type, 1);
  typeRow->addWidget(AddButton(IDC_SET_LOG_MODE, "Set LOG Mode", frame));
  column->addLayout(typeRow);

  auto* user = AddGroup(IDC_USER_LOG_GROUP, "User Define LOG Mode", frame);
  column->addWidget(user);
  auto* grid = new QGridLayout(user);
  const std::pair<int, const char*> radios[] = {
      {IDC_METHOD_DISABLE, "0. Disable LOG function"},  {IDC_METHOD_TIME, "1. By Time Interval"},
      {IDC_METHOD_DISTANCE, "2. By Distance Interval"}, {IDC_METHOD_HEADING, "3. By Heading Change"},
      {IDC_METHOD_SPEED, "4. By Speed Change"},         {IDC_METHOD_MIX, "5. Mix Mode"}};
  // The six radios take rows 0 to 5, and row ends at 6. The edits placed below use rows 1 to 3 so
  // that each sits beside its method's radio.
  int row = 0;
  for (const auto& [id, text] : radios) {
    auto* r = new QRadioButton(text, user);
    m_ctl.Add(id, r);
    grid->addWidget(r, row++, 0);
  }
  auto* mix = new QComboBox(user);
  m_ctl.Add(IDC_MIX_MODE, mix);
  for (const char* entry : kMixEntries) mix->addItem(entry);
  // row - 1 is 5, the row of the Mix Mode radio.
  grid->addWidget(mix, row - 1, 1);
  // Edits beside the radios of their methods.
  grid->addWidget(AddEdit(IDC_TIME_INTERVAL, user), 1, 1);
  grid->addWidget(AddLabel(IDC_TIME_UNIT, "second/point", user), 1, 2);
  grid->addWidget(AddEdit(IDC_DISTANCE_INTERVAL, user), 2, 1);
  grid->addWidget(AddLabel(IDC_DISTANCE_UNIT, "meter/point", user), 2, 2);
  grid->addWidget(AddEdit(IDC_HEADING, user), 3, 1);
  grid->addWidget(AddLabel(IDC_HEADING_UNIT, "Deg/point", user), 3, 2);

  // Speed labels and edits take the odd columns 1, 3, 5, 7 and 9, band-second edits take the even
  // columns between them, and the two "No LOG." labels stand at columns 0 and 10.
  auto* speeds = new QGridLayout;
  speeds->addWidget(AddLabel(IDC_VALID_SPEED_LABEL, "Valid Speed for Record (km/hr)", user), 0, 0, 1, 6);
  speeds->addWidget(AddLabel(IDC_NO_LOG_ABOVE, "No LOG.", user), 1, 0);
  const std::pair<int, const char*> bands[] = {{IDC_HIGHEST_LABEL, "Highest"},
                                               {IDC_HIGH_LABEL, "High"},
                                               {IDC_MIDDLE_LABEL, "Middle"},
                                               {IDC_LOW_LABEL, "Low"},
                                               {IDC_LOWEST_LABEL, "Lowest"}};
  const int speedEdits[5] = {IDC_SPEED_HIGHEST, IDC_SPEED_HIGH, IDC_SPEED_MIDDLE, IDC_SPEED_LOW, IDC_SPEED_LOWEST};
  // For example, i = 0 puts the Highest label at (2, 1) and its edit at (3, 1); i = 4 puts Lowest
  // at column 9.
  for (int i = 0; i < 5; ++i) {
    speeds->addWidget(AddLabel(bands[i].first, bands[i].second, user), 2, 2 * i + 1);
    speeds->addWidget(AddEdit(speedEdits[i], user), 3, 2 * i + 1);
  }
  speeds->addWidget(AddLabel(IDC_NO_LOG_BELOW, "No LOG.", user), 1, 10);
  speeds->addWidget(AddLabel(IDC_BAND_INTERVAL_LABEL, "Log Time Interval (second)", user), 4, 0, 1, 6);
  // Each interval edit stands between the two speeds that bound its band.
  const int bandEdits[4] = {IDC_BAND_HIGH_SECONDS, IDC_BAND_MIDDLE_SECONDS, IDC_BAND_LOW_SECONDS,
                            IDC_BAND_LOWEST_SECONDS};
  // For example, the High band seconds go to column 2, between Highest at 1 and High at 3; the
  // Lowest band seconds go to column 8, between Low at 7 and Lowest at 9.
  for (int i = 0; i < 4; ++i) speeds->addWidget(AddEdit(bandEdits[i], user), 5, 2 * i + 2);
  // The speed block goes under the radios at row 6 across all three columns, and Factory Setting
  // goes below it at row 7.
  grid->addLayout(speeds, row, 0, 1, 3);
  grid->addWidget(AddButton(IDC_FACTORY_SETTING, "Factory Setting", user), row + 1, 2);
  column->addStretch();

  // Each validator is created with its edit as Qt parent, so the edit owns and deletes it.
  for (int id : kEdits) Ctl<QLineEdit>(id)->setValidator(new DigitsValidator(Ctl(id)));

  // Programmatic selections (device access, the tab switch) must not run the handlers: only
  // the user's choice (activated, clicked) does.
  connect(type, &QComboBox::activated, this, [this] { OnCbnSelchangeLogType(); });
  connect(mix, &QComboBox::activated, this, [this] { OnCbnSelchangeMixMode(); });
  // The radio handlers only redraw the method fields. Nothing reaches LogParams until Set LOG Mode
  // or Factory Setting.
  ConnectButtons({{IDC_SET_LOG_MODE, &CKrvToolDlg::OnBnClickedSetLogMode},
                  {IDC_FACTORY_SETTING, &CKrvToolDlg::OnBnClickedFactorySetting},
                  {IDC_METHOD_DISABLE, &CKrvToolDlg::OnBnClickedDisableLog},
                  {IDC_METHOD_TIME, &CKrvToolDlg::OnBnClickedByTimeInterval},
                  {IDC_METHOD_DISTANCE, &CKrvToolDlg::OnBnClickedByDistanceInterval},
                  {IDC_METHOD_HEADING, &CKrvToolDlg::OnBnClickedByHeadingChange},
                  {IDC_METHOD_SPEED, &CKrvToolDlg::OnBnClickedBySpeedChange},
                  {IDC_METHOD_MIX, &CKrvToolDlg::OnBnClickedMixMode}});
}

void CKrvToolDlg::ApplyLogModeTexts() {
  // Both "No LOG." labels take the same text.
  m_ctl.SetTexts({
      {IDC_LOG_MODE_GROUP, g_txtLogModeGroup},
      {IDC_LOG_TYPE_LABEL, g_txtLogTypeLabel},
      {IDC_USER_LOG_GROUP, g_txtUserLogModeGroup},
      {IDC_SET_LOG_MODE, g_txtSetLogMode},
      {IDC_METHOD_DISABLE, g_txtMethodDisable},
      {IDC_METHOD_TIME, g_txtMethodTime},
      {IDC_TIME_UNIT, g_txtSecondPerPoint},
      {IDC_METHOD_DISTANCE, g_txtMethodDistance},
      {IDC_DISTANCE_UNIT, g_txtDistancePerPoint},
      {IDC_METHOD_HEADING, g_txtMethodHeading},
      {IDC_HEADING_UNIT, g_txtDegreePerPoint},
      {IDC_METHOD_SPEED, g_txtMethodSpeed},
      {IDC_VALID_SPEED_LABEL, g_txtValidSpeed},
      {IDC_BAND_INTERVAL_LABEL, g_txtLogTimeInterval},
      {IDC_HIGHEST_LABEL, g_txtBandHighest},
      {IDC_HIGH_LABEL, g_txtBandHigh},
      {IDC_MIDDLE_LABEL, g_txtBandMiddle},
      {IDC_LOW_LABEL, g_txtBandLow},
      {IDC_LOWEST_LABEL, g_txtBandLowest},
      {IDC_NO_LOG_BELOW, g_txtNoLog},
      {IDC_NO_LOG_ABOVE, g_txtNoLog},
      {IDC_METHOD_MIX, g_txtMethodMix},
      {IDC_FACTORY_SETTING, g_txtFactorySetting},
  });
  // The four translated texts must keep the order of kLogTypeEntries, because the index is the
  // stored LOG type.
  RefillCombo(Ctl<QComboBox>(IDC_LOG_TYPE), {UiText(g_txtLogTypeUser), UiText(g_txtLogTypeWalk),
                                             UiText(g_txtLogTypeBicycle), UiText(g_txtLogTypeCar)});
  QStringList mix;
  for (const char* entry : kMixEntries) mix << entry;
  RefillCombo(Ctl<QComboBox>(IDC_MIX_MODE), mix);
}

void CKrvToolDlg::FillLogModeTab() {
  // The mix combo goes back to its first entry. ShowLogMethodFields then moves it to the stored
  // mix, but only while this tab is current.
  Ctl<QComboBox>(IDC_MIX_MODE)->setCurrentIndex(0);
  const int type = LogParams.logType();
  // A stored type with no entry, for example 7, leaves the combo with no selection.
  // FillLogModePreset(7) then falls to its default case and changes nothing.
  Ctl<QComboBox>(IDC_LOG_TYPE)->setCurrentIndex(type < Ctl<QComboBox>(IDC_LOG_TYPE)->count() ? type : -1);
  FillLogModePreset(type);
}

void CKrvToolDlg::OnShowLogModeTab() {
  // Needed because ShowLogMethodFields does nothing while another tab is current. Showing the tab
  // applies the enable and visibility state that device access could not. An empty combo gives -1
  // here, and nothing happens.
  FillLogModePreset(Ctl<QComboBox>(IDC_LOG_TYPE)->currentIndex());
}

// Type 0 shows the device's own user values with the fields enabled. Types 1 to 3 put fixed preset
// figures, in the shown units, into a few edits and disable the fields. Other edits keep whatever
// they showed. LogParams is not touched.
void CKrvToolDlg::FillLogModePreset(int type) {
  const bool imperial = g_bImperial;
  const std::initializer_list<int> radios = {IDC_METHOD_DISABLE, IDC_METHOD_TIME,  IDC_METHOD_DISTANCE,
                                             IDC_METHOD_HEADING, IDC_METHOD_SPEED, IDC_METHOD_MIX};
  switch (type) {
    case 0: {
      const int method = LogParams.logMethod();
      // A method RadioOfMethod does not know leaves the radios as they were, but the fields below
      // still follow the stored method.
      if (const int radio = RadioOfMethod(method)) CheckOnly(m_ctl, radios, radio);
      ShowUserLogValues();
      ShowLogMethodFields(true, method);
      return;
    }
    case 1:
    case 2:
      // The device's own walk and bicycle modes: time and distance with Highest and Lowest.
      SetEditText(m_ctl, IDC_TIME_INTERVAL, type == 1 ? "10" : "20");
      // Separate literals for each unit system; for example, walk shows 20 metric and 66 imperial.
      SetEditText(m_ctl, IDC_DISTANCE_INTERVAL, type == 1 ? (imperial ? "66" : "20") : (imperial ? "328" : "100"));
      SetEditText(m_ctl, IDC_SPEED_HIGHEST, imperial ? "1244" : "2000");
      SetEditText(m_ctl, IDC_SPEED_LOWEST, type == 1 ? "1" : (imperial ? "2" : "3"));
      CheckOnly(m_ctl, radios, IDC_METHOD_MIX);
      // 13 is the TD row of kMethodLayout: time, distance, Highest and Lowest. If 13 falls inside
      // the mix range, ShowLogMethodFields also shows the mix combo at index 13 -
      // LOG_METHOD_MIX_FIRST.
      ShowLogMethodFields(false, 13);
      return;
    case 3:
      SetEditText(m_ctl, IDC_SPEED_HIGHEST, imperial ? "1244" : "2000");
      SetEditText(m_ctl, IDC_SPEED_LOWEST, imperial ? "3" : "5");
      SetEditText(m_ctl, IDC_HEADING, "10");
      // These preset values are shown only. For types 1 to 3, OnBnClickedSetLogMode stores just
      // the type and never reads these edits.
      CheckOnly(m_ctl, radios, IDC_METHOD_HEADING);
      ShowLogMethodFields(false, LOG_METHOD_HEADING);
      return;
    default:
      return;
  }
}

void CKrvToolDlg::ShowUserLogValues() {
  // Each field remembers the device's value it shows, so that a Set checks only what was changed.
  const std::pair<int, uint16_t> exact[] = {
      {IDC_TIME_INTERVAL, LogParams.timeIntervalSeconds()}, {IDC_HEADING, LogParams.headingDegrees()},
      {IDC_BAND_HIGH_SECONDS, LogParams.highBandSeconds()}, {IDC_BAND_MIDDLE_SECONDS, LogParams.middleBandSeconds()},
      {IDC_BAND_LOW_SECONDS, LogParams.lowBandSeconds()},   {IDC_BAND_LOWEST_SECONDS, LogParams.lowestBandSeconds()}};
  // These fields have no unit to convert, so the shown figure and the remembered device value are
  // the same number.
  for (const auto& [id, value] : exact) SetDeviceValueInt(m_ctl, id, value, value);
  ShowLogUnitValues();
}

void CKrvToolDlg::ShowLogUnitValues() {
  const bool imp = g_bImperial;
  // Distance is stored in metres. The shown figure is converted, then clamped into the entry
  // range, while the exact metres are remembered for KeptDeviceValue.
  const long long metres = LogParams.distanceMetres();
  SetDeviceValueInt(
      m_ctl, IDC_DISTANCE_INTERVAL,
      ShownInField(ShownLength(metres, imp), metres, kDistanceMetres, EnteredLengthRange(kDistanceMetres, imp)),
      static_cast<double>(metres));
  const struct {
    int id;
    uint16_t kmh;
    WholeRange range;
  } speeds[] = {{IDC_SPEED_HIGHEST, LogParams.highestSpeed(), kHighestKmh},
                {IDC_SPEED_HIGH, LogParams.highSpeed(), kHighKmh},
                {IDC_SPEED_MIDDLE, LogParams.middleSpeed(), kMiddleKmh},
                {IDC_SPEED_LOW, LogParams.lowSpeed(), kLowKmh},
                {IDC_SPEED_LOWEST, LogParams.lowestSpeed(), kLowestKmh}};
  // Each speed is shown in the chosen unit and clamped against its own band's range; for example,
  // Lowest uses 0 to 255 km/h converted.
  for (const auto& s : speeds)
    SetDeviceValueInt(m_ctl, s.id,
                      ShownInField(ShownSpeed(s.kmh, imp), s.kmh, s.range, EnteredSpeedRange(s.range, imp)), s.kmh);
}

void CKrvToolDlg::ShowLogMethodFields(bool enable, int method) {
  // Off this tab nothing is enabled, hidden or selected. OnShowLogModeTab repeats the call when
  // the tab is shown.
  if (m_tabs->currentIndex() != kLogModeTabIndex) return;
  Ctl(IDC_USER_LOG_GROUP)->setEnabled(enable);
  for (int id : kRadios) Ctl(id)->setEnabled(enable);
  for (int id : kMethodLabels) Ctl(id)->setEnabled(enable);
  for (int id : kEdits) Ctl(id)->setEnabled(enable);
  Ctl(IDC_MIX_MODE)->setEnabled(enable);
  Ctl(IDC_FACTORY_SETTING)->setEnabled(enable);

  const unsigned layout = MethodLayout(method);
  const bool speeds = layout & kShowSpeeds;
  // A speed method needs Highest and Lowest too, so kShowSpeeds alone also shows them.
  const bool highLow = speeds || (layout & kShowHighLow);
  m_ctl.SetVisible({IDC_HEADING, IDC_HEADING_UNIT}, layout & kShowH);
  m_ctl.SetVisible({IDC_TIME_INTERVAL, IDC_TIME_UNIT}, layout & kShowT);
  m_ctl.SetVisible({IDC_DISTANCE_INTERVAL, IDC_DISTANCE_UNIT}, layout & kShowD);
  m_ctl.SetVisible({IDC_VALID_SPEED_LABEL, IDC_HIGHEST_LABEL, IDC_LOWEST_LABEL, IDC_SPEED_HIGHEST, IDC_SPEED_LOWEST},
                   highLow);
  m_ctl.SetVisible({IDC_HIGH_LABEL, IDC_MIDDLE_LABEL, IDC_LOW_LABEL, IDC_SPEED_HIGH, IDC_SPEED_MIDDLE, IDC_SPEED_LOW,
                    IDC_BAND_INTERVAL_LABEL, IDC_BAND_HIGH_SECONDS, IDC_BAND_MIDDLE_SECONDS, IDC_BAND_LOW_SECONDS,
                    IDC_BAND_LOWEST_SECONDS, IDC_NO_LOG_BELOW, IDC_NO_LOG_ABOVE},
                   speeds);
  const bool mix = method >= LOG_METHOD_MIX_FIRST && method <= LOG_METHOD_MIX_LAST;
  Ctl(IDC_MIX_MODE)->setVisible(mix);
  // Keeps the combo on the entry matching the method, so MixMethod later reads the same method
  // back.
  if (mix) Ctl<QComboBox>(IDC_MIX_MODE)->setCurrentIndex(method - LOG_METHOD_MIX_FIRST);
}

namespace {

int MixMethod(const ControlTable& ctl) {
  // An empty combo gives index -1, which is taken as 0, the first mix.
  return LOG_METHOD_MIX_FIRST + std::max(0, ctl.Get<QComboBox>(IDC_MIX_MODE)->currentIndex());
}

}  // namespace

// Each radio only redraws the fields for its method, with the fields enabled.
void CKrvToolDlg::OnBnClickedDisableLog() {
  ShowLogMethodFields(true, LOG_METHOD_DISABLED);
}
void CKrvToolDlg::OnBnClickedByTimeInterval() {
  ShowLogMethodFields(true, LOG_METHOD_TIME);
}
void CKrvToolDlg::OnBnClickedByDistanceInterval() {
  ShowLogMethodFields(true, LOG_METHOD_DISTANCE);
}
void CKrvToolDlg::OnBnClickedByHeadingChange() {
  ShowLogMethodFields(true, LOG_METHOD_HEADING);
}
void CKrvToolDlg::OnBnClickedBySpeedChange() {
  ShowLogMethodFields(true, LOG_METHOD_SPEED);
}
void CKrvToolDlg::OnBnClickedMixMode() {
  ShowLogMethodFields(true, MixMethod(m_ctl));
}
void CKrvToolDlg::OnCbnSelchangeMixMode() {
  // With another radio checked, a new mix choice is remembered in the combo but does not change
  // the fields.
  if (IsChecked(m_ctl, IDC_METHOD_MIX)) ShowLogMethodFields(true, MixMethod(m_ctl));
}

void CKrvToolDlg::OnCbnSelchangeLogType() {
  // The choice shows its preset at once, but it is stored only by Set LOG Mode.
  FillLogModePreset(Ctl<QComboBox>(IDC_LOG_TYPE)->currentIndex());
}

namespace {

// The fields a method logs by (its layout's edits).
bool MethodUses(int method, int id) {
  // Mirrors the visibility in ShowLogMethodFields. For example, HT (row 10) uses time, heading,
  // Highest and Lowest, but not High, Middle, Low or any band seconds.
  const unsigned layout = MethodLayout(method);
  const bool speeds = layout & kShowSpeeds;
  switch (id) {
    case IDC_TIME_INTERVAL:
      return layout & kShowT;
    case IDC_DISTANCE_INTERVAL:
      return layout & kShowD;
    case IDC_HEADING:
      return layout & kShowH;
    case IDC_SPEED_HIGHEST:
    case IDC_SPEED_LOWEST:
      return speeds || (layout & kShowHighLow);
    default:
      return speeds;
  }
}

}  // namespace

// Returns 1 at the first refusal, after the message and after putting a default figure into the
// offending edit; nothing is written to LogParams then. Returns 0 after every field has been set
// in LogParams. It only updates the image; the caller writes it to the device.
int CKrvToolDlg::ApplyUserLogMode() {
  const bool imp = g_bImperial;
  long long v[12];
  for (int i = 0; i < 12; ++i) v[i] = EditInt(m_ctl, kEdits[i]);
  const long long time = v[0], distance = v[1], heading = v[2], highest = v[3], high = v[4], middle = v[5], low = v[6],
                  lowest = v[7];
  // m stays 0 when no radio other than Disable is checked. A later match overrides an earlier one.
  int m = 0;
  if (IsChecked(m_ctl, IDC_METHOD_TIME)) m = LOG_METHOD_TIME;
  if (IsChecked(m_ctl, IDC_METHOD_DISTANCE)) m = LOG_METHOD_DISTANCE;
  if (IsChecked(m_ctl, IDC_METHOD_HEADING)) m = LOG_METHOD_HEADING;
  if (IsChecked(m_ctl, IDC_METHOD_SPEED)) m = LOG_METHOD_SPEED;
  if (IsChecked(m_ctl, IDC_METHOD_MIX)) m = MixMethod(m_ctl);
  // The speed bands' order matters where the method logs by them (by speed, and the mixes with speed).
  const bool bySpeed = MethodLayout(m) & kShowSpeeds;

  // A field the user left showing the device's value, and that the method does not log by, is
  // kept as the device has it: a Set refuses only what was changed or what the method uses.
  const auto checked = [&](int id) { return !ShowsDeviceValue(m_ctl, id) || MethodUses(m, id); };
  // A field still showing the device's value keeps it (no round trip through the shown unit).
  const auto kept = [this](int id, long long converted) {
    return static_cast<long long>(KeptDeviceValue(m_ctl, id, static_cast<double>(converted)));
  };
  // The speeds as the device will hold them: the limits' order is the device's.
  const long long highestKmh = kept(IDC_SPEED_HIGHEST, StoredSpeedInField(highest, 65535));
  const long long highKmh = kept(IDC_SPEED_HIGH, StoredSpeedInField(high, 65535));
  const long long middleKmh = kept(IDC_SPEED_MIDDLE, StoredSpeedInField(middle, 65535));
  const long long lowKmh = kept(IDC_SPEED_LOW, StoredSpeedInField(low, 65535));
  const long long lowestKmh = kept(IDC_SPEED_LOWEST, StoredSpeedInField(lowest, 255));

  // The reset figures on the metric side are the factory values (5 s, 100 m, 10 degrees, 100, 70,
  // 40, 10 and 1 km/h, 10, 8, 5 and 2 s). The imperial ones are separate literals.
  const auto refuse = [this](const std::string& message, int editId, long long shown) {
    ShowMessage(this, message, "Set LOG mode parameter fail!  ", MsgIcon::Warning);
    SetEditInt(m_ctl, editId, shown);
    return 1;
  };
  // Both bounds are inclusive: 1 and 65535 pass, 0 and 65536 do not.
  const auto outside = [](long long x, long long lo, long long hi) { return x < lo || x > hi; };

  if (checked(IDC_TIME_INTERVAL) && outside(time, 1, 65535))
    return refuse("LOG by Time Interval:\n Min: 1 sec. Max: 65535 sec.", IDC_TIME_INTERVAL, 5);
  const auto outsideOf = [](long long x, WholeRange r) { return x < r.min || x > r.max; };
  const WholeRange distanceRange = EnteredLengthRange(kDistanceMetres, imp);
  // Checked in the shown unit against the converted 1 to 5000 m range, so feet are compared with
  // feet.
  if (checked(IDC_DISTANCE_INTERVAL) && outsideOf(distance, distanceRange))
    return refuse(RangeText("LOG by Range Interval:\n", distanceRange, imp ? "ft" : "meter", ""), IDC_DISTANCE_INTERVAL,
                  imp ? 328 : 100);
  if (checked(IDC_HEADING) && outside(heading, 1, 179))
    return refuse("LOG by Heading:\n Min: 1 Deg. Max: 179 Deg.", IDC_HEADING, 10);
  if (checked(IDC_SPEED_HIGHEST) && outsideOf(highest, EnteredSpeedRange(kHighestKmh, imp)))
    return refuse(SpeedRangeText("Highest speed limit=>\n", kHighestKmh, imp), IDC_SPEED_HIGHEST, imp ? 62 : 100);
  const WholeRange lowestRange = EnteredSpeedRange(kLowestKmh, imp);
  // A band limit typed and then left hidden by another method is checked all the same: stored
  // outside its range, the device's next read would reset all five limits.
  if (checked(IDC_SPEED_HIGH) && outsideOf(high, EnteredSpeedRange(kHighKmh, imp)))
    return refuse(SpeedRangeText("LOG by Speed:\n High speed limit=>\n", kHighKmh, imp), IDC_SPEED_HIGH, imp ? 43 : 70);
  // Strictly greater is required. For example, Highest 100 with High 100 is refused, and High is
  // reset to the entered Highest minus 1, which is 99.
  if (bySpeed && highestKmh <= highKmh)
    return refuse("LOG by Speed:\n Highest speed limit must larger than High speed limit.", IDC_SPEED_HIGH,
                  highest - 1);
  if (checked(IDC_SPEED_MIDDLE) && outsideOf(middle, EnteredSpeedRange(kMiddleKmh, imp)))
    return refuse(SpeedRangeText("LOG by Speed:\n Middle speed limit=>\n", kMiddleKmh, imp), IDC_SPEED_MIDDLE,
                  imp ? 24 : 40);
  if (bySpeed && highKmh <= middleKmh)
    return refuse("LOG by Speed:\n High speed limit must larger than Middle speed limit.", IDC_SPEED_MIDDLE, high - 1);
  if (checked(IDC_SPEED_LOW) && outsideOf(low, EnteredSpeedRange(kLowKmh, imp)))
    return refuse(SpeedRangeText("LOG by Speed:\n Low speed limit=>\n", kLowKmh, imp), IDC_SPEED_LOW, imp ? 6 : 10);
  if (bySpeed && middleKmh <= lowKmh)
    return refuse("LOG by Speed:\n Middle speed limit must larger than Low speed limit.", IDC_SPEED_LOW, middle - 1);
  if (checked(IDC_SPEED_LOWEST) && outsideOf(lowest, lowestRange))
    return refuse(SpeedRangeText("Lowest speed limit=>\n", kLowestKmh, imp), IDC_SPEED_LOWEST, 1);
  // The reset cannot leave Lowest's range. For example, Low 300 km/h resets Lowest to 255, not
  // 299.
  if (bySpeed && lowKmh <= lowestKmh)
    return refuse("LOG by Speed:\n Low speed limit must larger than Lowest speed limit.", IDC_SPEED_LOWEST,
                  std::min(low - 1, lowestRange.max));
  // Without a speed method, Highest must still exceed Lowest. The check runs only when one of them
  // was changed or is used by the method; with Disable (layout 0), only a change triggers it.
  if (!bySpeed && (checked(IDC_SPEED_HIGHEST) || checked(IDC_SPEED_LOWEST)) && highestKmh <= lowestKmh)
    return refuse("Highest speed limit must larger than Lowest speed limit.", IDC_SPEED_LOWEST,
                  std::min(highest - 1, lowestRange.max));
  const struct {
    int id;
    const char* message;
    int reset;
  } intervals[4] = {
      {IDC_BAND_HIGH_SECONDS, "LOG by Speed:\n High speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.", 10},
      {IDC_BAND_MIDDLE_SECONDS, "LOG by Speed:\n Middle speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.", 8},
      {IDC_BAND_LOW_SECONDS, "LOG by Speed:\n Low speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.", 5},
      {IDC_BAND_LOWEST_SECONDS, "LOG by Speed:\n Lowest speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.", 2},
  };
  // v[8 + i] is the band edit of intervals[i] because kEdits and intervals share the order High,
  // Middle, Low, Lowest. Each is 1 to 3600 s.
  for (int i = 0; i < 4; ++i)
    if (checked(intervals[i].id) && outside(v[8 + i], 1, 3600))
      return refuse(intervals[i].message, intervals[i].id, intervals[i].reset);

  // Fields kept unchecked hold the device's value, which fits its field.
  LogParams.setLogMethod(static_cast<uint8_t>(m));
  LogParams.setTimeIntervalSeconds(static_cast<uint16_t>(kept(IDC_TIME_INTERVAL, time)));
  LogParams.setHeadingDegrees(static_cast<uint8_t>(kept(IDC_HEADING, heading)));
  // The entry is converted to metres first, and kept then substitutes the device's metres when the
  // field was left unchanged.
  LogParams.setDistanceMetres(static_cast<uint16_t>(kept(IDC_DISTANCE_INTERVAL, StoredLength(distance, imp))));
  LogParams.setHighestSpeed(static_cast<uint16_t>(highestKmh));
  LogParams.setHighSpeed(static_cast<uint16_t>(highKmh));
  LogParams.setMiddleSpeed(static_cast<uint16_t>(middleKmh));
  LogParams.setLowSpeed(static_cast<uint16_t>(lowKmh));
  // Lowest is one byte; its earlier clamp to 255 keeps this cast in range.
  LogParams.setLowestSpeed(static_cast<uint8_t>(lowestKmh));
  LogParams.setHighBandSeconds(static_cast<uint16_t>(kept(IDC_BAND_HIGH_SECONDS, v[8])));
  LogParams.setMiddleBandSeconds(static_cast<uint16_t>(kept(IDC_BAND_MIDDLE_SECONDS, v[9])));
  LogParams.setLowBandSeconds(static_cast<uint16_t>(kept(IDC_BAND_LOW_SECONDS, v[10])));
  LogParams.setLowestBandSeconds(static_cast<uint16_t>(kept(IDC_BAND_LOWEST_SECONDS, v[11])));
  return 0;
}

// The LOG type is set in LogParams first. Only type 0 reads and validates the edits, and all of
// that happens before the login is asked, so a refused entry never prompts for it.
void CKrvToolDlg::OnBnClickedSetLogMode() {
  const int type = Ctl<QComboBox>(IDC_LOG_TYPE)->currentIndex();
  // An empty combo (-1) is refused here, which also keeps kDone[type] in bounds below.
  if (type < 0 || type > 3) {
    ShowMessage(this, "LOG MODE Setting failed.", "ERROR", MsgIcon::None);
    return;
  }
  LogParams.setLogType(static_cast<uint8_t>(type));
  if (type == 0 && ApplyUserLogMode() != 0) return;
  if (!RequireLogin()) return;
  // On a failed write, WriteParamFile restores the LOG image, so LogParams again matches the
  // device.
  if (!WriteParamFile(PARAM_LOG)) return;
  // What the device's fields made of the entries (a clamp, a unit round trip) is what they show.
  if (type == 0) ShowUserLogValues();
  constexpr const char* kDone[4] = {"User define LOG Mode Setting OK.", "Walk LOG Mode Setting OK.",
                                    "Bicycle LOG Mode Setting OK.", "Car LOG Mode Setting OK."};
  // type is 0 to 3 here, matching the four texts.
  ShowMessage(this, kDone[type], "Success", MsgIcon::Information);
}

// The login is checked before anything changes. The values are in the device's units (seconds,
// metres, km/h), and a failed write leaves the tab as it was, with the image restored.
void CKrvToolDlg::OnBnClickedFactorySetting() {
  if (!RequireLogin()) return;
  LogParams.setLogType(0);
  LogParams.setLogMethod(LOG_METHOD_TIME);
  LogParams.setTimeIntervalSeconds(5);
  LogParams.setHeadingDegrees(10);
  LogParams.setDistanceMetres(100);
  LogParams.setHighestSpeed(100);
  LogParams.setHighSpeed(70);
  LogParams.setMiddleSpeed(40);
  LogParams.setLowSpeed(10);
  LogParams.setLowestSpeed(1);
  LogParams.setHighBandSeconds(10);
  LogParams.setMiddleBandSeconds(8);
  LogParams.setLowBandSeconds(5);
  LogParams.setLowestBandSeconds(2);
  if (!WriteParamFile(PARAM_LOG)) return;
  // Shown in the current units, with each field remembering the new device value.
  ShowUserLogValues();
  CheckOnly(
      m_ctl,
      {IDC_METHOD_DISABLE, IDC_METHOD_TIME, IDC_METHOD_DISTANCE, IDC_METHOD_HEADING, IDC_METHOD_SPEED, IDC_METHOD_MIX},
      IDC_METHOD_TIME);
  ShowLogMethodFields(true, LOG_METHOD_TIME);
  ShowMessage(this, "Factory LOG Mode Setting OK.\n(User define Mode, LOG by Time Interval.)", "Success",
              MsgIcon::Information);
}
