// Every caption of the tool windows fits its control in each of the five languages, on every page
// a user can turn to: the geotagging window (Photo/URL, Map/Coordinates), its report window (nine
// tabs), the shapefile tool (both shape kinds), the favourite-track window with its rename dialog
// and the mark editor. KRV_SHOT_DIR=<folder> also saves a picture of every page in every language.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <algorithm>
#include <functional>

#include "app/base/CPictureListCtrl.h"
#include "app/base/LanguageSwitch.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "demo/DemoDevice.h"
#include "devicecontent/ui/FavTrackDlg.h"
#include "devicecontent/ui/MarkDlg.h"
#include "devicecontent/ui/MftRenameDlg.h"
#include "geotag/PhotoFixtures.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PickerFixture.h"
#include "geotag/ui/PositionPicker.h"
#include "report/ui/ReportDlg.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/CaptionFit.h"
#include "support/ui/UiTestSupport.h"

namespace {

using namespace krvui;

class ToolWindowFit : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    fs::create_directories(Out());
    g_strOutputDir = g_strWorkDir = g_strListDir = Out().string() + "/";
    ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
    pickertest::UseStandInMapScript();
  }
  void TearDown() override {
    SetLanguage(0);
    CloseReportWindow();
    delete g_pGeoDlg;
    delete g_pShapefileDlg;
    delete g_pFavTrackDlg;
    delete g_pMarkDlg;
    UiTest::TearDown();
  }
  fs::path Out() const { return Documents() / "KRV505"; }

  // What the Language menu does for the program's texts and fonts.
  static void SetLanguage(int language) {
    g_nLanguage = language;
    LoadMainTexts(language);
    ApplyLanguageFont(language);
  }
  static void Settle(QWidget* w) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (w->layout()) w->layout()->activate();
    QApplication::processEvents();
  }
  // Every cut caption of `w` as it stands, and its picture.
  static void Check(QWidget* w, const QString& shot) {
    Settle(w);
    for (const std::string& c : CutCaptions(w)) ADD_FAILURE() << shot.toStdString() << ": " << c;
    MaybeSaveShot(w, shot);
  }
};

// Photos the list shows with their time and position, enough to fill most of its rows.
void AddPhotos(GEODlg& dlg, const fs::path& folder, ScriptedFileDialogs& dialogs) {
  fs::create_directories(folder);
  std::vector<std::string> paths;
  for (int i = 0; i < 9; ++i) {
    const fs::path f = folder / Format("IMG_%04d.jpg", 100 + i);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    ASSERT_TRUE(image.save(QString::fromStdString(f.string()), "JPG", 90));
    auto exif = Exiv2::ImageFactory::open(f.string());
    exif->readMetadata();
    photofix::SetValue(exif->exifData(), "Exif.Image.DateTime", Exiv2::asciiString, "2013:03:25 10:20:30");
    photofix::SetValue(exif->exifData(), "Exif.GPSInfo.GPSLatitudeRef", Exiv2::asciiString, "S");
    photofix::SetValue(exif->exifData(), "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "33/1 30/1 0/1");
    photofix::SetValue(exif->exifData(), "Exif.GPSInfo.GPSLongitudeRef", Exiv2::asciiString, "W");
    photofix::SetValue(exif->exifData(), "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, "151/1 15/1 0/1");
    photofix::SetValue(exif->exifData(), "Exif.GPSInfo.GPSAltitude", Exiv2::unsignedRational, "1234/1");
    exif->writeMetadata();
    paths.push_back(f.string());
  }
  dialogs.AnswerOpenMany(paths);
  Click(dlg, IDC_GEO_LOAD_PHOTOS);
}

TEST_F(ToolWindowFit, GeotaggingAndReportWindowsInEveryLanguage) {
  auto* geo = new GEODlg();
  g_pGeoDlg = geo;
  g_bGeoDlgOpen = true;
  ASSERT_TRUE(geo->Create(IDD_GEO, nullptr));
  geo->show();
  AddPhotos(*geo, tmp.path() / "photos", dialogs);
  Ctl<QLineEdit>(*geo, IDC_GEO_URL_LINK)->setText("https://example.com/a/picture.jpg");
  Click(*geo, IDC_GEO_ADD_URL);
  ASSERT_TRUE(pickertest::WaitUntil([] { return g_bPickerPageLoaded; }));
  Click(*geo, IDC_GEO_MAKE_REPORT);
  ASSERT_NE(g_pReportDlg, nullptr);
  CREPDlg* report = g_pReportDlg;
  auto* photoUrl = Ctl<QTabBar>(*geo, IDC_GEO_TAB_PHOTO_URL);
  auto* mapCoord = Ctl<QTabBar>(*geo, IDC_GEO_TAB_MAP_COORD);
  auto* charts = Ctl<QTabBar>(*report, IDC_REPORT_TAB);
  // Whole photo rows the list has room for; a language's taller font must not take any away.
  auto* photos = Ctl<CPictureListCtrl>(*geo, IDC_GEO_PHOTO_LIST);
  ASSERT_GE(photos->RowCount(), 1);
  const auto rowsInSight = [photos] {
    return photos->viewport()->height() / photos->visualItemRect(photos->topLevelItem(0)).height();
  };
  int englishRows = 0;
  for (int language = 0; language < 5; ++language) {
    SCOPED_TRACE("language " + std::to_string(language));
    // As the Language menu does it: the open windows relabel at once, the geotagging window's
    // tabs and columns when the user comes back to it.
    SetLanguage(language);
    g_bGeoLangChanged = true;
    g_pfnGeoLanguage(language);
    geo->RetitleTabsAndColumns();
    // Turning pages leaves the window as large as it was: it neither jumps nor creeps.
    Settle(geo);
    const QSize geoSize = geo->size();
    for (int page = 0; page < 4; ++page) {
      photoUrl->setCurrentIndex(page / 2);
      mapCoord->setCurrentIndex(page % 2);
      Check(geo, QString("geotag_%1_%2%3").arg(language).arg(page / 2 ? "url" : "photo").arg(page % 2 ? "_coord" : ""));
      EXPECT_EQ(geo->width(), geoSize.width()) << "page " << page;
      EXPECT_EQ(geo->height(), geoSize.height()) << "page " << page;
    }
    photoUrl->setCurrentIndex(0);
    mapCoord->setCurrentIndex(0);
    Settle(geo);
    if (language == 0) englishRows = rowsInSight();
    EXPECT_GE(rowsInSight(), std::max(englishRows, 8));
    // The map page output shows its own options (API key, hybrid map).
    auto* mapType = Ctl<QComboBox>(*geo, IDC_GEO_MAP_TYPE);
    mapType->setCurrentIndex(1);
    geo->OnCbnSelchangeOutputType();
    Check(geo, QString("geotag_%1_photo_html").arg(language));
    mapType->setCurrentIndex(0);
    geo->OnCbnSelchangeOutputType();
    Settle(report);
    const QSize reportSize = report->size();
    for (int tab = 0; tab < charts->count(); ++tab) {
      charts->setCurrentIndex(tab);
      Check(report, QString("report_%1_tab%2").arg(language).arg(tab));
      EXPECT_EQ(report->width(), reportSize.width()) << "tab " << tab;
      EXPECT_EQ(report->height(), reportSize.height()) << "tab " << tab;
    }
    charts->setCurrentIndex(0);
  }
}

TEST_F(ToolWindowFit, ShapefileToolInEveryLanguage) {
  g_pShapefileAnalyzeDlg = new CDLGANAL(nullptr);
  g_pShapefileAnalyzeDlg->Create();
  g_pShapefileDlg = new CSHPDLG(nullptr);
  g_pShapefileDlg->Create(IDD_SHAPEFILE, nullptr);
  g_pShapefileDlg->show();
  g_bShapefileDlgOpen = true;
  CSHPDLG& dlg = *g_pShapefileDlg;
  auto* type = Ctl<QComboBox>(dlg, IDC_SHP_TYPE);
  for (int language = 0; language < 5; ++language) {
    SCOPED_TRACE("language " + std::to_string(language));
    SetLanguage(language);
    g_bShapefileLangChanged = true;
    g_pfnShapefileLanguage(language);
    for (int kind = 0; kind < type->count(); ++kind) {
      type->setCurrentIndex(kind);
      dlg.OnCbnSelchangeShapeType();
      Check(&dlg, QString("shapefile_%1_type%2").arg(language).arg(kind));
    }
  }
}

// These two open in the language of the moment; a user switches, then opens them again.
TEST_F(ToolWindowFit, FavouriteTrackRenameAndMarkWindowsInEveryLanguage) {
  for (int language = 0; language < 5; ++language) {
    SCOPED_TRACE("language " + std::to_string(language));
    SetLanguage(language);
    delete g_pFavTrackDlg;
    g_pFavTrackDlg = new DLG_QFT(nullptr);
    g_pFavTrackDlg->Create(IDD_FAV_TRACK, nullptr);
    g_pFavTrackDlg->show();
    g_bFavTrackDlgOpen = true;
    Check(g_pFavTrackDlg, QString("favtrack_%1").arg(language));

    CDLG_MFT_RENAME rename("Harbour loop");
    rename.show();
    Check(&rename, QString("favtrack_rename_%1").arg(language));
    rename.hide();

    delete g_pMarkDlg;
    g_pMarkDlg = new DLGMARK(nullptr);
    g_pMarkDlg->Create(IDD_MARK, nullptr);
    g_pMarkDlg->show();
    g_bMarkDlgOpen = true;
    ASSERT_TRUE(pickertest::WaitUntil([] { return g_pMarkDlg->PageLoaded(); }));
    Check(g_pMarkDlg, QString("mark_%1").arg(language));
  }
}

}  // namespace
