// The GPS Behavior and GPS Parameter tabs: NMEA sentences, LED cycle, SBAS, restart requests and
// the navigation presets of the logger's u-blox receiver. The tabs edit g_ubxEdit, the payload
// copies; an accepted command stores its payloads (checksum recomputed) and writes GPS.BIN, so a
// refused one never reaches the image. Restart requests go into SYS.BIN instead.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "app/KrvToolDlg.h"
#include "app/SettingsTabHelpers.h"
#include "app/SettingsTabIds.h"
#include "app/base/DigitsValidator.h"
#include "app/base/UiTextQt.h"
#include "common/Settings.h"
#include "common/UiTextMain.h"
#include "common/Units.h"
#include "device/ParamFiles.h"
#include "platform/Notifier.h"

using namespace settingstab;

namespace {

// Fix Mode entries. The combo index plus one is the receiver's fix mode: 1 = 2D, 2 = 3D, 3 = auto.
// OnBnClickedSetGpsParameter and ShowGpsUserValues convert in both directions.
constexpr const char* kFixEntries[3] = {"1. 2D only", "2. 3D only", "3. Auto 2D/3D"};
// Preset entries, in the order the stored preset number uses. Indexes below 5 pick a kPresets row.
// For kGpsPresetUser, the fields show the receiver's own values instead.
constexpr const char* kPresetEntries[6] = {"1. High Accuracy",         "2. Middle Accuracy",
                                           "3. Factory setting",       "4. Middle Acquisition time",
                                           "5. Fast Acquisition time", "6. User define"};

// The Parameters controls that ApplyGpsPreset enables only for the user preset, so the fields of a
// fixed preset cannot be edited.
constexpr int kParameterControls[9] = {IDC_FIX_MODE, IDC_MIN_SVS,   IDC_INITIAL_FIX_3D, IDC_MIN_CNO, IDC_PDOP,
                                       IDC_TDOP,     IDC_FIXED_ALT, IDC_PACC,           IDC_TACC};

// The masks in metres, as the receiver keeps them; every preset's 2D altitude is 500 m.
struct GpsPresetRow {
  // A Fix Mode combo index, not the receiver's value: 1 shows 3D only and 2 shows Auto.
  int fixIndex;
  // Shown as text, exactly as the edits display it. The DOP texts are parsed back into tenths on
  // Set.
  const char* minSvs;
  bool initialFix3D;
  const char *minCno, *pdop, *tdop;
  // Position and time accuracy masks in whole metres. ShowGpsLengths converts them to feet for
  // display in imperial.
  uint16_t pAcc, tAcc;
};
// One row per fixed preset, in combo order. For example, row 2 (Factory setting) gives auto 2D/3D,
// 4 SVs, no 3D initial fix, 12 dBHz, both DOPs 23.0, and masks of 100 m and 300 m.
constexpr GpsPresetRow kPresets[5] = {
    {1, "4", true, "16", "10.0", "10.0", 50, 50},    {1, "4", true, "14", "15.0", "15.0", 75, 150},
    {2, "4", false, "12", "23.0", "23.0", 100, 300}, {2, "3", false, "11", "25.0", "25.0", 150, 300},
    {2, "3", false, "10", "28.0", "28.0", 200, 300},
};
// 50000 centimetres, that is the 500 m every preset shows as its 2D altitude.
constexpr int32_t kPresetFixedAltCm = 50000;

// The 2D altitude (centimetres) and the masks (metres) as shown, with the values they show, so
// a Set of the unchanged fields stores the very same values in either unit system.
void ShowGpsLengths(const ControlTable& ctl, int32_t fixedAltCm, uint16_t pAcc, uint16_t tAcc) {
  // For example, 50000 cm shows "500.00" in metric. In imperial it shows 500 times kFeetPerMetre
  // to two decimals, while the exact 50000 is kept beside the text.
  const bool imp = g_bImperial;
  const double altitude = fixedAltCm / 100.0;
  SetDeviceValueText(ctl, IDC_FIXED_ALT, Format("%.2f", imp ? altitude * kFeetPerMetre : altitude), fixedAltCm);
  SetDeviceValueInt(ctl, IDC_PACC, ShownLength(pAcc, imp), pAcc);
  SetDeviceValueInt(ctl, IDC_TACC, ShownLength(tAcc, imp), tAcc);
}

// Out of range, NaN included.
bool Outside(double v, double lo, double hi) {
  // Every comparison with NaN is false, so the negated in-range test makes NaN count as outside.
  return !(v >= lo && v <= hi);
}

}  // namespace

void CKrvToolDlg::BuildGpsTabs(QWidget* behaviorPage, QWidget* parameterPage) {
  // ---- GPS Behavior ----
  auto* outer = new QVBoxLayout(behaviorPage);
  auto* frame = AddGroup(IDC_GPS_BEHAVIOR_GROUP, "[ GPS  Behavior]", behaviorPage);
  outer->addWidget(frame);
  auto* grid = new QGridLayout(frame);

  auto* nmea = AddGroup(IDC_NMEA_GROUP, "[ NMEA Output ]", frame);
  auto* nmeaGrid = new QGridLayout(nmea);
  const std::pair<int, const char*> sentences[] = {
      {IDC_NMEA_RMC, "GPRMC"}, {IDC_NMEA_GGA, "GPGGA"}, {IDC_NMEA_GSA, "GPGSA"}, {IDC_NMEA_GSV, "GPGSV"},
      {IDC_NMEA_GLL, "GPGLL"}, {IDC_NMEA_VTG, "GPVTG"}, {IDC_NMEA_ZDA, "GPZDA"}};
  int i = 0;
  for (const auto& [id, text] : sentences) {
    auto* box = new QCheckBox(text, nmea);
    m_ctl.Add(id, box);
    // The seven checkboxes fill four rows per column. RMC through GSV land in column 0, and GLL,
    // VTG and ZDA in column 1. The Set button goes below them, in row 4 of column 1.
    nmeaGrid->addWidget(box, i % 4, i / 4);
    ++i;
  }
  // These four sentences are always sent.
  for (int id : {IDC_NMEA_RMC, IDC_NMEA_GGA, IDC_NMEA_GSA, IDC_NMEA_GSV}) {
    // Checked and disabled, so the user cannot clear them. OnBnClickedSetNmeaOutput writes only
    // the GLL, VTG and ZDA rates.
    Ctl<QCheckBox>(id)->setChecked(true);
    Ctl(id)->setEnabled(false);
  }
  nmeaGrid->addWidget(AddButton(IDC_SET_NMEA, "Set", nmea), 4, 1);
  grid->addWidget(nmea, 0, 0, 2, 1);

  auto* led = AddGroup(IDC_LED_GROUP, "TP", frame);
  auto* ledGrid = new QGridLayout(led);
  ledGrid->addWidget(AddLabel(IDC_LED_CYCLE_LABEL, "LED cycle (ms)", led), 0, 0);
  ledGrid->addWidget(AddEdit(IDC_LED_CYCLE, led), 0, 1);
  ledGrid->addWidget(AddLabel(IDC_LED_OFF_LABEL, "LED off cycle (ms)", led), 1, 0);
  ledGrid->addWidget(AddEdit(IDC_LED_OFF, led), 1, 1);
  ledGrid->addWidget(AddButton(IDC_SET_LED, "Set", led), 2, 1);
  // Digits only, since both LED values are read with EditInt and range-checked in milliseconds.
  for (int id : {IDC_LED_CYCLE, IDC_LED_OFF}) Ctl<QLineEdit>(id)->setValidator(new DigitsValidator(Ctl(id)));
  grid->addWidget(led, 0, 1);

  auto* sbas = AddGroup(IDC_SBAS_GROUP, "[ SBAS ]", frame);
  auto* sbasRow = new QHBoxLayout(sbas);
  // An exclusive pair under the same parent. FillGpsBehaviorPage checks one of them from the SBAS
  // mode held in g_ubxEdit.
  auto* on = new QRadioButton("ON", sbas);
  auto* off = new QRadioButton("OFF", sbas);
  m_ctl.Add(IDC_SBAS_ON, on);
  m_ctl.Add(IDC_SBAS_OFF, off);
  sbasRow->addWidget(on);
  sbasRow->addWidget(off);
  sbasRow->addWidget(AddButton(IDC_SET_SBAS, "Set", sbas));
  grid->addWidget(sbas, 1, 1);

  auto* restart = AddGroup(IDC_RESTART_GROUP, "[ GPS Re-Start ]", frame);
  auto* restartRow = new QHBoxLayout(restart);
  restartRow->addWidget(AddButton(IDC_COLD_START, "Cold Start", restart));
  restartRow->addWidget(AddButton(IDC_WARM_START, "Warm Start", restart));
  restartRow->addWidget(AddButton(IDC_HOT_START, "Hot Start", restart));
  grid->addWidget(restart, 2, 0, 1, 2);
  // Row 3 is empty and takes the spare height.
  grid->setRowStretch(3, 1);

  // ---- GPS Parameter ----
  auto* pOuter = new QVBoxLayout(parameterPage);
  auto* gps = AddGroup(IDC_GPS_GROUP, "[ GPS ]", parameterPage);
  pOuter->addWidget(gps);
  auto* gpsColumn = new QVBoxLayout(gps);
  auto* presetRow = new QHBoxLayout;
  presetRow->addWidget(AddLabel(IDC_GPS_MODE_LABEL, "Mode", gps));
  // Filled with the English entries here. ApplyGpsTexts refills it with the language texts,
  // keeping the same order, because the index is what gets stored.
  auto* preset = new QComboBox(gps);
  m_ctl.Add(IDC_GPS_PRESET, preset);
  for (const char* entry : kPresetEntries) preset->addItem(entry);
  presetRow->addWidget(preset, 1);
  gpsColumn->addLayout(presetRow);

  auto* params = AddGroup(IDC_GPS_PARAMETERS_GROUP, "Parameters", gps);
  gpsColumn->addWidget(params);
  gpsColumn->addStretch();
  auto* pGrid = new QGridLayout(params);
  pGrid->addWidget(AddLabel(IDC_FIX_MODE_LABEL, "Fix Mode", params), 0, 0);
  auto* fix = new QComboBox(params);
  m_ctl.Add(IDC_FIX_MODE, fix);
  for (const char* entry : kFixEntries) fix->addItem(entry);
  pGrid->addWidget(fix, 0, 1);
  // Each edit id is paired with its label id and text. The rows follow this order, starting at row
  // 1 below Fix Mode.
  const std::pair<int, std::pair<int, const char*>> edits[] = {
      {IDC_FIXED_ALT, {IDC_FIXED_ALT_LABEL, "2D Fix Altitude[m]"}},
      {IDC_MIN_SVS, {IDC_MIN_SVS_LABEL, "Initial Min. SVs[3~6]"}},
      {IDC_MIN_CNO, {IDC_MIN_CNO_LABEL, "Navigation Signal Min. Strength[dBHz]"}},
      {IDC_PACC, {IDC_PACC_LABEL, "P Accuracy Mask[m]"}},
      {IDC_TACC, {IDC_TACC_LABEL, "T Accuracy Mask[m]"}},
      {IDC_PDOP, {IDC_PDOP_LABEL, "PDOP Mask"}},
      {IDC_TDOP, {IDC_TDOP_LABEL, "TDOP Mask"}},
  };
  int row = 1;
  for (const auto& [editId, label] : edits) {
    pGrid->addWidget(AddLabel(label.first, label.second, params), row, 0);
    pGrid->addWidget(AddEdit(editId, params), row++, 1);
  }
  // Placed after the edits, with Set in the last row, right-hand column.
  auto* fix3d = new QCheckBox("Initial Fix must be 3D", params);
  m_ctl.Add(IDC_INITIAL_FIX_3D, fix3d);
  pGrid->addWidget(fix3d, row++, 0, 1, 2);
  pGrid->addWidget(AddButton(IDC_SET_GPS_PARAMETER, "Set", params), row, 1);

  // Disabled until device access (and, for the parameters, until "6. User define").
  m_ctl.SetEnabled(
      {IDC_SET_SBAS, IDC_SET_NMEA, IDC_SET_LED, IDC_COLD_START, IDC_WARM_START, IDC_HOT_START, IDC_SET_GPS_PARAMETER},
      false);

  // The restart buttons only ask and write SYS.BIN. The other handlers store GPS.BIN payloads.
  ConnectButtons({
      {IDC_SET_GPS_PARAMETER, &CKrvToolDlg::OnBnClickedSetGpsParameter},
      {IDC_SET_NMEA, &CKrvToolDlg::OnBnClickedSetNmeaOutput},
      {IDC_SET_LED, &CKrvToolDlg::OnBnClickedSetLedCycle},
      {IDC_SET_SBAS, &CKrvToolDlg::OnBnClickedSetSbas},
      {IDC_COLD_START, &CKrvToolDlg::OnBnClickedColdStart},
      {IDC_WARM_START, &CKrvToolDlg::OnBnClickedWarmStart},
      {IDC_HOT_START, &CKrvToolDlg::OnBnClickedHotStart},
  });
  // Only the user's choice writes; device access selects the preset without a write.
  connect(preset, &QComboBox::activated, this, [this] { OnCbnSelchangeGpsPreset(); });
}

// Overwrites the captions and refills both combos. The refill order must match kFixEntries and
// kPresetEntries, because the indexes carry meaning.
void CKrvToolDlg::ApplyGpsTexts() {
  m_ctl.SetTexts({
      {IDC_GPS_GROUP, g_txtGpsSettingGroup},
      {IDC_SET_SBAS, g_txtSetCaps},
      {IDC_SET_NMEA, g_txtSetCaps},
      {IDC_SET_LED, g_txtSetCaps},
      {IDC_SBAS_ON, g_txtOn},
      {IDC_SBAS_OFF, g_txtOff},
      {IDC_COLD_START, g_txtColdStart},
      {IDC_WARM_START, g_txtWarmStart},
      {IDC_HOT_START, g_txtHotStart},
      {IDC_GPS_BEHAVIOR_GROUP, g_txtGpsBehaviorGroup},
      {IDC_NMEA_GROUP, g_txtNmeaOutputGroup},
      {IDC_LED_GROUP, g_txtLedGroup},
      {IDC_LED_CYCLE_LABEL, g_txtLedBlinkCycle},
      {IDC_LED_OFF_LABEL, g_txtLedOffCycle},
      {IDC_SET_GPS_PARAMETER, g_txtSetGpsParameter},
      {IDC_FIX_MODE_LABEL, g_txtFixMode},
      {IDC_FIXED_ALT_LABEL, g_txtFixedAltitude},
      {IDC_MIN_SVS_LABEL, g_txtMinSvs},
      {IDC_INITIAL_FIX_3D, g_txtInitialFix3D},
      {IDC_MIN_CNO_LABEL, g_txtMinStrength},
      {IDC_PDOP_LABEL, g_txtPdopMask},
      {IDC_TDOP_LABEL, g_txtTdopMask},
      {IDC_PACC_LABEL, g_txtPAccMask},
      {IDC_TACC_LABEL, g_txtTAccMask},
      {IDC_GPS_PARAMETERS_GROUP, g_txtGpsParametersGroup},
      {IDC_RESTART_GROUP, g_txtGpsRestartGroup},
      {IDC_GPS_MODE_LABEL, g_txtGpsMode},
  });
  RefillCombo(Ctl<QComboBox>(IDC_FIX_MODE), {UiText(g_txtFix2D), UiText(g_txtFix3D), UiText(g_txtFixAuto)});
  RefillCombo(Ctl<QComboBox>(IDC_GPS_PRESET),
              {UiText(g_txtPresetHighAccuracy), UiText(g_txtPresetMiddleAccuracy), UiText(g_txtPresetFactory),
               UiText(g_txtPresetMiddleAcquisition), UiText(g_txtPresetFastAcquisition), UiText(g_txtPresetUser)});
}

// The order matters here. CopyUbxPayloads must fill g_ubxEdit before FillGpsBehaviorPage and
// ApplyGpsPreset, since both read it. A stored preset above 5 shows the factory preset.
// setCurrentIndex does not emit activated, so no write follows. Set GPS Parameter is left to
// ApplyGpsPreset, which enables it only for the user preset.
void CKrvToolDlg::FillGpsTabs() {
  int preset = GpsParams.gpsPreset();
  if (preset > 5) preset = kGpsPresetFactory;
  Ctl<QComboBox>(IDC_GPS_PRESET)->setCurrentIndex(preset);
  CopyUbxPayloads();
  FillGpsBehaviorPage();
  ApplyGpsPreset(preset);
  m_ctl.SetEnabled({IDC_SET_SBAS, IDC_SET_NMEA, IDC_SET_LED, IDC_COLD_START, IDC_WARM_START, IDC_HOT_START}, true);
}

// The :: qualifier calls the free function of the same name instead of recursing into this member.
void CKrvToolDlg::CopyUbxPayloads() {
  ::CopyUbxPayloads();
}

void CKrvToolDlg::FillGpsBehaviorPage() {
  // An SBAS mode other than 0 or 1 leaves both radio buttons as they were.
  if (g_ubxEdit.sbasMode() == 0) CheckOnly(m_ctl, {IDC_SBAS_ON, IDC_SBAS_OFF}, IDC_SBAS_OFF);
  if (g_ubxEdit.sbasMode() == 1) CheckOnly(m_ctl, {IDC_SBAS_ON, IDC_SBAS_OFF}, IDC_SBAS_ON);
  // Only a rate of exactly 1 counts as checked. Any other rate shows the sentence as off.
  SetChecked(m_ctl, IDC_NMEA_GLL, g_ubxEdit.outputRate(UBX_SLOT_GLL) == 1);
  SetChecked(m_ctl, IDC_NMEA_VTG, g_ubxEdit.outputRate(UBX_SLOT_VTG) == 1);
  SetChecked(m_ctl, IDC_NMEA_ZDA, g_ubxEdit.outputRate(UBX_SLOT_ZDA) == 1);
  // Both TP fields hold microseconds (Set multiplies milliseconds by 1000) and are shown in
  // milliseconds, so 1000000 shows 1000.
  SetEditInt(m_ctl, IDC_LED_CYCLE, g_ubxEdit.tpInterval() / 1000);
  SetEditInt(m_ctl, IDC_LED_OFF, g_ubxEdit.tpLength() / 1000);
}

// A fixed preset (indexes 0–4) fills every field from kPresets, and the user preset shows
// g_ubxEdit. Any other index changes no field. In all cases, the parameter controls and Set are
// enabled only for the user preset.
void CKrvToolDlg::ApplyGpsPreset(int preset) {
  if (preset >= 0 && preset < 5) {
    const GpsPresetRow& p = kPresets[preset];
    Ctl<QComboBox>(IDC_FIX_MODE)->setCurrentIndex(p.fixIndex);
    SetEditText(m_ctl, IDC_MIN_SVS, p.minSvs);
    SetChecked(m_ctl, IDC_INITIAL_FIX_3D, p.initialFix3D);
    SetEditText(m_ctl, IDC_MIN_CNO, p.minCno);
    SetEditText(m_ctl, IDC_PDOP, p.pdop);
    SetEditText(m_ctl, IDC_TDOP, p.tdop);
    ShowGpsLengths(m_ctl, kPresetFixedAltCm, p.pAcc, p.tAcc);
  }
  const bool user = preset == kGpsPresetUser;
  if (user) ShowGpsUserValues();
  for (int id : kParameterControls) Ctl(id)->setEnabled(user);
  Ctl(IDC_SET_GPS_PARAMETER)->setEnabled(user);
}

void CKrvToolDlg::ShowGpsUserValues() {
  const int fixMode = g_ubxEdit.fixMode();
  // A fix mode outside 1–3 leaves the combo's selection unchanged.
  if (fixMode >= 1 && fixMode <= 3) Ctl<QComboBox>(IDC_FIX_MODE)->setCurrentIndex(fixMode - 1);
  SetEditInt(m_ctl, IDC_MIN_SVS, g_ubxEdit.minSVs());
  SetEditInt(m_ctl, IDC_MIN_CNO, g_ubxEdit.minCNO());
  // The DOPs are kept in tenths, so 230 shows "23.0".
  SetEditText(m_ctl, IDC_PDOP, Format("%.1f", g_ubxEdit.pDop() / 10.0));
  SetEditText(m_ctl, IDC_TDOP, Format("%.1f", g_ubxEdit.tDop() / 10.0));
  ShowGpsUnitValues();
  SetChecked(m_ctl, IDC_INITIAL_FIX_3D, g_ubxEdit.iniFix3D() == 1);
}

void CKrvToolDlg::ShowGpsUnitValues() {
  ShowGpsLengths(m_ctl, g_ubxEdit.fixedAlt(), g_ubxEdit.pAcc(), g_ubxEdit.tAcc());
}

// An index outside 0–5, such as −1 with nothing selected, falls back to 0. The preset number goes
// into GpsParams before anything else. A fixed preset then runs Set right away, which checks the
// login and writes GPS.BIN from the fields ApplyGpsPreset just filled.
void CKrvToolDlg::OnCbnSelchangeGpsPreset() {
  auto* combo = Ctl<QComboBox>(IDC_GPS_PRESET);
  int i = combo->currentIndex();
  if (i < 0 || i > 5) {
    combo->setCurrentIndex(0);
    i = 0;
  }
  ApplyGpsPreset(i);
  GpsParams.setGpsPreset(static_cast<uint8_t>(i));
  // A fixed preset is stored at once; "6. User define" waits for its own "Set".
  if (i != kGpsPresetUser) OnBnClickedSetGpsParameter();
}

// Checks the fields in order and puts each accepted value into g_ubxEdit as it goes. The first
// refusal resets that one field and returns. Values taken before it stay in g_ubxEdit, but no
// payload is stored and nothing is written.
void CKrvToolDlg::OnBnClickedSetGpsParameter() {
  if (!RequireLogin()) return;
  const bool imp = g_bImperial;
  const int fixMode = Ctl<QComboBox>(IDC_FIX_MODE)->currentIndex() + 1;
  g_ubxEdit.setFixMode(static_cast<uint8_t>(fixMode));
  // With 2D only, the 3D initial-fix box is cleared before it is read further down, so iniFix3D
  // becomes 0.
  if (fixMode == 1) SetChecked(m_ctl, IDC_INITIAL_FIX_3D, false);

  // Converted to centimetres, then to metric, then truncated. The imperial default 1640.42 ft
  // comes back to 500 m, that is 50000 cm. The accepted range, 0–1800000 cm, is 0–18000 m.
  double altitude = EditDouble(m_ctl, IDC_FIXED_ALT) * 100;
  if (imp) altitude /= kFeetPerMetre;
  // A field still showing the receiver's value keeps it (no round trip through the shown unit).
  altitude = KeptDeviceValue(m_ctl, IDC_FIXED_ALT, std::trunc(altitude));
  if (Outside(altitude, 0, 1800000)) {
    ShowMessage(this,
                imp ? " 2D Fixed altitude value Error: 0.0 ~ 59055.12 ft!"
                    : " 2D Fixed altitude value Error: 0.0 ~ 18000.00 meter!",
                "Error!", MsgIcon::Error);
    SetEditText(m_ctl, IDC_FIXED_ALT, imp ? "1640.42" : "500.00");
    return;
  }
  g_ubxEdit.setFixedAlt(static_cast<int32_t>(altitude));

  const long long svs = EditInt(m_ctl, IDC_MIN_SVS);
  if (svs < 3 || svs > 6) {
    ShowMessage(this, "Navigation Min. SVs value Error: 3 ~ 6 !\n", "Error", MsgIcon::Error);
    SetEditText(m_ctl, IDC_MIN_SVS, "3");
    return;
  }
  g_ubxEdit.setMinSVs(static_cast<uint8_t>(svs));
  g_ubxEdit.setIniFix3D(IsChecked(m_ctl, IDC_INITIAL_FIX_3D) ? 1 : 0);

  const long long cno = EditInt(m_ctl, IDC_MIN_CNO);
  if (cno < 5 || cno > 50) {
    ShowMessage(this, "Navigation Signal Min. Strength value Error: 5 ~ 50 !\n", "Error", MsgIcon::Error);
    SetEditText(m_ctl, IDC_MIN_CNO, "15");
    return;
  }
  g_ubxEdit.setMinCNO(static_cast<uint8_t>(cno));

  // Stored in tenths and truncated: "23.45" becomes 234. The range of 0–10000 tenths is
  // 0.0–1000.0.
  const double pdop = std::trunc(EditDouble(m_ctl, IDC_PDOP) * 10);
  if (Outside(pdop, 0, 10000)) {
    ShowMessage(this, "PDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", MsgIcon::Error);
    SetEditText(m_ctl, IDC_PDOP, "23.0");
    return;
  }
  g_ubxEdit.setPDop(static_cast<uint16_t>(pdop));
  const double tdop = std::trunc(EditDouble(m_ctl, IDC_TDOP) * 10);
  if (Outside(tdop, 0, 10000)) {
    ShowMessage(this, "TDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", MsgIcon::Error);
    SetEditText(m_ctl, IDC_TDOP, "23.0");
    return;
  }
  g_ubxEdit.setTDop(static_cast<uint16_t>(tdop));

  // In imperial, a feet entry is divided by kFeetPerMetre and truncated to whole metres. A metric
  // entry passes through unchanged.
  const auto accuracyMetres = [imp](long long entry) {
    return imp ? static_cast<long long>(entry / kFeetPerMetre) : entry;
  };
  // KeptDeviceValue gives back the receiver's exact metres while the field still shows them.
  // Otherwise it gives the converted entry, which must fit uint16_t.
  const long long pAcc = static_cast<long long>(
      KeptDeviceValue(m_ctl, IDC_PACC, static_cast<double>(accuracyMetres(EditInt(m_ctl, IDC_PACC)))));
  if (pAcc < 0 || pAcc > 65535) {
    ShowMessage(this,
                imp ? "P Accuracy Mask value Error: 0 ~ 215009 ft !" : "P Accuracy Mask value Error: 0 ~ 65535 meter!",
                "Error!", MsgIcon::Error);
    SetEditText(m_ctl, IDC_PACC, imp ? "656" : "200");
    return;
  }
  g_ubxEdit.setPAcc(static_cast<uint16_t>(pAcc));
  const long long tAcc = static_cast<long long>(
      KeptDeviceValue(m_ctl, IDC_TACC, static_cast<double>(accuracyMetres(EditInt(m_ctl, IDC_TACC)))));
  if (tAcc < 0 || tAcc > 65535) {
    ShowMessage(this,
                imp ? "T Accuracy Mask value Error: 0 ~ 215009 ft !" : "T Accuracy Mask value Error: 0 ~ 65535 meter!",
                "Error!", MsgIcon::Error);
    SetEditText(m_ctl, IDC_TACC, imp ? "656" : "200");
    return;
  }
  g_ubxEdit.setTAcc(static_cast<uint16_t>(tAcc));

  // Reached only when every field has passed. The NAV5 and NAVX5 payloads are then stored from
  // g_ubxEdit before GPS.BIN is written.
  StoreUbxPayload(UBX_SLOT_NAV5);
  StoreUbxPayload(UBX_SLOT_NAVX5);
  if (!WriteParamFile(PARAM_GPS)) return;
  // What the receiver's fields made of the entries (a unit round trip, tenths) is what they show.
  if (Ctl<QComboBox>(IDC_GPS_PRESET)->currentIndex() == kGpsPresetUser) ShowGpsUserValues();
  ShowMessage(this, "GPS Parameter Setting OK.", "Success", MsgIcon::Information);
}

void CKrvToolDlg::OnBnClickedSetNmeaOutput() {
  if (!RequireLogin()) return;
  const std::pair<unsigned, int> sentences[] = {
      {UBX_SLOT_GLL, IDC_NMEA_GLL}, {UBX_SLOT_VTG, IDC_NMEA_VTG}, {UBX_SLOT_ZDA, IDC_NMEA_ZDA}};
  // GLL, VTG and ZDA get rate 1 when checked and 0 otherwise. Each of the three payloads is then
  // stored before the single write.
  for (const auto& [slot, id] : sentences) g_ubxEdit.setOutputRate(slot, IsChecked(m_ctl, id) ? 1 : 0);
  for (const auto& [slot, id] : sentences) StoreUbxPayload(slot);
  if (WriteParamFile(PARAM_GPS)) ShowMessage(this, "GPS NMEA Output Setting OK.", "Success", MsgIcon::Information);
}

void CKrvToolDlg::OnBnClickedSetLedCycle() {
  if (!RequireLogin()) return;
  // The blink cycle must be 2–10000 ms and is stored times 1000. If the off cycle is then refused,
  // the new interval already sits in g_ubxEdit but is not stored.
  const long long blink = EditInt(m_ctl, IDC_LED_CYCLE);
  if (blink < 2 || blink > 10000) {
    ShowMessage(this, "GPS LED Blink cycle range error, should be 2 ~ 10000 ms!", "Error!", MsgIcon::Error);
    SetEditText(m_ctl, IDC_LED_CYCLE, "1000");
    return;
  }
  g_ubxEdit.setTpInterval(static_cast<uint32_t>(blink * 1000));
  const long long offCycle = EditInt(m_ctl, IDC_LED_OFF);
  // The off cycle must lie between 1 ms and the blink cycle. On a refusal the edit shows half the
  // blink cycle, so 1000 shows 500.
  if (offCycle < 1 || offCycle > blink) {
    ShowMessage(this, "GPS LED Off cycle, should be less than GPS LED Blink cycle and min. value is 1 ms!", "Error!",
                MsgIcon::Error);
    SetEditInt(m_ctl, IDC_LED_OFF, blink / 2);
    return;
  }
  g_ubxEdit.setTpLength(static_cast<uint32_t>(offCycle * 1000));
  StoreUbxPayload(UBX_SLOT_TP);
  if (WriteParamFile(PARAM_GPS)) ShowMessage(this, "GPS LED Setting OK.", "Success", MsgIcon::Information);
}

void CKrvToolDlg::OnBnClickedSetSbas() {
  if (!RequireLogin()) return;
  // Both radio buttons unchecked reads as OFF, mode 0.
  g_ubxEdit.setSbasMode(IsChecked(m_ctl, IDC_SBAS_ON) ? 1 : 0);
  StoreUbxPayload(UBX_SLOT_SBAS);
  if (WriteParamFile(PARAM_GPS)) ShowMessage(this, "GPS-SBAS Setting OK.", "Success", MsgIcon::Information);
}

// Requests 1 (cold), 2 (warm) and 3 (hot) go into SYS.BIN's restart field. The only confirmation
// is the yes/no question, and WriteParamFile's result is not examined here.
void CKrvToolDlg::AskGpsRestart(const char* question, int request) {
  if (!AskYesNo(this, question, "NOTE")) return;
  SysParams.setGpsRestart(static_cast<uint8_t>(request));
  WriteParamFile(PARAM_SYS);
}

void CKrvToolDlg::OnBnClickedColdStart() {
  AskGpsRestart("Do you want to Cold Start GPS?\nIt will cause long TTFF to position. ", 1);
}
void CKrvToolDlg::OnBnClickedWarmStart() {
  AskGpsRestart("Do you want to Warm Start GPS ? ", 2);
}
void CKrvToolDlg::OnBnClickedHotStart() {
  AskGpsRestart("Do you want to Hot Start GPS ? ", 3);
}
