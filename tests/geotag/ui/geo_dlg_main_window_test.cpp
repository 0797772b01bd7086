// The geotagging window as the main window drives it: opened from the Tool menu, relabelled by a
// language change, its altitude edit and cells following a change of the reference unit (also
// while it is closed).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "app/KrvToolDlg.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "geotag/ui/GEODlg.h"
#include "ui/settings_tabs_fixture.h"

namespace {

using namespace settingstest;

class GeoDlgFromMainWindow : public SettingsTabTest {
 protected:
  GEODlg* OpenGeo() {
    dlg->OnCommand(ID_TOOL_GEOTAG);
    EXPECT_NE(g_pGeoDlg, nullptr);
    EXPECT_TRUE(g_bGeoDlgOpen);
    return g_pGeoDlg;
  }
};

TEST_F(GeoDlgFromMainWindow, AUnitChangeReachesTheAltitudeEditOpenOrClosed) {
  Start();
  GEODlg* geo = OpenGeo();
  ASSERT_NE(geo, nullptr);
  auto* alt = geo->Ctl<QLineEdit>(IDC_GEO_ALT);
  alt->setText("100");
  ExpectSuccess("Change reference unit success!");
  Choose(IDC_REFERENCE_UNIT, 1);
  EXPECT_TRUE(g_bImperial);
  EXPECT_EQ(alt->text(), "328.0840000");
  EXPECT_EQ(geo->Ctl<QLabel>(IDC_GEO_ALT_LABEL)->text(), "Altitude(ft)");
  EXPECT_TRUE(g_bAltitudeUnitPending);
  geo->close();
  ExpectSuccess("Change reference unit success!");
  Choose(IDC_REFERENCE_UNIT, 0);
  EXPECT_EQ(alt->text(), "100.0000000");
}

TEST_F(GeoDlgFromMainWindow, ALanguageChangeRelabelsTheOpenWindow) {
  Start();
  GEODlg* geo = OpenGeo();
  ASSERT_NE(geo, nullptr);
  dlg->OnCommand(ID_LANG_GERMAN);
  EXPECT_TRUE(g_bGeoLangChanged);
  EXPECT_EQ(geo->Ctl<QPushButton>(IDC_GEO_LOAD_PHOTOS)->text(), "JPEG-Fotos laden");
  EXPECT_EQ(geo->PhotoUrlTab()->tabText(0), "Photo");
  geo->OnSetFocus();
  EXPECT_EQ(geo->PhotoUrlTab()->tabText(0), "Foto");
  EXPECT_FALSE(g_bGeoLangChanged);
}

}  // namespace
