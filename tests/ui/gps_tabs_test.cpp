// The GPS Behavior and GPS Parameter tabs driven by control id after a real start-up: presets,
// the user-defined parameters with their range checks in metric and imperial units, NMEA, LED
// and SBAS settings, restart requests, the login test and failed writes. Every write is checked
// on GPS.BIN's bytes, with the u-blox checksums recomputed here independently.
#include <QCheckBox>
#include <QComboBox>

#include "device/GpsParams.h"
#include "settings_tabs_fixture.h"

using namespace settingstest;

namespace {

// Offsets in GPS.BIN of the fields the tabs change (slot offset + 6 + payload offset).
constexpr size_t kGllRate = 22 + 6 + 3, kVtgRate = 38 + 6 + 3, kZdaRate = 54 + 6 + 3;
// Each offset adds the slot's start in GPS.BIN, the 6 header bytes before the payload, and the
// field's place in it: kMinSvs is 70 + 6 + 10 = 86, so it sits two bytes before kMinCno at 88.
constexpr size_t kMinSvs = 70 + 6 + 10, kMinCno = 70 + 6 + 12, kIniFix3D = 70 + 6 + 14;
// The tests write 4 bytes (Le32) at kFixedAlt and 2 bytes (Le16) at each later field, so kFixedAlt
// covers 128 to 131 and kPDop, kTDop, kPAcc and kTAcc follow at 138, 140, 142 and 144.
constexpr size_t kFixMode = 118 + 6 + 3, kFixedAlt = 118 + 6 + 4, kPDop = 118 + 6 + 14, kTDop = 118 + 6 + 16,
                 kPAcc = 118 + 6 + 18, kTAcc = 118 + 6 + 20;
// kTpInterval (168) and kTpLength (172) are adjacent 4-byte values, which is why the LED checks
// compare the 8 bytes from kTpInterval as one block.
constexpr size_t kTpInterval = 162 + 6, kTpLength = 162 + 6 + 4, kSbasMode = 190 + 6;

// The Fletcher checksum of a slot, put into its last two bytes.
void Rechecksum(std::string& s, unsigned slot) {
  // The slot table gives where each frame starts and its full length, the two trailing checksum
  // bytes included.
  const size_t off = kUbxSlots[slot].offset, size = kUbxSlots[slot].size;
  uint8_t a = 0, b = 0;
  // The sums run from off + 2, past the two sync bytes, up to the two checksum bytes, so class,
  // id, length and payload are covered, as in the u-blox UBX checksum.
  for (size_t i = off + 2; i < off + size - 2; ++i) {
    // The casts make both sums wrap modulo 256, so a slot of any length yields one byte for each.
    a = static_cast<uint8_t>(a + static_cast<uint8_t>(s[i]));
    b = static_cast<uint8_t>(b + a);
  }
  // a goes into the first checksum byte and b into the second, the UBX order.
  s[off + size - 2] = static_cast<char>(a);
  s[off + size - 1] = static_cast<char>(b);
}

// Adds GPS.BIN expectations, a reader of little-endian fields in the starting image, and shortcuts
// for the user-defined parameter entry to SettingsTabTest.
class GpsTabs : public SettingsTabTest {
 protected:
  // The expected GPS.BIN: changed fields, then the checksums of the given slots recomputed.
  std::string ExpectedGps(std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> changes,
                          std::initializer_list<unsigned> checksummed) const {
    // The changes go in before the sums are recomputed, since a sum taken earlier would not match
    // the changed payload.
    std::string s = Expected(PARAM_GPS, changes);
    for (unsigned slot : checksummed) Rechecksum(s, slot);
    return s;
  }
  // Reads a little-endian 32-bit value: the loop starts with the byte at off + 3 and shifts each
  // lower byte in, so bytes 10 27 00 00 give 0x2710 = 10000.
  uint32_t FileLe32(size_t off) const {
    // This reads from before, the image the test started from, not from what a command has since
    // written.
    const std::string s = before[PARAM_GPS];
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[off + i]);
    return v;
  }
  void UserDefine() {
    // Index 5 of the preset combo is the user-defined entry; under the fixed presets Set stays
    // disabled, and every parameter test needs it enabled.
    Choose(IDC_GPS_PRESET, 5);
    ASSERT_TRUE(Enabled(IDC_SET_GPS_PARAMETER));
  }
  void Fill(std::initializer_list<std::pair<int, const char*>> edits) {
    // Types each text into its control in the order given; nothing is stored until a Set button is
    // pressed.
    for (const auto& [id, text] : edits) Type(id, text);
  }
};

}  // namespace

// Filling both tabs at start-up reads the receiver frames in GPS.BIN and stores nothing.
TEST_F(GpsTabs, DeviceAccessFillsBothTabsFromTheReceiverFrames) {
  // GLL and VTG get opposite rates, so each checkbox is shown to follow its own byte; their slots
  // are rechecksummed so the frames stay valid.
  Start(-1, [](std::string&, std::string&, std::string& gps) {
    gps[kGllRate] = 1;
    gps[kVtgRate] = 0;
    gps[kSbasMode] = 1;
    for (unsigned slot : {UBX_SLOT_GLL, UBX_SLOT_VTG, UBX_SLOT_SBAS}) Rechecksum(gps, slot);
  });
  EXPECT_TRUE(Checked(IDC_NMEA_GLL));
  EXPECT_FALSE(Checked(IDC_NMEA_VTG));
  EXPECT_TRUE(Checked(IDC_SBAS_ON));
  EXPECT_FALSE(Checked(IDC_SBAS_OFF));
  // These four sentences are shown as on and cannot be changed.
  for (int id : {IDC_NMEA_RMC, IDC_NMEA_GGA, IDC_NMEA_GSA, IDC_NMEA_GSV}) {
    EXPECT_TRUE(Checked(id));
    EXPECT_FALSE(Enabled(id));
  }
  // The file holds the LED times in microseconds and the fields show milliseconds, so 1000000 in
  // the file shows as 1000.
  EXPECT_EQ(Text(IDC_LED_CYCLE).toUInt(), FileLe32(kTpInterval) / 1000);
  EXPECT_EQ(Text(IDC_LED_OFF).toUInt(), FileLe32(kTpLength) / 1000);
  // The device's factory preset: its row shown, the parameters locked.
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GPS_PRESET)->currentIndex(), 2);
  // PDOP is held in tenths, so 230 shows as 23.0; accuracy shows whole metres.
  EXPECT_EQ(Text(IDC_PDOP), "23.0");
  EXPECT_EQ(Text(IDC_TACC), "300");
  // Under a fixed preset the parameter fields and their Set button are locked, while the NMEA,
  // LED, SBAS and restart commands stay usable.
  for (int id : {IDC_SET_GPS_PARAMETER, IDC_FIX_MODE, IDC_FIXED_ALT, IDC_PACC, IDC_INITIAL_FIX_3D})
    EXPECT_FALSE(Enabled(id)) << id;
  for (int id : {IDC_SET_NMEA, IDC_SET_LED, IDC_SET_SBAS, IDC_COLD_START, IDC_WARM_START, IDC_HOT_START})
    EXPECT_TRUE(Enabled(id)) << id;
  ExpectUnchanged(PARAM_GPS);
}

// Each case gives a fixed preset and the fields it must store; the two unit systems store the same
// bytes for the same preset.
TEST_F(GpsTabs, AFixedPresetIsStoredAtOnceWithItsChecksums) {
  const struct {
    bool imperial;
    int preset;
    uint8_t fixMode, svs, fix3d, cno;
    unsigned dop, pAcc, tAcc;
  } cases[] = {
      {false, 0, 2, 4, 1, 16, 100, 50, 50},
      {false, 4, 3, 3, 0, 10, 280, 200, 300},
      // The preset's metres in either unit system, though shown as 164, 246 and 492 ft.
      {true, 0, 2, 4, 1, 16, 100, 50, 50},
      {true, 1, 2, 4, 1, 14, 150, 75, 150},
  };
  // Each case begins with fresh globals and a fresh start, so one case's preset and unit never
  // carry into the next.
  for (const auto& c : cases) {
    ResetGlobals();
    Start();
    // The unit is switched after Start, so it affects only what is shown; the expected bytes are
    // metric either way.
    g_bImperial = c.imperial;
    ExpectSuccess("GPS Parameter Setting OK.");
    // Choosing a fixed preset writes at once, with no Set press: the preset index at byte 1 and
    // all the parameter fields, with both NAV slots rechecksummed.
    Choose(IDC_GPS_PRESET, c.preset);
    EXPECT_EQ(File(PARAM_GPS), ExpectedGps({{1, {static_cast<uint8_t>(c.preset)}},
                                            {kFixMode, {c.fixMode}},
                                            {kFixedAlt, Le32(50000)},
                                            {kPDop, Le16(c.dop)},
                                            {kTDop, Le16(c.dop)},
                                            {kPAcc, Le16(c.pAcc)},
                                            {kTAcc, Le16(c.tAcc)},
                                            {kMinSvs, {c.svs}},
                                            {kMinCno, {c.cno}},
                                            {kIniFix3D, {c.fix3d}}},
                                           {UBX_SLOT_NAVX5, UBX_SLOT_NAV5}))
        << c.preset << (c.imperial ? " imperial" : "");
    EXPECT_FALSE(Enabled(IDC_SET_GPS_PARAMETER));
    EXPECT_FALSE(Enabled(IDC_MIN_SVS));
  }
  // These come from the last case, which is imperial: 50000 cm is 500 m, and 500 / 0.3048 =
  // 1640.42 ft; 75 m of P accuracy is 246.06 ft, shown as 246.
  EXPECT_EQ(Text(IDC_FIXED_ALT), "1640.42");
  EXPECT_EQ(Text(IDC_PACC), "246");
}

TEST_F(GpsTabs, UserDefineShowsTheReceiverValuesAndWritesOnlyOnSet) {
  Start();
  // These set the edit copy, which the user-defined entry shows; 50000 cm appears as 500.00 m.
  g_ubxEdit.setFixedAlt(50000);
  g_ubxEdit.setPAcc(40000);  // above 32767: still shown as a positive number
  g_ubxEdit.setPDop(123);
  UserDefine();
  // Choosing user-define only shows the values and stores the preset for later.
  ExpectUnchanged(PARAM_GPS);
  EXPECT_EQ(GpsParams.gpsPreset(), 5);  // goes with the next write
  EXPECT_EQ(Text(IDC_FIXED_ALT), "500.00");
  EXPECT_EQ(Text(IDC_PACC), "40000");
  EXPECT_EQ(Text(IDC_PDOP), "12.3");
  g_bImperial = true;
  // Shown again with the imperial flag on, the same 50000 cm appears as 1640.42 ft.
  dlg->ApplyGpsPreset(5);
  EXPECT_EQ(Text(IDC_FIXED_ALT), "1640.42");

  // Imperial entries: 1640.42 ft is 50000 cm, 164 ft is 49 m and reads 160 ft again.
  Choose(IDC_FIX_MODE, 0);
  // The box is ticked here so the test can see the write clear it; fix mode index 0 is stored as
  // 1.
  Check(IDC_INITIAL_FIX_3D);
  // 1000.0 is the highest PDOP and is stored in tenths as 10000; 0 is the lowest value the TDOP
  // and T accuracy fields take.
  Fill({{IDC_FIXED_ALT, "1640.42"},
        {IDC_PACC, "164"},
        {IDC_TACC, "0"},
        {IDC_MIN_SVS, "6"},
        {IDC_MIN_CNO, "50"},
        {IDC_PDOP, "1000.0"},
        {IDC_TDOP, "0"}});
  ExpectSuccess("GPS Parameter Setting OK.");
  Press(IDC_SET_GPS_PARAMETER);
  EXPECT_FALSE(Checked(IDC_INITIAL_FIX_3D));  // 2D only has no initial 3D fix
  EXPECT_EQ(File(PARAM_GPS), ExpectedGps({{1, {5}},
                                          {kFixMode, {1}},
                                          {kFixedAlt, Le32(50000)},
                                          {kPAcc, Le16(49)},
                                          {kTAcc, Le16(0)},
                                          {kMinSvs, {6}},
                                          {kMinCno, {50}},
                                          {kIniFix3D, {0}},
                                          {kPDop, Le16(10000)},
                                          {kTDop, Le16(0)}},
                                         {UBX_SLOT_NAVX5, UBX_SLOT_NAV5}));
  // When shown again, 49 m is 49 / 0.3048 = 160.76 ft and appears as 160.
  dlg->ApplyGpsPreset(5);
  EXPECT_EQ(Text(IDC_PACC), "160");

  g_bImperial = false;
  // These are the metric upper ends: 18000.00 m, stored as 1800000 cm = 0x1B7740, and 65535 m, the
  // largest 16-bit value.
  Fill({{IDC_FIXED_ALT, "18000.00"}, {IDC_PACC, "65535"}, {IDC_MIN_SVS, "3"}, {IDC_MIN_CNO, "5"}});
  ExpectSuccess("GPS Parameter Setting OK.");
  Press(IDC_SET_GPS_PARAMETER);
  EXPECT_EQ(File(PARAM_GPS).substr(kFixedAlt, 4), std::string("\x40\x77\x1B\x00", 4));  // 1800000 cm
  EXPECT_EQ(File(PARAM_GPS).substr(kPAcc, 2), "\xFF\xFF");

  // A decimal comma is the decimal point: 1234,56 m is 123456 cm, not 1234 m.
  Fill({{IDC_FIXED_ALT, "1234,56"}, {IDC_PDOP, "12,5"}, {IDC_TDOP, " 7,5 "}});
  ExpectSuccess("GPS Parameter Setting OK.");
  Press(IDC_SET_GPS_PARAMETER);
  // 1234,56 m becomes 123456 cm; the blanks around " 7,5 " are dropped, which gives 75 tenths.
  EXPECT_EQ(File(PARAM_GPS).substr(kFixedAlt, 4), std::string(reinterpret_cast<const char*>(Le32(123456).data()), 4));
  EXPECT_EQ(File(PARAM_GPS).substr(kPDop, 2), std::string("\x7D\x00", 2));  // 125
  EXPECT_EQ(File(PARAM_GPS).substr(kTDop, 2), std::string("\x4B\x00", 2));  // 75
}

// The imperial limits are the metric ones converted and cut to whole units: 65535 m / 0.3048 =
// 215009.8 ft gives 215009, and 18000 m gives 59055.12 ft.
TEST_F(GpsTabs, RefusedParametersShowTheRangeAndResetTheField) {
  const struct {
    bool imperial;
    std::initializer_list<std::pair<int, const char*>> edits;
    const char *message, *caption;
    int resetId;
    const char* reset;
  } cases[] = {
      {false,
       {{IDC_FIXED_ALT, "-0.01"}},
       " 2D Fixed altitude value Error: 0.0 ~ 18000.00 meter!",
       "Error!",
       IDC_FIXED_ALT,
       "500.00"},
      {false,
       {{IDC_FIXED_ALT, "18001"}},
       " 2D Fixed altitude value Error: 0.0 ~ 18000.00 meter!",
       "Error!",
       IDC_FIXED_ALT,
       "500.00"},
      {true,
       {{IDC_FIXED_ALT, "59055.2"}},
       " 2D Fixed altitude value Error: 0.0 ~ 59055.12 ft!",
       "Error!",
       IDC_FIXED_ALT,
       "1640.42"},
      {false, {{IDC_MIN_SVS, "2"}}, "Navigation Min. SVs value Error: 3 ~ 6 !\n", "Error", IDC_MIN_SVS, "3"},
      {false, {{IDC_MIN_SVS, "7"}}, "Navigation Min. SVs value Error: 3 ~ 6 !\n", "Error", IDC_MIN_SVS, "3"},
      {false, {{IDC_MIN_SVS, "259"}}, "Navigation Min. SVs value Error: 3 ~ 6 !\n", "Error", IDC_MIN_SVS, "3"},
      {false,
       {{IDC_MIN_CNO, "4"}},
       "Navigation Signal Min. Strength value Error: 5 ~ 50 !\n",
       "Error",
       IDC_MIN_CNO,
       "15"},
      {false,
       {{IDC_MIN_CNO, "51"}},
       "Navigation Signal Min. Strength value Error: 5 ~ 50 !\n",
       "Error",
       IDC_MIN_CNO,
       "15"},
      {false, {{IDC_PDOP, "1000.1"}}, "PDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", IDC_PDOP, "23.0"},
      {false, {{IDC_PDOP, "6553.6"}}, "PDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", IDC_PDOP, "23.0"},
      {false, {{IDC_TDOP, "-1"}}, "TDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", IDC_TDOP, "23.0"},
      {false, {{IDC_PACC, "65536"}}, "P Accuracy Mask value Error: 0 ~ 65535 meter!", "Error!", IDC_PACC, "200"},
      {true, {{IDC_PACC, "215014"}}, "P Accuracy Mask value Error: 0 ~ 215009 ft !", "Error!", IDC_PACC, "656"},
      {true, {{IDC_TACC, "999999"}}, "T Accuracy Mask value Error: 0 ~ 215009 ft !", "Error!", IDC_TACC, "656"},
      // A text that is no number gets the field's range message, as one out of range does.
      {false,
       {{IDC_FIXED_ALT, "abc"}},
       " 2D Fixed altitude value Error: 0.0 ~ 18000.00 meter!",
       "Error!",
       IDC_FIXED_ALT,
       "500.00"},
      {false, {{IDC_MIN_SVS, "4x"}}, "Navigation Min. SVs value Error: 3 ~ 6 !\n", "Error", IDC_MIN_SVS, "3"},
      {false, {{IDC_PDOP, "1.2.3"}}, "PDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", IDC_PDOP, "23.0"},
      {false, {{IDC_TDOP, "zehn"}}, "TDOP Mask value Error: 0.0 ~ 1000.0 !", "Error!", IDC_TDOP, "23.0"},
      {false, {{IDC_PACC, "abc"}}, "P Accuracy Mask value Error: 0 ~ 65535 meter!", "Error!", IDC_PACC, "200"},
      {true, {{IDC_TACC, "12,5"}}, "T Accuracy Mask value Error: 0 ~ 215009 ft !", "Error!", IDC_TACC, "656"},
      {false,
       {{IDC_PACC, "77"}, {IDC_TACC, "65536"}},
       "T Accuracy Mask value Error: 0 ~ 65535 meter!",
       "Error!",
       IDC_TACC,
       "200"},
  };
  Start();
  // One start serves every case; choosing user-define again first keeps Set enabled for each one.
  for (const auto& c : cases) {
    g_bImperial = c.imperial;
    UserDefine();
    Fill(c.edits);
    // The error box must match text, caption and icon; the two whole-number fields use the caption
    // "Error" without the "!".
    notifier.Expect(c.message, c.caption, MsgIcon::Error);
    Press(IDC_SET_GPS_PARAMETER);
    // The refused field goes back to the value last shown: 500.00 m or 1640.42 ft, and 200 m or
    // 656 ft for accuracy.
    EXPECT_EQ(Text(c.resetId), c.reset) << c.message;
  }
  EXPECT_EQ(Text(IDC_PACC), "77");  // the T refusal leaves P as typed
  // No refused case writes GPS.BIN, not even the last one, whose P accuracy of 77 was valid.
  ExpectUnchanged(PARAM_GPS);
}

TEST_F(GpsTabs, LedCycleIsStoredInMicroseconds) {
  Start();
  const struct {
    const char *blink, *off;
    const char* message;  // nullptr: accepted
    int resetId;
    const char* reset;
  } cases[] = {
      {"1", "1", "GPS LED Blink cycle range error, should be 2 ~ 10000 ms!", IDC_LED_CYCLE, "1000"},
      {"10001", "1", "GPS LED Blink cycle range error, should be 2 ~ 10000 ms!", IDC_LED_CYCLE, "1000"},
      {"1000", "0", "GPS LED Off cycle, should be less than GPS LED Blink cycle and min. value is 1 ms!", IDC_LED_OFF,
       "500"},
      {"1000", "1001", "GPS LED Off cycle, should be less than GPS LED Blink cycle and min. value is 1 ms!",
       IDC_LED_OFF, "500"},
      {"2001", "2002", "GPS LED Off cycle, should be less than GPS LED Blink cycle and min. value is 1 ms!",
       IDC_LED_OFF, "1000"},
  };
  // Blink must lie in 2 to 10000 ms, and Off must be at least 1 ms and no more than Blink, so 1001
  // against 1000 and 2002 against 2001 are refused.
  for (const auto& c : cases) {
    Fill({{IDC_LED_CYCLE, c.blink}, {IDC_LED_OFF, c.off}});
    notifier.Expect(c.message, "Error!", MsgIcon::Error);
    Press(IDC_SET_LED);
    EXPECT_EQ(Text(c.resetId), c.reset) << c.blink << "/" << c.off;
  }
  ExpectUnchanged(PARAM_GPS);
  // These pairs are accepted at the edges of the ranges, and each is stored times 1000 in
  // microseconds.
  for (auto [blink, off] : {std::pair{1000u, 1000u}, std::pair{2u, 1u}, std::pair{10000u, 1u}}) {
    Fill({{IDC_LED_CYCLE, QString::number(blink).toUtf8().constData()},
          {IDC_LED_OFF, QString::number(off).toUtf8().constData()}});
    ExpectSuccess("GPS LED Setting OK.");
    Press(IDC_SET_LED);
    // Each round rewrites both LED fields, so the original image with those two changes is enough
    // and before needs no refresh.
    EXPECT_EQ(File(PARAM_GPS),
              ExpectedGps({{kTpInterval, Le32(blink * 1000)}, {kTpLength, Le32(off * 1000)}}, {UBX_SLOT_TP}))
        << blink;
  }
}

TEST_F(GpsTabs, NmeaAndSbasStoreTheirFramesOnly) {
  Start(-1, [](std::string&, std::string&, std::string& gps) {
    gps[kGllRate] = 0;
    gps[kVtgRate] = 1;
    gps[kZdaRate] = 0;
    gps[kSbasMode] = 0;
    for (unsigned slot : {UBX_SLOT_GLL, UBX_SLOT_VTG, UBX_SLOT_ZDA, UBX_SLOT_SBAS}) Rechecksum(gps, slot);
  });
  // GLL and ZDA are switched on, and VTG is switched off through the box itself.
  Check(IDC_NMEA_GLL);
  Ctl<QCheckBox>(*dlg, IDC_NMEA_VTG)->setChecked(false);
  Check(IDC_NMEA_ZDA);
  ExpectSuccess("GPS NMEA Output Setting OK.");
  Press(IDC_SET_NMEA);
  // The other frames and the reserved bytes stay as they were.
  EXPECT_EQ(File(PARAM_GPS), ExpectedGps({{kGllRate, {1}}, {kVtgRate, {0}}, {kZdaRate, {1}}},
                                         {UBX_SLOT_GLL, UBX_SLOT_VTG, UBX_SLOT_ZDA}));
  // The NMEA result becomes the baseline, so the SBAS write is checked for its own change alone.
  before[PARAM_GPS] = File(PARAM_GPS);
  Check(IDC_SBAS_ON);
  ExpectSuccess("GPS-SBAS Setting OK.");
  Press(IDC_SET_SBAS);
  EXPECT_EQ(File(PARAM_GPS), ExpectedGps({{kSbasMode, {1}}}, {UBX_SLOT_SBAS}));
  // After both writes, every slot, changed or not, must still pass the UBX frame check.
  for (unsigned slot = 0; slot < kUbxSlotCount; ++slot)
    EXPECT_TRUE(CheckUbxMessage(reinterpret_cast<const uint8_t*>(File(PARAM_GPS).data()) + kUbxSlots[slot].offset,
                                static_cast<uint16_t>(kUbxSlots[slot].size)))
        << slot;
}

TEST_F(GpsTabs, RestartRequestsGoToSysBinWithoutLoginOrSuccessMessage) {
  Start();
  g_bLoggedIn = false;  // not needed for a restart
  const struct {
    int button;
    const char* question;
    uint8_t request;
  } cases[] = {
      {IDC_COLD_START, "Do you want to Cold Start GPS?\nIt will cause long TTFF to position. ", 1},
      {IDC_WARM_START, "Do you want to Warm Start GPS ? ", 2},
      {IDC_HOT_START, "Do you want to Hot Start GPS ? ", 3},
  };
  for (const auto& c : cases) {
    // Answering No leaves SYS.BIN as it was; Yes writes the request code to byte 44: 1 for cold, 2
    // for warm, 3 for hot.
    notifier.ExpectQuestion(c.question, "NOTE", MsgAnswer::No);
    Press(c.button);
    ExpectUnchanged(PARAM_SYS);
    notifier.ExpectQuestion(c.question, "NOTE", MsgAnswer::Yes);
    Press(c.button);
    EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{44, {c.request}}}));
    // The new file becomes the baseline for the next button.
    before[PARAM_SYS] = File(PARAM_SYS);
  }
  ExpectUnchanged(PARAM_GPS);
}

TEST_F(GpsTabs, SettingsNeedTheLoginAndFailedWritesSaySo) {
  Start();
  g_bLoggedIn = false;
  // Each of these Set buttons asks for the login and stops there.
  for (int button : {IDC_SET_NMEA, IDC_SET_LED, IDC_SET_SBAS}) {
    ExpectLogin();
    Press(button);
  }
  ExpectLogin();
  Choose(IDC_GPS_PRESET, 0);  // a fixed preset stores at once, so it asks for the login too
  ExpectUnchanged(PARAM_GPS);
  g_bLoggedIn = true;

  // From here writes to GPS.BIN fail, and each command must report the failure for that file.
  BlockWrites(PARAM_GPS);
  ExpectWriteFailure(PARAM_GPS);
  Press(IDC_SET_SBAS);
  Fill({{IDC_LED_CYCLE, "500"}, {IDC_LED_OFF, "100"}});
  ExpectWriteFailure(PARAM_GPS);
  Press(IDC_SET_LED);
  ExpectWriteFailure(PARAM_GPS);
  // A fixed preset also writes at once, so it reports the failure too.
  Choose(IDC_GPS_PRESET, 1);
  BlockWrites(PARAM_SYS);
  notifier.ExpectQuestion("Do you want to Hot Start GPS ? ", "NOTE", MsgAnswer::Yes);
  ExpectWriteFailure(PARAM_SYS);
  Press(IDC_HOT_START);

  // What the failed commands stored never reaches the device with a later, unrelated write.
  UnblockWrites(PARAM_GPS);
  // Only the NMEA frames may change here; the preset byte and LED times the failed commands had
  // put in the copy must not be written with them.
  ExpectSuccess("GPS NMEA Output Setting OK.");
  Press(IDC_SET_NMEA);
  const std::string gps = File(PARAM_GPS);
  EXPECT_EQ(gps[1], before[PARAM_GPS][1]);                                          // the preset
  EXPECT_EQ(gps.substr(kTpInterval, 8), before[PARAM_GPS].substr(kTpInterval, 8));  // the LED times
}

TEST_F(GpsTabs, ARefusedCommandKeepsItsChangesInTheCopyOnly) {
  Start();
  const std::string tpBefore = before[PARAM_GPS].substr(kTpInterval, 8);
  Fill({{IDC_LED_CYCLE, "3000"}, {IDC_LED_OFF, "0"}});
  notifier.Expect("GPS LED Off cycle, should be less than GPS LED Blink cycle and min. value is 1 ms!", "Error!",
                  MsgIcon::Error);
  // The refused command has already put 3000 ms, as 3000000 µs, into the edit copy, while the TP
  // payload in GpsParams keeps the device's bytes.
  Press(IDC_SET_LED);
  EXPECT_EQ(g_ubxEdit.tpInterval(), 3000000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(GpsParams.slotPayload(UBX_SLOT_TP)), 8), tpBefore);
  ExpectUnchanged(PARAM_GPS);
}
