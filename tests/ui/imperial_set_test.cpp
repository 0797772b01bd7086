// Set in imperial units without an edit: the device's metric values are shown rounded (100 km/h
// as 62 mph, 1 km/h as 0 mph, 50 m as 164 ft) and must not come back changed.
#include <gtest/gtest.h>

#include "settings_tabs_fixture.h"

namespace {

using namespace settingstest;

class ImperialSet : public SettingsTabTest {
 protected:
  // An imperial device whose files already carry the written-by-PC mark, so an unchanged
  // image writes the very same bytes; GPS.BIN on "6. User define".
  void StartImperial(bool viaUnitCombo) {
    Start(-1, [viaUnitCombo](std::string& sys, std::string& log, std::string& gps) {
      sys[144] = viaUnitCombo ? 0 : 1;
      sys[kWrittenByPc[PARAM_SYS]] = 1;
      log[kWrittenByPc[PARAM_LOG]] = 1;
      gps[kWrittenByPc[PARAM_GPS]] = 1;
      gps[1] = kGpsPresetUser;
    });
    if (viaUnitCombo) {
      ExpectSuccess("Change reference unit success!");
      Choose(IDC_REFERENCE_UNIT, 1);
      before[PARAM_SYS] = File(PARAM_SYS);
    }
    ASSERT_TRUE(g_bImperial);
  }
};

TEST_F(ImperialSet, SetWithoutAnEditLeavesTheParameterFilesByteIdentical) {
  for (bool viaUnitCombo : {false, true}) {
    SCOPED_TRACE(viaUnitCombo ? "switched to imperial" : "imperial device");
    ResetGlobals();
    StartImperial(viaUnitCombo);
    ShowTab(kLogModeTabIndex);
    EXPECT_EQ(Text(IDC_SPEED_HIGHEST), "62");
    EXPECT_EQ(Text(IDC_SPEED_LOWEST), "0");
    ExpectSuccess("User define LOG Mode Setting OK.");
    Press(IDC_SET_LOG_MODE);
    ExpectUnchanged(PARAM_LOG);

    ExpectSuccess("GPS Parameter Setting OK.");
    Press(IDC_SET_GPS_PARAMETER);
    ExpectUnchanged(PARAM_GPS);

    for (int button : {IDC_SET_AUTO_OFF, IDC_SHAKE_SET}) {
      ExpectSuccess("Setting OK.");
      Press(button);
    }
    ExpectUnchanged(PARAM_SYS);
  }
}

}  // namespace
