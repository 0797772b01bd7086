// The LOG Mode tab driven by control id after a real start-up: the method layouts, the walk,
// bicycle and car descriptions, the checks of the user-defined mode in metric and imperial
// units, the factory setting, the login test and failed writes, checked on LOG.BIN's bytes.
#include <QComboBox>

#include "device/LogParams.h"
#include "settings_tabs_fixture.h"

using namespace settingstest;

namespace {

constexpr const char* kFail = "Set LOG mode parameter fail!  ";

// The demo device's user mode: by time, 5 s, 100 m, 10 deg, speeds 100/70/40/10/1, bands 10/8/5/2.
class LogModeTab : public SettingsTabTest {
 protected:
  void StartOnTab(bool imperial = false) {
    Start();
    g_bImperial = imperial;
    ShowTab(kLogModeTabIndex);
  }
  void Fill(std::initializer_list<std::pair<int, const char*>> edits) {
    for (const auto& [id, text] : edits) Type(id, text);
  }
  std::string Shown(std::initializer_list<int> ids) const {
    std::string s;
    for (int id : ids) s += SettingsTabTest::Shown(id) ? '1' : '0';
    return s;
  }
};

constexpr std::initializer_list<int> kLayoutIds = {IDC_HEADING,           IDC_TIME_INTERVAL, IDC_DISTANCE_INTERVAL,
                                                   IDC_SPEED_HIGHEST,     IDC_SPEED_LOWEST,  IDC_SPEED_HIGH,
                                                   IDC_BAND_HIGH_SECONDS, IDC_NO_LOG_ABOVE,  IDC_MIX_MODE};

}  // namespace

TEST_F(LogModeTab, EachMethodShowsItsFields) {
  StartOnTab();
  // heading, time, distance, Highest, Lowest, High, a band interval, "No LOG.", mix combo
  const struct {
    int method;
    int radio;
    const char* layout;
    int mixEntry;
  } cases[] = {
      {0, IDC_METHOD_DISABLE, "000000000", -1},  {1, IDC_METHOD_HEADING, "100110000", -1},
      {2, IDC_METHOD_SPEED, "000111110", -1},    {3, IDC_METHOD_TIME, "010110000", -1},
      {4, IDC_METHOD_DISTANCE, "001110000", -1}, {5, IDC_METHOD_MIX, "111111111", 0},
      {7, IDC_METHOD_MIX, "111110001", 2},       {9, IDC_METHOD_MIX, "011111111", 4},
      {12, IDC_METHOD_MIX, "100111111", 7},      {13, IDC_METHOD_MIX, "011110001", 8},
      {15, IDC_METHOD_MIX, "001111111", 10},
  };
  for (const auto& c : cases) {
    LogParams.setLogMethod(static_cast<uint8_t>(c.method));
    ShowTab(0);
    ShowTab(kLogModeTabIndex);  // the tab switch shows the device's values
    EXPECT_TRUE(Checked(c.radio)) << c.method;
    EXPECT_EQ(Shown(kLayoutIds), c.layout) << c.method;
    if (c.mixEntry >= 0) {
      EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_MIX_MODE)->currentIndex(), c.mixEntry) << c.method;
    }
    EXPECT_TRUE(Enabled(IDC_FACTORY_SETTING));
  }
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_MIX_MODE)->itemText(4), "LOGMODE_MIX_TDS");
  // The radios and the mix combo switch the layout too.
  Press(IDC_METHOD_SPEED);
  EXPECT_EQ(Shown(kLayoutIds), "000111110");
  Press(IDC_METHOD_MIX);
  Choose(IDC_MIX_MODE, 8);
  EXPECT_EQ(Shown(kLayoutIds), "011110001");
}

TEST_F(LogModeTab, DeviceValuesAreShownInTheChosenUnits) {
  for (bool imperial : {false, true}) {
    ResetGlobals();
    g_szStartDir = StartDir().string();
    StartOnTab(imperial);
    ShowTab(0);
    ShowTab(kLogModeTabIndex);
    EXPECT_EQ(Text(IDC_TIME_INTERVAL), "5");
    EXPECT_EQ(Text(IDC_DISTANCE_INTERVAL), imperial ? "328" : "100");
    EXPECT_EQ(Text(IDC_SPEED_HIGHEST), imperial ? "62" : "100");
    EXPECT_EQ(Text(IDC_SPEED_HIGH), imperial ? "43" : "70");
    EXPECT_EQ(Text(IDC_SPEED_LOWEST), imperial ? "0" : "1");
    EXPECT_EQ(Text(IDC_BAND_LOWEST_SECONDS), "2");
    EXPECT_TRUE(Checked(IDC_METHOD_TIME));
  }
}

TEST_F(LogModeTab, DeviceModesShowTheirFixedValuesAndStoreOnlyTheType) {
  StartOnTab();
  const struct {
    int type;
    const char *time, *distance, *highest, *lowest, *heading;
    int radio;
    const char* layout;
    const char* done;
  } cases[] = {
      {1, "10", "20", "2000", "1", nullptr, IDC_METHOD_MIX, "011110001", "Walk LOG Mode Setting OK."},
      {2, "20", "100", "2000", "3", nullptr, IDC_METHOD_MIX, "011110001", "Bicycle LOG Mode Setting OK."},
      {3, nullptr, nullptr, "2000", "5", "10", IDC_METHOD_HEADING, "100110000", "Car LOG Mode Setting OK."},
  };
  for (const auto& c : cases) {
    Choose(IDC_LOG_TYPE, c.type);
    if (c.time) {
      EXPECT_EQ(Text(IDC_TIME_INTERVAL), c.time);
    }
    if (c.distance) {
      EXPECT_EQ(Text(IDC_DISTANCE_INTERVAL), c.distance);
    }
    if (c.heading) {
      EXPECT_EQ(Text(IDC_HEADING), c.heading);
    }
    EXPECT_EQ(Text(IDC_SPEED_HIGHEST), c.highest);
    EXPECT_EQ(Text(IDC_SPEED_LOWEST), c.lowest);
    EXPECT_TRUE(Checked(c.radio));
    EXPECT_EQ(Shown(kLayoutIds), c.layout) << c.type;
    if (c.radio == IDC_METHOD_MIX) {
      EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_MIX_MODE)->currentText(), "LOGMODE_MIX_TD");
    }
    for (int id : {IDC_METHOD_TIME, IDC_SPEED_HIGHEST, IDC_MIX_MODE, IDC_FACTORY_SETTING})
      EXPECT_FALSE(Enabled(id)) << id;
    ExpectSuccess(c.done);
    Press(IDC_SET_LOG_MODE);
    EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, {{4, {static_cast<uint8_t>(c.type)}}})) << c.type;
  }
  g_bImperial = true;
  Choose(IDC_LOG_TYPE, 1);
  EXPECT_EQ(Text(IDC_DISTANCE_INTERVAL), "66");
  EXPECT_EQ(Text(IDC_SPEED_HIGHEST), "1244");
  Choose(IDC_LOG_TYPE, 2);
  EXPECT_EQ(Text(IDC_SPEED_LOWEST), "2");
}

TEST_F(LogModeTab, RefusedEntriesShowTheRangeAndResetTheField) {
  const struct {
    bool imperial;
    int radio;
    std::initializer_list<std::pair<int, const char*>> edits;
    const char* message;
    int resetId;
    const char* reset;
  } cases[] = {
      {false,
       IDC_METHOD_TIME,
       {{IDC_TIME_INTERVAL, "0"}},
       "LOG by Time Interval:\n Min: 1 sec. Max: 65535 sec.",
       IDC_TIME_INTERVAL,
       "5"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_TIME_INTERVAL, "65536"}},
       "LOG by Time Interval:\n Min: 1 sec. Max: 65535 sec.",
       IDC_TIME_INTERVAL,
       "5"},
      // Hidden fields are checked as well.
      {false,
       IDC_METHOD_DISABLE,
       {{IDC_TIME_INTERVAL, ""}},
       "LOG by Time Interval:\n Min: 1 sec. Max: 65535 sec.",
       IDC_TIME_INTERVAL,
       "5"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_DISTANCE_INTERVAL, "5001"}},
       "LOG by Range Interval:\n Min: 1 meter. Max: 5000 meter",
       IDC_DISTANCE_INTERVAL,
       "100"},
      {true,
       IDC_METHOD_TIME,
       {{IDC_DISTANCE_INTERVAL, "3"}},
       "LOG by Range Interval:\n Min: 4 ft. Max: 16404 ft",
       IDC_DISTANCE_INTERVAL,
       "328"},
      {true,
       IDC_METHOD_TIME,
       {{IDC_DISTANCE_INTERVAL, "16405"}},
       "LOG by Range Interval:\n Min: 4 ft. Max: 16404 ft",
       IDC_DISTANCE_INTERVAL,
       "328"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_HEADING, "180"}},
       "LOG by Heading:\n Min: 1 Deg. Max: 179 Deg.",
       IDC_HEADING,
       "10"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "4"}},
       "Highest speed limit=>\n Min: 5 km/hr. Max: 2000 km/hr.",
       IDC_SPEED_HIGHEST,
       "100"},
      {true,
       IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "1243"}},
       "Highest speed limit=>\n Min: 4 mile/hr. Max: 1242 mile/hr.",
       IDC_SPEED_HIGHEST,
       "62"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGH, "2000"}},
       "LOG by Speed:\n High speed limit=>\n Min: 4 km/hr. Max: 1999 km/hr.",
       IDC_SPEED_HIGH,
       "70"},
      {true,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGH, "2"}},
       "LOG by Speed:\n High speed limit=>\n Min: 3 mile/hr. Max: 1242 mile/hr.",
       IDC_SPEED_HIGH,
       "43"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGHEST, "100"}, {IDC_SPEED_HIGH, "100"}},
       "LOG by Speed:\n Highest speed limit must larger than High speed limit.",
       IDC_SPEED_HIGH,
       "99"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_MIDDLE, "2"}},
       "LOG by Speed:\n Middle speed limit=>\n Min: 3 km/hr. Max: 1998 km/hr.",
       IDC_SPEED_MIDDLE,
       "40"},
      {true,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_MIDDLE, "1242"}},
       "LOG by Speed:\n Middle speed limit=>\n Min: 2 mile/hr. Max: 1241 mile/hr.",
       IDC_SPEED_MIDDLE,
       "24"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_MIDDLE, "70"}},
       "LOG by Speed:\n High speed limit must larger than Middle speed limit.",
       IDC_SPEED_MIDDLE,
       "69"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_LOW, "1"}},
       "LOG by Speed:\n Low speed limit=>\n Min: 2 km/hr. Max: 1997 km/hr.",
       IDC_SPEED_LOW,
       "10"},
      {true,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_LOW, "1"}},
       "LOG by Speed:\n Low speed limit=>\n Min: 2 mile/hr. Max: 1240 mile/hr.",
       IDC_SPEED_LOW,
       "6"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_LOW, "40"}},
       "LOG by Speed:\n Middle speed limit must larger than Low speed limit.",
       IDC_SPEED_LOW,
       "39"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_SPEED_LOWEST, "256"}},  // the device keeps it in one byte
       "Lowest speed limit=>\n Min: 0 km/hr. Max: 255 km/hr.",
       IDC_SPEED_LOWEST,
       "1"},
      {true,
       IDC_METHOD_TIME,
       {{IDC_SPEED_LOWEST, "159"}},
       "Lowest speed limit=>\n Min: 0 mile/hr. Max: 158 mile/hr.",
       IDC_SPEED_LOWEST,
       "1"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_SPEED_LOWEST, "10"}},
       "LOG by Speed:\n Low speed limit must larger than Lowest speed limit.",
       IDC_SPEED_LOWEST,
       "9"},
      // Not by speed: the bands' order is not checked, Highest against Lowest is.
      {false,
       IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "10"}, {IDC_SPEED_LOWEST, "10"}, {IDC_SPEED_HIGH, "1999"}},
       "Highest speed limit must larger than Lowest speed limit.",
       IDC_SPEED_LOWEST,
       "9"},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_BAND_HIGH_SECONDS, "0"}},
       "LOG by Speed:\n High speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.",
       IDC_BAND_HIGH_SECONDS,
       "10"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_BAND_MIDDLE_SECONDS, "3601"}},
       "LOG by Speed:\n Middle speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.",
       IDC_BAND_MIDDLE_SECONDS,
       "8"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_BAND_LOW_SECONDS, "0"}},
       "LOG by Speed:\n Low speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.",
       IDC_BAND_LOW_SECONDS,
       "5"},
      {false,
       IDC_METHOD_TIME,
       {{IDC_BAND_LOWEST_SECONDS, "3601"}},
       "LOG by Speed:\n Lowest speed Time Interval=>\n Min: 1 sec. Max: 3600 sec.",
       IDC_BAND_LOWEST_SECONDS,
       "2"},
  };
  StartOnTab();
  for (const auto& c : cases) {
    g_bImperial = c.imperial;
    ShowTab(0);
    ShowTab(kLogModeTabIndex);  // the device's values in the case's units
    Check(c.radio);
    Fill(c.edits);
    notifier.Expect(c.message, kFail, MsgIcon::Warning);
    Press(IDC_SET_LOG_MODE);
    EXPECT_EQ(Text(c.resetId), c.reset) << c.message;
  }
  ExpectUnchanged(PARAM_LOG);
}

// A band limit typed under "by speed" and then hidden by another method is checked all the same:
// stored outside its range (clamped to 16 bits, or 1 mph as 1 km/h), the device's next read
// would put all five limits back to their defaults.
TEST_F(LogModeTab, BandLimitsTypedAreCheckedUnderEveryMethod) {
  const struct {
    bool imperial;
    int id;
    const char* typed;
    const char* message;
    const char* reset;
  } fields[] = {
      {false, IDC_SPEED_HIGH, "70000", "LOG by Speed:\n High speed limit=>\n Min: 4 km/hr. Max: 1999 km/hr.", "70"},
      {true, IDC_SPEED_HIGH, "1243", "LOG by Speed:\n High speed limit=>\n Min: 3 mile/hr. Max: 1242 mile/hr.", "43"},
      {false, IDC_SPEED_MIDDLE, "2", "LOG by Speed:\n Middle speed limit=>\n Min: 3 km/hr. Max: 1998 km/hr.", "40"},
      {true, IDC_SPEED_MIDDLE, "1", "LOG by Speed:\n Middle speed limit=>\n Min: 2 mile/hr. Max: 1241 mile/hr.", "24"},
      {false, IDC_SPEED_LOW, "1998", "LOG by Speed:\n Low speed limit=>\n Min: 2 km/hr. Max: 1997 km/hr.", "10"},
      {true, IDC_SPEED_LOW, "1", "LOG by Speed:\n Low speed limit=>\n Min: 2 mile/hr. Max: 1240 mile/hr.", "6"},
  };
  const struct {
    int radio;
    int mixEntry;  // -1: no mix
  } methods[] = {{IDC_METHOD_DISABLE, -1}, {IDC_METHOD_TIME, -1}, {IDC_METHOD_HEADING, -1}, {IDC_METHOD_SPEED, -1},
                 {IDC_METHOD_MIX, 0},      {IDC_METHOD_MIX, 5},   {IDC_METHOD_MIX, 9}};
  StartOnTab();
  for (const auto& m : methods) {
    for (const auto& f : fields) {
      SCOPED_TRACE(testing::Message() << "radio " << m.radio << " mix " << m.mixEntry << " typed " << f.typed);
      g_bImperial = f.imperial;
      ShowTab(0);
      ShowTab(kLogModeTabIndex);
      Press(IDC_METHOD_SPEED);
      Type(f.id, f.typed);
      Press(m.radio);
      if (m.mixEntry >= 0) Choose(IDC_MIX_MODE, m.mixEntry);
      ASSERT_TRUE(Checked(m.radio));
      notifier.Expect(f.message, kFail, MsgIcon::Warning);
      Press(IDC_SET_LOG_MODE);
      notifier.Verify();
      EXPECT_EQ(Text(f.id), f.reset);
      ExpectUnchanged(PARAM_LOG);
    }
  }
}

// In feet and mph each range is the device's converted and rounded inward: one step beyond a
// stated limit is refused (the device could not hold it), the limits themselves are stored inside
// the device's ranges of metres and km/h.
TEST_F(LogModeTab, ImperialLimitsAreThoseTheDeviceCanHold) {
  const struct {
    int radio;
    std::initializer_list<std::pair<int, const char*>> edits;
    const char* message;  // refused with it, or nullptr: stored as `bytes`
    std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> bytes;
  } cases[] = {
      {IDC_METHOD_TIME, {{IDC_DISTANCE_INTERVAL, "4"}}, nullptr, {{26, {1, 0}}}},
      {IDC_METHOD_TIME, {{IDC_DISTANCE_INTERVAL, "16404"}}, nullptr, {{26, {0x87, 0x13}}}},  // 4999 m
      {IDC_METHOD_TIME, {{IDC_SPEED_HIGHEST, "4"}}, nullptr, {{7, {6, 0}}}},
      {IDC_METHOD_TIME, {{IDC_SPEED_HIGHEST, "1242"}}, nullptr, {{7, {0xCE, 0x07}}}},  // 1998 km/h
      {IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "1243"}},
       "Highest speed limit=>\n Min: 4 mile/hr. Max: 1242 mile/hr.",
       {}},
      {IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "1244"}},  // 2002 km/h
       "Highest speed limit=>\n Min: 4 mile/hr. Max: 1242 mile/hr.",
       {}},
      {IDC_METHOD_TIME, {{IDC_SPEED_HIGHEST, "3"}}, "Highest speed limit=>\n Min: 4 mile/hr. Max: 1242 mile/hr.", {}},
      // By speed the order holds them below Highest; at the lowest limits they can reach:
      // 4/3/2 mph are 6/4/3 km/h.
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGH, "4"}, {IDC_SPEED_MIDDLE, "3"}, {IDC_SPEED_LOW, "2"}},
       nullptr,
       {{5, {2}}, {14, {6, 0}}, {12, {4, 0}}, {10, {3, 0}}}},
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGH, "1243"}},  // 2000 km/h
       "LOG by Speed:\n High speed limit=>\n Min: 3 mile/hr. Max: 1242 mile/hr.",
       {}},
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGH, "2"}},
       "LOG by Speed:\n High speed limit=>\n Min: 3 mile/hr. Max: 1242 mile/hr.",
       {}},
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_MIDDLE, "1242"}},  // 1998 km/h
       "LOG by Speed:\n Middle speed limit=>\n Min: 2 mile/hr. Max: 1241 mile/hr.",
       {}},
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_MIDDLE, "1"}},
       "LOG by Speed:\n Middle speed limit=>\n Min: 2 mile/hr. Max: 1241 mile/hr.",
       {}},
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_LOW, "1241"}},  // 1997 km/h, but the range ends at 1240.88 mph
       "LOG by Speed:\n Low speed limit=>\n Min: 2 mile/hr. Max: 1240 mile/hr.",
       {}},
      {IDC_METHOD_SPEED,
       {{IDC_SPEED_LOW, "1"}},  // 1 km/h
       "LOG by Speed:\n Low speed limit=>\n Min: 2 mile/hr. Max: 1240 mile/hr.",
       {}},
      // Unchecked by another method, High, Middle and Low at their limits stay inside their ranges.
      {IDC_METHOD_HEADING,
       {{IDC_SPEED_HIGH, "1242"}, {IDC_SPEED_MIDDLE, "1241"}, {IDC_SPEED_LOW, "1240"}},
       nullptr,
       {{5, {1}}, {14, {0xCE, 0x07}}, {12, {0xCD, 0x07}}, {10, {0xCB, 0x07}}}},
      {IDC_METHOD_HEADING,
       {{IDC_SPEED_HIGH, "3"}, {IDC_SPEED_MIDDLE, "2"}},
       nullptr,
       {{5, {1}}, {14, {4, 0}}, {12, {3, 0}}}},
      // Lowest is one byte: 158 mph is 254 km/h, 159 mph would be 255.88.
      {IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "1242"}, {IDC_SPEED_LOWEST, "158"}},
       nullptr,
       {{7, {0xCE, 0x07}}, {6, {254}}}},
      {IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "1242"}, {IDC_SPEED_LOWEST, "159"}},
       "Lowest speed limit=>\n Min: 0 mile/hr. Max: 158 mile/hr.",
       {}},
      {IDC_METHOD_TIME,
       {{IDC_SPEED_HIGHEST, "1242"}, {IDC_SPEED_LOWEST, "1238"}},
       "Lowest speed limit=>\n Min: 0 mile/hr. Max: 158 mile/hr.",
       {}},
  };
  StartOnTab(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edits.begin()->second);
    ShowTab(0);
    ShowTab(kLogModeTabIndex);
    Check(c.radio);
    Fill(c.edits);
    if (c.message) {
      notifier.Expect(c.message, kFail, MsgIcon::Warning);
    } else {
      ExpectSuccess("User define LOG Mode Setting OK.");
    }
    Press(IDC_SET_LOG_MODE);
    notifier.Verify();
    if (c.message) {
      ExpectUnchanged(PARAM_LOG);
    } else {
      EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, c.bytes));
    }
    UnblockWrites(PARAM_LOG);
    ASSERT_TRUE(dlg->ReadParamFile(PARAM_LOG));
  }
}

// In feet and mph a device value is shown as a figure its field takes again, and a Set that
// changes another field keeps it: 1 m is 3.28 ft, shown as 4 ft (the field's least), not 3 ft,
// which the next Set would refuse and reset.
TEST_F(LogModeTab, ImperialValuesShownBackAreTakenAgain) {
  const struct {
    const char* what;
    int radio;
    std::initializer_list<std::pair<int, const char*>> typed;
    std::initializer_list<std::pair<int, const char*>> shown;  // after the Set
    std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> bytes;
  } cases[] = {
      {"4 ft", IDC_METHOD_TIME, {{IDC_DISTANCE_INTERVAL, "4"}}, {{IDC_DISTANCE_INTERVAL, "4"}}, {{26, {1, 0}}}},
      {"4 mph", IDC_METHOD_TIME, {{IDC_SPEED_HIGHEST, "4"}}, {{IDC_SPEED_HIGHEST, "4"}}, {{7, {6, 0}}}},
      // 6/4/3 km/h: 3.7, 2.5 and 1.9 mph, shown 3, 2 and 2 (the Low field's least).
      {"by speed",
       IDC_METHOD_SPEED,
       {{IDC_SPEED_HIGH, "4"}, {IDC_SPEED_MIDDLE, "3"}, {IDC_SPEED_LOW, "2"}},
       {{IDC_SPEED_HIGH, "3"}, {IDC_SPEED_MIDDLE, "2"}, {IDC_SPEED_LOW, "2"}},
       {{5, {2}}, {14, {6, 0}}, {12, {4, 0}}, {10, {3, 0}}}},
  };
  StartOnTab(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShowTab(0);
    ShowTab(kLogModeTabIndex);
    Check(c.radio);
    Fill(c.typed);
    ExpectSuccess("User define LOG Mode Setting OK.");
    Press(IDC_SET_LOG_MODE);
    for (const auto& [id, text] : c.shown) EXPECT_EQ(Text(id).toStdString(), text) << id;
    // Only the time interval changed: the shown values are taken as the device has them.
    Type(IDC_TIME_INTERVAL, "6");
    ExpectSuccess("User define LOG Mode Setting OK.");
    Press(IDC_SET_LOG_MODE);
    notifier.Verify();
    std::string expected = Expected(PARAM_LOG, c.bytes);
    expected[24] = 6;
    EXPECT_EQ(File(PARAM_LOG), expected);
    for (const auto& [id, text] : c.shown) EXPECT_EQ(Text(id).toStdString(), text) << id;
    UnblockWrites(PARAM_LOG);
    ASSERT_TRUE(dlg->ReadParamFile(PARAM_LOG));
  }
}

// The device's own small values (1 m, 5/4/3/2/1 km/h by speed) seen in feet and mph: a Set of
// another field writes only that field.
TEST_F(LogModeTab, SmallDeviceValuesInImperialUnitsAreKeptByASetOfAnotherField) {
  Start(-1, [](std::string&, std::string& log, std::string&) {
    log[5] = 2;                // by speed
    log[26] = 1, log[27] = 0;  // 1 m
    log[7] = 5, log[8] = 0;    // Highest 5 km/h
    log[14] = 4, log[15] = 0;  // High
    log[12] = 3, log[13] = 0;  // Middle
    log[10] = 2, log[11] = 0;  // Low
    log[6] = 1;                // Lowest
  });
  g_bImperial = true;
  ShowTab(kLogModeTabIndex);
  for (const auto& [id, text] :
       {std::pair{IDC_DISTANCE_INTERVAL, "4"}, std::pair{IDC_SPEED_HIGHEST, "4"}, std::pair{IDC_SPEED_HIGH, "3"},
        std::pair{IDC_SPEED_MIDDLE, "2"}, std::pair{IDC_SPEED_LOW, "2"}, std::pair{IDC_SPEED_LOWEST, "0"}})
    EXPECT_EQ(Text(id).toStdString(), text) << id;
  Type(IDC_TIME_INTERVAL, "6");
  ExpectSuccess("User define LOG Mode Setting OK.");
  Press(IDC_SET_LOG_MODE);
  notifier.Verify();
  EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, {{24, {6, 0}}}));
}

TEST_F(LogModeTab, AcceptedEntriesAreStoredInMetricUnits) {
  const struct {
    bool imperial;
    int radio;
    std::initializer_list<std::pair<int, const char*>> edits;
    std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> bytes;
  } cases[] = {
      {false,
       IDC_METHOD_TIME,
       {{IDC_TIME_INTERVAL, "65535"}, {IDC_DISTANCE_INTERVAL, "5000"}, {IDC_HEADING, "179"}},
       {{5, {3}}, {24, {0xFF, 0xFF}}, {26, {0x88, 0x13}}, {9, {179}}}},
      {false,
       IDC_METHOD_SPEED,
       {{IDC_TIME_INTERVAL, "1"},
        {IDC_DISTANCE_INTERVAL, "1"},
        {IDC_HEADING, "1"},
        {IDC_SPEED_HIGHEST, "2000"},
        {IDC_SPEED_HIGH, "1999"},
        {IDC_SPEED_MIDDLE, "1998"},
        {IDC_SPEED_LOW, "1997"},
        {IDC_SPEED_LOWEST, "0"},
        {IDC_BAND_HIGH_SECONDS, "3600"},
        {IDC_BAND_LOWEST_SECONDS, "1"}},
       {{5, {2}},
        {24, {1, 0}},
        {26, {1, 0}},
        {9, {1}},
        {7, {0xD0, 0x07}},
        {14, {0xCF, 0x07}},
        {12, {0xCE, 0x07}},
        {10, {0xCD, 0x07}},
        {6, {0}},
        {22, {0x10, 0x0E}},
        {16, {1, 0}}}},
      // Edited: 325 ft -> 99 m, 1242 mph -> 1998 km/h, 158 mph -> 254 km/h.
      // Not edited: the device's 70/40/10 km/h stay (shown as 43/24/6 mph they would come back
      // as 69/38/9).
      {true,
       IDC_METHOD_TIME,
       {{IDC_DISTANCE_INTERVAL, "325"}, {IDC_SPEED_HIGHEST, "1242"}, {IDC_SPEED_LOWEST, "158"}},
       {{26, {99, 0}}, {7, {0xCE, 0x07}}, {6, {254}}}},
      // Typed again as shown: 62 mph is the device's 100 km/h, nothing changes.
      {true, IDC_METHOD_TIME, {{IDC_SPEED_HIGHEST, "62"}}, {}},
      // 63 mph is an edit: 101 km/h.
      {true, IDC_METHOD_TIME, {{IDC_SPEED_HIGHEST, "63"}}, {{7, {101, 0}}}},
      // A band limit another method does not log by is stored as typed inside its range.
      {false, IDC_METHOD_HEADING, {{IDC_SPEED_HIGH, "1999"}}, {{5, {1}}, {14, {0xCF, 0x07}}}},
  };
  StartOnTab();
  for (const auto& c : cases) {
    g_bImperial = c.imperial;
    ShowTab(0);
    ShowTab(kLogModeTabIndex);
    Check(c.radio);
    Fill(c.edits);
    ExpectSuccess("User define LOG Mode Setting OK.");
    Press(IDC_SET_LOG_MODE);
    EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, c.bytes));
    UnblockWrites(PARAM_LOG);  // back to the device's file and image for the next case
    ASSERT_TRUE(dlg->ReadParamFile(PARAM_LOG));
  }
  // Mix method: 5 + the mix entry.
  ShowTab(0);
  ShowTab(kLogModeTabIndex);
  Check(IDC_METHOD_MIX);
  Choose(IDC_MIX_MODE, 4);
  ExpectSuccess("User define LOG Mode Setting OK.");
  Press(IDC_SET_LOG_MODE);
  EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, {{5, {9}}}));
  // Shown again after the round trip: 99 m reads 324 ft.
  g_bImperial = true;
  LogParams.setDistanceMetres(99);
  ShowTab(0);
  ShowTab(kLogModeTabIndex);
  EXPECT_EQ(Text(IDC_DISTANCE_INTERVAL), "324");
}

TEST_F(LogModeTab, FactorySettingStoresMetricValuesAndShowsTheChosenUnits) {
  StartOnTab(true);
  Check(IDC_METHOD_SPEED);
  Fill({{IDC_TIME_INTERVAL, "77"}, {IDC_SPEED_LOW, "3"}});
  ExpectSuccess("Factory LOG Mode Setting OK.\n(User define Mode, LOG by Time Interval.)");
  Press(IDC_FACTORY_SETTING);
  EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, {}));  // the demo device holds the factory values
  EXPECT_EQ(Text(IDC_TIME_INTERVAL), "5");
  EXPECT_EQ(Text(IDC_DISTANCE_INTERVAL), "328");
  for (auto [id, text] :
       {std::pair{IDC_SPEED_HIGHEST, "62"}, std::pair{IDC_SPEED_HIGH, "43"}, std::pair{IDC_SPEED_MIDDLE, "24"},
        std::pair{IDC_SPEED_LOW, "6"}, std::pair{IDC_SPEED_LOWEST, "0"}})
    EXPECT_EQ(Text(id), text) << id;
  EXPECT_TRUE(Checked(IDC_METHOD_TIME));
  EXPECT_FALSE(Checked(IDC_METHOD_SPEED));
  EXPECT_EQ(Shown(kLayoutIds), "010110000");

  LogParams.setLogType(2);
  LogParams.setHighestSpeed(300);
  ExpectSuccess("Factory LOG Mode Setting OK.\n(User define Mode, LOG by Time Interval.)");
  Press(IDC_FACTORY_SETTING);
  EXPECT_EQ(File(PARAM_LOG), Expected(PARAM_LOG, {}));
}

TEST_F(LogModeTab, LoginNoSelectionAndFailedWrites) {
  StartOnTab();
  g_bLoggedIn = false;
  ExpectLogin();
  Press(IDC_SET_LOG_MODE);
  ExpectLogin();
  Press(IDC_FACTORY_SETTING);
  ExpectUnchanged(PARAM_LOG);
  g_bLoggedIn = true;

  Ctl<QComboBox>(*dlg, IDC_LOG_TYPE)->setCurrentIndex(-1);
  notifier.Expect("LOG MODE Setting failed.", "ERROR", MsgIcon::None);
  Press(IDC_SET_LOG_MODE);
  Choose(IDC_LOG_TYPE, 0);

  BlockWrites(PARAM_LOG);
  ExpectWriteFailure(PARAM_LOG);
  Press(IDC_SET_LOG_MODE);
  Type(IDC_TIME_INTERVAL, "9");
  ExpectWriteFailure(PARAM_LOG);
  Press(IDC_FACTORY_SETTING);
  EXPECT_EQ(Text(IDC_TIME_INTERVAL), "9");  // the edits change only after the write
}
