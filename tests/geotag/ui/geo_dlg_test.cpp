// The geotagging window on fixture devices: every control with its first text and state, the LOG
// sections, language and unit refresh, close and restore, loading photos drawn by the test (EXIF
// set with exiv2) with automatic geotagging, thumbnails, and the photo list's commands; then the
// commands of the photo, URL and generated-files lists as a user gives them (clicks, popups, keys).
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/base/CPictureListCtrl.h"
#include "app/base/LanguageSwitch.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "common/UiTextGeo.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoFixtures.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/GeoDlgOutputIds.h"
#include "geotag/ui/PositionPicker.h"
#include "platform/AtomicFile.h"
#include "platform/qt/BrowserView.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
namespace fs = std::filesystem;

// A JPEG drawn here: a colour field with a darker square, then EXIF items set with exiv2.
void DrawPhoto(const fs::path& path, int w, int h, const std::function<void(Exiv2::ExifData&)>& edit = {}) {
  // Every photo gets the same red field with a blue square over its middle half, so thumbnail and
  // pixel checks can tell the picture from white padding and compare decoded pixels rather than
  // bytes.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  QPainter p(&image);
  // The square starts a quarter of the way along each side and spans half of it: for 640 x 480 it
  // covers x 160 to 479 and y 120 to 359.
  p.fillRect(w / 4, h / 4, w / 2, h / 2, QColor(40, 40, 200));
  p.end();
  // Saved as JPEG at quality 90. ASSERT_TRUE in a void helper returns only from this helper, so
  // after a failed save the caller's test goes on.
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPG", 90));
  // With no editor the file stays exactly as QImage wrote it, and exiv2 never opens it.
  if (!edit) return;
  // The metadata is read before the editor runs, so writeMetadata writes the file's existing items
  // back together with the edited ones, in the same file.
  auto exif = Exiv2::ImageFactory::open(path.string());
  exif->readMetadata();
  edit(exif->exifData());
  exif->writeMetadata();
}

// Only Exif.Image.DateTime is set, in the text form ExifTime makes; a photo with this time alone
// is tagged at load when the time falls inside a section.
void SetTime(Exiv2::ExifData& e, const std::string& time) {
  photofix::SetValue(e, "Exif.Image.DateTime", Exiv2::asciiString, time);
}
// Writes the position 10° 30' 0" N, 20° 15' 0" E at 100 m as degree/minute/second rationals. The
// list shows it as 10.5000000 N and 20.2500000 E (10 + 30/60, 20 + 15/60) and the altitude as 100
// m.
void SetGps(Exiv2::ExifData& e) {
  photofix::SetValue(e, "Exif.GPSInfo.GPSLatitudeRef", Exiv2::asciiString, "N");
  photofix::SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "10/1 30/1 0/1");
  photofix::SetValue(e, "Exif.GPSInfo.GPSLongitudeRef", Exiv2::asciiString, "E");
  photofix::SetValue(e, "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, "20/1 15/1 0/1");
  photofix::SetValue(e, "Exif.GPSInfo.GPSAltitude", Exiv2::unsignedRational, "100/1");
}

// The EXIF text of a section time value (local calendar seconds) plus an offset.
std::string ExifTime(int32_t value) {
  // gmtime_r applies no zone, so each calendar field of the section's value comes out unchanged: 0
  // gives 1970:01:01 00:00:00, and 86401 gives 1970:01:02 00:00:01.
  const time_t t = value;
  tm c{};
  gmtime_r(&t, &c);
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets in the EXIF "YYYY:MM:DD
  // hh:mm:ss" text.
  return Format("%04d:%02d:%02d %02d:%02d:%02d", c.tm_year + 1900, c.tm_mon + 1, c.tm_mday, c.tm_hour, c.tm_min,
                c.tm_sec);
}

// Both sides are converted to RGB32, so two decodes of the same picture compare equal pixel for
// pixel; this is how tagging is shown to leave the picture unchanged.
QImage Decoded(const fs::path& p) {
  return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_RGB32);
}

class GeoDlgTest : public UiTest {
 protected:
  // Every test starts from empty work and photos folders under its own temporary directory, with
  // the globals the window reads set to point there.
  void SetUp() override {
    UiTest::SetUp();
    // The window finds its device through g_szStartDir, which is the same folder Open fills with
    // the fixture device.
    g_szStartDir = StartDir().string();
    work = tmp.path() / "work";
    photos = tmp.path() / "photos";
    fs::create_directories(work);
    fs::create_directories(photos);
    // The work folder is given with a trailing slash. Section files, map pages and generated
    // outputs land there, as the work-folder checks below show.
    g_strWorkDir = work.string() + "/";
    // A chosen zone of +8, which is why the first point's time ends with Z+08:00 in
    // TheDemoDevicesSectionsAreListedAndShown.
    g_bZoneChosen = true;
    g_strZoneText = "+8";
    // Language 0's texts; the English strings the tests expect come from this set.
    LoadGeoTexts(0);
  }
  void TearDown() override {
    // dlg stays null when a test never calls Open, and deleting a null pointer does nothing.
    delete dlg;
    UiTest::TearDown();
  }
  // demoTracks decides whether the fixture device carries LOG tracks. With false the section list
  // stays empty and the section-driven controls start disabled.
  void Open(bool demoTracks = true) {
    FixtureDevice device;
    device.demoTracks = demoTracks;
    MakeDevice(StartDir(), device);
    dlg = new GEODlg();
    // The globals are set the way the program sets them. close clears g_bGeoDlgOpen but keeps
    // g_pGeoDlg, as CloseHidesAndARestoreRescansAndKeepsTheRows checks.
    g_pGeoDlg = dlg;
    g_bGeoDlgOpen = true;
    ASSERT_TRUE(dlg->Create(IDD_GEO, nullptr));
    dlg->show();
    list = dlg->PhotoList();
  }
  // Loads the files through the open dialog (several selected).
  void Load(const std::vector<fs::path>& files) {
    // The open dialog's answer is set before the click. Rows are added in the order of these
    // paths, so row i is files[i] unless a file is skipped.
    std::vector<std::string> paths;
    for (const fs::path& f : files) paths.push_back(f.string());
    dialogs.AnswerOpenMany(paths);
    Click(*dlg, IDC_GEO_LOAD_PHOTOS);
  }
  QString Cell(int row, int column) const { return list->ItemText(row, column); }
  QString Status() const { return Ctl<QLabel>(*dlg, IDC_GEO_STATUS)->text(); }
  // Sends only a press, straight to the list without going through focus; the list's Delete,
  // Ctrl+A and P handling is tested with this.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(list, &press);
  }

  GEODlg* dlg = nullptr;
  CPictureListCtrl* list = nullptr;
  fs::path work, photos;
};

TEST_F(GeoDlgTest, EveryControlStartsWithItsTextAndState) {
  // No LOG tracks: section fields, Photo-Track Map and Make Report start disabled, and the section
  // list is empty.
  Open(false);
  EXPECT_EQ(dlg->windowTitle(), "KRV_Tool<Geotagging>");
  struct Case {
    int id;
    const char* text;  // button, check box, label or group title; nullptr: not checked
    bool shown, enabled;
  };
  const Case cases[] = {
      {IDC_GEO_SECTION_LABEL, "Selected LOG Section", true, true},
      {IDC_GEO_SECTION, nullptr, true, false},
      {IDC_GEO_POINTS_LABEL, "Record points", true, true},
      {IDC_GEO_POINTS, nullptr, true, false},
      {IDC_GEO_FIRST_TIME_LABEL, "Time of First Point", true, true},
      {IDC_GEO_FIRST_TIME, nullptr, true, false},
      {IDC_GEO_LAST_TIME_LABEL, "Time of Last Point", true, true},
      {IDC_GEO_LAST_TIME, nullptr, true, false},
      {IDC_GEO_SECTION_POINTS, nullptr, false, false},
      {IDC_GEO_SECTION_PUSHES, nullptr, false, false},
      {IDC_GEO_SECTION_STARTS, nullptr, false, false},
      {IDC_GEO_SECTION_ENDS, nullptr, false, false},
      {IDC_GEO_LOAD_PHOTOS, "Load JPEG Photos", true, true},
      {IDC_GEO_SHOW_THUMBNAIL, "Show Thumbnail", true, true},
      {IDC_GEO_IGNORE_TAGGED, "Ignore already Geotagging Photo", true, true},
      {IDC_GEO_BACKUP, "Generate Original backup photo after Geotagging", true, true},
      {IDC_GEO_PHOTOS_LABEL, "[ JPEG Photos ]", true, true},
      {IDC_GEO_PHOTO_LIST, nullptr, true, true},
      {IDC_GEO_URL_LABEL, "[ URL Link ]", false, true},
      {IDC_GEO_URL_TYPE_LABEL, "URL Type", false, true},
      {IDC_GEO_URL_TYPE, nullptr, false, true},
      {IDC_GEO_URL_LINK_LABEL, "URL Link", false, true},
      {IDC_GEO_URL_LINK, nullptr, false, true},
      {IDC_GEO_ADD_URL, "Add URL", false, true},
      {IDC_GEO_URL_LIST, nullptr, false, true},
      {IDC_GEO_POSITION_LABEL, "[ Photo/URL Poistion ]", true, true},
      {IDC_GEO_MAP_ITEM, "Initial", true, true},
      {IDC_GEO_BROWSER, nullptr, true, true},
      {IDC_GEO_MAP_COVER, nullptr, false, true},
      {IDC_GEO_LAT_LABEL, "Latitude(Deg.)", false, true},
      {IDC_GEO_LAT, nullptr, false, true},
      {IDC_GEO_NS, nullptr, false, true},
      {IDC_GEO_LON_LABEL, "Longitude(Deg.)", false, true},
      {IDC_GEO_LON, nullptr, false, true},
      {IDC_GEO_EW, nullptr, false, true},
      {IDC_GEO_ALT_LABEL, "Altitude(m)", false, true},
      {IDC_GEO_ALT, nullptr, false, true},
      {IDC_GEO_OUTPUT_GROUP, "[ Make Report/Google Earth(KMZ)/Google Maps(HTML) with Photos ]", true, true},
      {IDC_GEO_API_KEY_LABEL, "Google Maps API Key:", false, true},
      {IDC_GEO_API_KEY, nullptr, false, true},
      {IDC_GEO_MAX_SIZE_LABEL, "Max Photo Show Size", true, true},
      {IDC_GEO_MAX_SIZE, nullptr, true, true},
      {IDC_GEO_MAP_TYPE_LABEL, "Map Type", true, true},
      {IDC_GEO_MAP_TYPE, nullptr, true, true},
      {IDC_GEO_PHOTO_MAP, "Photo Map", true, true},
      {IDC_GEO_PHOTO_TRACK_MAP, "Photo-Track Map", true, false},
      {IDC_GEO_MAKE_REPORT, "Make Report", true, false},
      {IDC_GEO_PHOTO_TIME_FILTER, "Photo Time Filter", false, true},
      {IDC_GEO_OUTPUT_LIST, nullptr, true, true},
      {IDC_GEO_LINE_GROUP, "[ Track Line Opection ]", true, true},
      {IDC_GEO_RED_LABEL, "Red", true, true},
      {IDC_GEO_GREEN_LABEL, "Green", true, true},
      {IDC_GEO_BLUE_LABEL, "Blue", true, true},
      {IDC_GEO_COLOR_LABEL, "Color", true, true},
      {IDC_GEO_SWATCH, nullptr, true, true},
      {IDC_GEO_OPACITY_LABEL, "Opacity", true, true},
      {IDC_GEO_WIDTH_LABEL, "Width", true, true},
      {IDC_GEO_WIDTH, nullptr, true, true},
      {IDC_GEO_3D_TRACK, "3D Track", true, true},
      {IDC_GEO_HYBRID_MAP, "Hybrid Map", false, true},
      {IDC_GEO_URL_ICON_LABEL, "URL ICON:", false, true},
      {IDC_GEO_URL_ICON, nullptr, false, true},
      {IDC_GEO_STATUS, "", true, true},
  };
  // shown is compared with !isHidden(), not isVisible(). A control therefore counts as shown by
  // its own flag, even while the page it sits on is hidden.
  for (const Case& c : cases) {
    QWidget* w = dlg->Ctl(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    EXPECT_EQ(!w->isHidden(), c.shown) << c.id;
    EXPECT_EQ(w->isEnabled(), c.enabled) << c.id;
    if (!c.text) continue;
    // A widget that is none of the three kinds leaves text empty; IDC_GEO_STATUS is a label whose
    // first text is empty.
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
      text = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
      text = g->title();
    EXPECT_EQ(text.toStdString(), c.text) << c.id;
  }
  EXPECT_TRUE(Ctl<QCheckBox>(*dlg, IDC_GEO_BACKUP)->isChecked());
  EXPECT_TRUE(Ctl<QCheckBox>(*dlg, IDC_GEO_IGNORE_TAGGED)->isChecked());
  EXPECT_FALSE(Ctl<QCheckBox>(*dlg, IDC_GEO_SHOW_THUMBNAIL)->isChecked());
  EXPECT_TRUE(Ctl<QCheckBox>(*dlg, IDC_GEO_PHOTO_TIME_FILTER)->isChecked());
  EXPECT_FALSE(Ctl<QCheckBox>(*dlg, IDC_GEO_3D_TRACK)->isChecked());
  // Coordinates are shown with seven decimals, so zero reads 0.0000000.
  for (int id : {IDC_GEO_LAT, IDC_GEO_LON, IDC_GEO_ALT}) EXPECT_EQ(Ctl<QLineEdit>(*dlg, id)->text(), "0.0000000") << id;
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_NS)->currentText(), "North");
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_EW)->currentText(), "East");
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_MAX_SIZE)->currentText(), "320");
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_WIDTH)->currentText(), "5");
  // The width combo holds ten choices and starts on 5.
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_WIDTH)->count(), 10);
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_MAP_TYPE)->itemText(0), "GoogleEarth(KMZ)");
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_MAP_TYPE)->itemText(1), "GoogleMaps(HTML)");
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_URL_TYPE)->currentIndex(), 0);
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_URL_TYPE)->itemText(1), "Video-URL");
  // Each pair is a slider id and its first value: only green and opacity start at 255, and every
  // slider ends at 255.
  const int sliders[][2] = {{IDC_GEO_RED, 0}, {IDC_GEO_GREEN, 255}, {IDC_GEO_BLUE, 0}, {IDC_GEO_OPACITY, 255}};
  for (const auto& s : sliders) {
    EXPECT_EQ(Ctl<QSlider>(*dlg, s[0])->value(), s[1]);
    EXPECT_EQ(Ctl<QSlider>(*dlg, s[0])->maximum(), 255);
  }
  // The swatch keeps its colour as 0xBBGGRR, so green 255 alone gives 0x00FF00;
  // TheSwatchFollowsTheColourSliders relies on the same layout.
  EXPECT_EQ(dlg->Swatch()->SwatchColor(), 0x00FF00u);
  EXPECT_EQ(dlg->PhotoUrlTab()->tabText(0), "Photo");
  EXPECT_EQ(dlg->PhotoUrlTab()->tabText(1), "URL");
  EXPECT_EQ(dlg->MapCoordTab()->tabText(1), "Coordinates");
  QStringList titles;
  // The header is read in column order, matching the PHOTO_COL_ indices used for cells throughout.
  for (int i = 0; i < list->columnCount(); ++i) titles << list->headerItem()->text(i);
  EXPECT_EQ(titles, (QStringList{"File name", "Photo Taken Time", "Latitude", "Longitude", "Altitude", "Datum",
                                 "Description", "Width", "Heigth", "Path", "Size", "GeoTag"}));
  // Column 0 gets exactly its given width; column 1 only a lower bound, as the next comment says.
  EXPECT_EQ(list->columnWidth(0), 170);
  // A column narrower than its title widens to it; the given width is the least it gets.
  EXPECT_GE(list->columnWidth(1), 120);
  EXPECT_GE(list->columnWidth(1), list->header()->sectionSizeHint(1));
  EXPECT_EQ(dlg->UrlList()->columnCount(), 6);
  EXPECT_EQ(dlg->UrlList()->headerItem()->text(0), "URL");
  // No LOG file: nothing to pick, the picker page centred on 0, 0.
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_SECTION)->count(), 0);
  EXPECT_TRUE(dlg->Sections().empty());
  // With no LOG the picker page in the work folder centres on 0, 0; the page writes coordinates
  // with six decimals.
  const std::string page = krvtest::ReadFile(work / "CPOSGM2.html");
  EXPECT_NE(page.find("var PageCentre = [0.000000, 0.000000];"), std::string::npos);
}

TEST_F(GeoDlgTest, TheDemoDevicesSectionsAreListedAndShown) {
  Open();
  auto* names = Ctl<QComboBox>(*dlg, IDC_GEO_SECTION);
  // At least two sections, so index 0 below really differs from the last one.
  ASSERT_GT(names->count(), 1);
  EXPECT_TRUE(names->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*dlg, IDC_GEO_PHOTO_TRACK_MAP)->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*dlg, IDC_GEO_MAKE_REPORT)->isEnabled());
  const int last = names->count() - 1;
  // The last section is selected when the window opens.
  EXPECT_EQ(names->currentIndex(), last);
  const LogSection& s = dlg->Sections()[static_cast<size_t>(last)];
  EXPECT_EQ(names->currentText().toStdString(), s.fileName);
  // The hidden combos hold one value per section; their current text follows the selected
  // section's start and end seconds.
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_SECTION_STARTS)->currentText(), QString::number(s.startTime));
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_SECTION_ENDS)->currentText(), QString::number(s.endTime));
  EXPECT_EQ(Ctl<QLineEdit>(*dlg, IDC_GEO_POINTS)->text(), QString::number(s.pointCount));
  EXPECT_TRUE(Ctl<QLineEdit>(*dlg, IDC_GEO_FIRST_TIME)->text().endsWith("Z+08:00"));
  // Another section chosen: its header values.
  names->setCurrentIndex(0);
  // The handler is called directly after the index change. It moves the hidden points combo to
  // index 0 together with the section.
  dlg->OnCbnSelchangeLogSection();
  EXPECT_EQ(Ctl<QLineEdit>(*dlg, IDC_GEO_POINTS)->text(), QString::number(dlg->Sections()[0].pointCount));
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_SECTION_POINTS)->currentIndex(), 0);
  // The coordinate fields hold the first point of the last LOG file, not 0.
  EXPECT_NE(Ctl<QLineEdit>(*dlg, IDC_GEO_LAT)->text(), "0.0000000");
}

TEST_F(GeoDlgTest, LoadedPhotosAreReadAndTaggedFromTheSection) {
  Open();
  const LogSection& s = dlg->Sections().front();
  ASSERT_GT(s.pointCount, 2);
  // One second after the first section's start, so a photo with this time lies inside it and gets
  // a position.
  const std::string inside = ExifTime(s.startTime + 1);
  DrawPhoto(photos / "time.jpg", 640, 480, [&](Exiv2::ExifData& e) { SetTime(e, inside); });
  DrawPhoto(photos / "gps.jpg", 640, 480, [](Exiv2::ExifData& e) { SetGps(e); });
  DrawPhoto(photos / "both.jpg", 640, 480, [&](Exiv2::ExifData& e) {
    SetTime(e, inside);
    SetGps(e);
  });
  // A zero denominator in the latitude's degrees; row 3 later shows no position at all for this
  // photo.
  DrawPhoto(photos / "zero.jpg", 640, 480, [&](Exiv2::ExifData& e) {
    photofix::SetValue(e, "Exif.GPSInfo.GPSLatitude", Exiv2::unsignedRational, "10/0 0/0 0/0");
    photofix::SetValue(e, "Exif.GPSInfo.GPSLongitude", Exiv2::unsignedRational, "20/1 0/1 0/1");
  });
  // A time before every section of the demo tracks.
  DrawPhoto(photos / "outside.jpg", 640, 480, [](Exiv2::ExifData& e) { SetTime(e, "2001:01:01 00:00:00"); });
  // 1024 bytes is shown as "1024 BYTES" and 1025 as "1.00 KB" (1025 / 1024 rounded to two
  // decimals): the size column changes unit above 1024 bytes.
  krvtest::WriteFile(photos / "junk.jpg", std::string(1024, 'j'));
  krvtest::WriteFile(photos / "big.jpg", std::string(1025, 'j'));
  const QImage pixels = Decoded(photos / "time.jpg");
  const std::string gpsBefore = krvtest::ReadFile(photos / "gps.jpg");
  const std::string bothBefore = krvtest::ReadFile(photos / "both.jpg");

  // Nine paths: missing.jpg does not exist, and time.jpg appears a second time.
  Load({photos / "time.jpg", photos / "gps.jpg", photos / "both.jpg", photos / "zero.jpg", photos / "outside.jpg",
        photos / "junk.jpg", photos / "big.jpg", photos / "missing.jpg", photos / "time.jpg"});
  ASSERT_EQ(list->RowCount(), 7);  // the missing file and the second time.jpg skipped
  EXPECT_EQ(g_nPhotoCount, 7);
  // Only time.jpg counts as geotagged at load. gps.jpg and both.jpg already have a position while
  // the ignore box is on, zero.jpg has no time, and outside.jpg's time lies in no section.
  EXPECT_EQ(Status(), "Photos loaded: 7, skipped: 2. Geotagged: 1, failed: 0.");

  // DateTime only: tagged at once, the backup is the untouched photo, the pixels unchanged.
  EXPECT_EQ(Cell(0, PHOTO_COL_GEOTAG), "Y");
  EXPECT_EQ(Cell(0, PHOTO_COL_DATUM), "WGS-84");
  EXPECT_EQ(Cell(0, PHOTO_COL_TAKEN_TIME).toStdString(), inside);
  // The path column holds the folder with a trailing slash; the name is in its own column.
  EXPECT_EQ(Cell(0, PHOTO_COL_PATH).toStdString(), photos.string() + "/");
  EXPECT_TRUE(Cell(0, PHOTO_COL_LATITUDE).endsWith(" N") || Cell(0, PHOTO_COL_LATITUDE).endsWith(" S"));
  EXPECT_TRUE(Cell(0, PHOTO_COL_ALTITUDE).endsWith(" m"));
  // The backup is the photo's name with a BACK_ prefix in the same folder.
  EXPECT_TRUE(fs::exists(photos / "BACK_time.jpg"));
  EXPECT_EQ(Decoded(photos / "time.jpg"), pixels);
  const PhotoExif tagged = ReadPhotoExif((photos / "time.jpg").string());
  EXPECT_TRUE(tagged.hasLatitude && tagged.hasLongitude);
  // The written latitude matches the row's to 1e-5 degrees, about a metre on the ground.
  EXPECT_NEAR(tagged.latitude, list->Photo(0)->latitude, 1e-5);
  // GPS only: listed as geotagged, never re-tagged; with time and GPS: ignored while the box is on.
  EXPECT_EQ(Cell(1, PHOTO_COL_GEOTAG), "Y");
  EXPECT_EQ(Cell(1, PHOTO_COL_LATITUDE), "10.5000000 N");
  EXPECT_EQ(Cell(1, PHOTO_COL_LONGITUDE), "20.2500000 E");
  EXPECT_EQ(Cell(1, PHOTO_COL_ALTITUDE), "100 m");
  EXPECT_EQ(krvtest::ReadFile(photos / "gps.jpg"), gpsBefore);
  EXPECT_EQ(krvtest::ReadFile(photos / "both.jpg"), bothBefore);
  EXPECT_EQ(Cell(2, PHOTO_COL_LATITUDE), "10.5000000 N");
  // Zero denominators: no position; outside every section: untagged.
  EXPECT_EQ(Cell(3, PHOTO_COL_GEOTAG), "N");
  EXPECT_EQ(Cell(3, PHOTO_COL_LATITUDE), "");
  EXPECT_EQ(Cell(4, PHOTO_COL_GEOTAG), "N");
  EXPECT_FALSE(fs::exists(photos / "BACK_outside.jpg"));
  // No picture at all: a row with "N" and its size.
  EXPECT_EQ(Cell(5, PHOTO_COL_GEOTAG), "N");
  EXPECT_EQ(Cell(5, PHOTO_COL_SIZE), "1024 BYTES");
  EXPECT_EQ(Cell(6, PHOTO_COL_SIZE), "1.00 KB");
  EXPECT_EQ(Cell(2, PHOTO_COL_WIDTH), "");  // QImage writes no EXIF pixel size

  // With the box off, a photo with time and position is tagged again (over its old position).
  Ctl<QCheckBox>(*dlg, IDC_GEO_IGNORE_TAGGED)->setChecked(false);
  list->SelectOnly(2);
  dlg->OnCommandCancelSelectedPhoto();
  Load({photos / "both.jpg"});
  ASSERT_EQ(list->RowCount(), 7);
  EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 0. Geotagged: 1, failed: 0.");
  EXPECT_NE(Cell(6, PHOTO_COL_LATITUDE), "10.5000000 N");
  // The backup keeps the bytes from before this second tagging, the old GPS included.
  EXPECT_EQ(krvtest::ReadFile(photos / "BACK_both.jpg"), bothBefore);
}

TEST_F(GeoDlgTest, ATaggingFailureIsCountedAndLeavesThePhoto) {
  Open();
  const std::string inside = ExifTime(dlg->Sections().front().startTime + 1);
  DrawPhoto(photos / "a.jpg", 320, 240, [&](Exiv2::ExifData& e) { SetTime(e, inside); });
  // A file of the user's named ACC_a.jpg already sits beside the photo; the final listing shows it
  // kept and no other file left.
  krvtest::WriteFile(photos / "ACC_a.jpg", "mine");
  const std::string before = krvtest::ReadFile(photos / "a.jpg");
  // Every rename reports failure until the hook is set back to nullptr, which happens right after
  // the load so nothing later fails.
  SetPhotoRenameFault([] { return true; });
  Load({photos / "a.jpg"});
  SetPhotoRenameFault(nullptr);
  EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 0. Geotagged: 0, failed: 1.");
  EXPECT_EQ(Cell(0, PHOTO_COL_GEOTAG), "N (Tagged photo cannot be saved)");
  EXPECT_EQ(krvtest::ReadFile(photos / "a.jpg"), before);
  // Neither a backup nor a leftover file remains after the failed save.
  EXPECT_EQ(krvtest::ListFiles(photos), (std::vector<std::string>{"ACC_a.jpg", "a.jpg"}));
  // The row says it in the language chosen later, once the columns are retitled.
  g_nLanguage = 3;
  g_bGeoLangChanged = true;
  g_pfnGeoLanguage(3);
  dlg->OnMouseMove();
  EXPECT_EQ(Cell(0, PHOTO_COL_GEOTAG), "N (Getaggtes Foto kann nicht gespeichert werden)");
}

// With the backup box on, photos whose backup cannot be made (a link at the BACK_ name, a BACK_
// name longer than a name may be) are left as they are and counted as failed; their rows say why.
TEST_F(GeoDlgTest, PhotosWhoseBackupCannotBeMadeAreCountedAsFailed) {
  Open();
  // The backup box is on when the window opens, so every tag needs a BACK_ copy first.
  ASSERT_TRUE(Ctl<QCheckBox>(*dlg, IDC_GEO_BACKUP)->isChecked());
  const std::string inside = ExifTime(dlg->Sections().front().startTime + 1);
  std::string longName;
  // 83 three-byte UTF-8 characters and ".jpg" make 253 bytes; with "BACK_" that is 258, over the
  // 255-byte name limit of common Linux file systems.
  for (int i = 0; i < 83; ++i) longName += "景";
  longName += ".jpg";  // 253 bytes
  for (const std::string& name : {std::string("a.jpg"), std::string("b.jpg"), longName})
    DrawPhoto(photos / name, 64, 48, [&](Exiv2::ExifData& e) { SetTime(e, inside); });
  krvtest::WriteFile(photos / "notes.txt", "mine");
  // A relative link, so BACK_a.jpg points at notes.txt in the same folder; both the link and
  // notes.txt must come through untouched.
  fs::create_symlink("notes.txt", photos / "BACK_a.jpg");
  const std::string a = krvtest::ReadFile(photos / "a.jpg"), b = krvtest::ReadFile(photos / "b.jpg"),
                    named = krvtest::ReadFile(photos / longName);
  Load({photos / "a.jpg", photos / "b.jpg", photos / longName});
  // a.jpg fails on the link, b.jpg is tagged, and the long name fails on its backup name.
  EXPECT_EQ(Status(), "Photos loaded: 3, skipped: 0. Geotagged: 1, failed: 2.");
  EXPECT_EQ(Cell(0, PHOTO_COL_GEOTAG), "N (Backup name is taken by a link or special file)");
  EXPECT_EQ(Cell(1, PHOTO_COL_GEOTAG), "Y");
  EXPECT_EQ(Cell(2, PHOTO_COL_GEOTAG), "N (Backup name would be too long)");
  EXPECT_EQ(krvtest::ReadFile(photos / "a.jpg"), a);
  EXPECT_EQ(krvtest::ReadFile(photos / longName), named);
  EXPECT_EQ(krvtest::ReadFile(photos / "BACK_b.jpg"), b);
  EXPECT_TRUE(fs::is_symlink(photos / "BACK_a.jpg"));
  EXPECT_EQ(krvtest::ReadFile(photos / "notes.txt"), "mine");
  // No backup was made for the long name, and the link still stands where a.jpg's backup would go.
  EXPECT_EQ(krvtest::ListFiles(photos),
            (std::vector<std::string>{"BACK_a.jpg", "BACK_b.jpg", "a.jpg", "b.jpg", "notes.txt", longName}));
}

TEST_F(GeoDlgTest, APhotoThatDoesNotReadBackAsTaggedCountsAsFailed) {
  Open();
  const std::string inside = ExifTime(dlg->Sections().front().startTime + 1);
  // GPS values that share their bytes: exiv2 writes them in place without an error.
  const std::string bytes = photofix::JpegWithSegment(photofix::ExifSegment(photofix::GpsTiff(inside, 8)));
  krvtest::WriteFile(photos / "a.jpg", bytes);
  // The ignore box is off, so this photo, which already has a position, is tagged again.
  Ctl<QCheckBox>(*dlg, IDC_GEO_IGNORE_TAGGED)->setChecked(false);
  Load({photos / "a.jpg"});
  EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 0. Geotagged: 0, failed: 1.");
  EXPECT_EQ(Cell(0, PHOTO_COL_LATITUDE), "10.3416667 N");  // the position it was loaded with
  // The row keeps Y because the photo still has its loaded position; the bracket says why the new
  // tagging was refused.
  EXPECT_EQ(Cell(0, PHOTO_COL_GEOTAG), "Y (Tagging would not keep its metadata whole)");
  // The file keeps its bytes and gets no backup, so nothing beside it changed.
  EXPECT_EQ(krvtest::ReadFile(photos / "a.jpg"), bytes);
  EXPECT_EQ(krvtest::ListFiles(photos), std::vector<std::string>{"a.jpg"});
}

// The window system's close that comes while photos load reaches the window once the load is
// over and said, not in the middle of it (the rows are painted as they come all the same).
TEST_F(GeoDlgTest, ACloseThatComesWhilePhotosLoadIsCarriedOutOnceTheLoadIsOver) {
  Open();
  DrawPhoto(photos / "a.jpg", 64, 48);
  DrawPhoto(photos / "b.jpg", 64, 48);
  bool queued = false;
  // rowsInserted fires as the first row arrives; the close is queued only that once, from inside
  // the running load.
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, dlg, [&] {
    if (!queued) QueueWindowSystemClose(dlg);
    queued = true;
  });
  // As used below, closed says a close reached the window, and held says the condition was true at
  // that moment.
  const LookAtClose atClose(dlg, [&] { return Status().startsWith("Photos loaded: 2,"); });
  Load({photos / "a.jpg", photos / "b.jpg"});
  ASSERT_TRUE(queued);
  // When Load returns the close has not yet been carried out; it comes afterwards, which WaitFor
  // then waits for.
  EXPECT_FALSE(atClose.closed) << "closed in the middle of the load";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the load was over";
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(list->RowCount(), 2);
}

// A kill while photos were written leaves full-size temporary copies beside them; loading photos
// from a folder removes those of the program's, except this process's own, and nothing else.
TEST_F(GeoDlgTest, LoadingPhotosRemovesTheProgramsLeftoverCopiesBesideThem) {
  Open(false);
  // other holds a second photo folder; untouched holds a leftover copy but no loaded photo.
  const fs::path other = tmp.path() / "other", untouched = tmp.path() / "untouched";
  fs::create_directories(other);
  fs::create_directories(untouched);
  DrawPhoto(photos / "a.jpg", 64, 48);
  DrawPhoto(other / "b.jpg", 64, 48);
  const std::string copy = krvtest::ReadFile(photos / "a.jpg");
  // 999999999 names no running process, so this copy counts as left by a killed run; the one with
  // getpid() belongs to this process and must stay.
  const std::string left = OwnTempName("a.jpg", 999999999, 0, 0x12345678);  // no process has this id
  const std::string mine = OwnTempName("a.jpg", getpid(), 1, 0x12345678);
  // Files of the user's with names in the same style; each must be kept with its content.
  const std::vector<std::string> looksAlike = {".a.jpg.tmp", "a.jpg.4242.0.12345678.tmp",
                                               ".a.jpg.4242.0.12345678.tmp.jpg", ".a.jpg.4242.0.1234567.tmp"};
  for (const std::string& name : looksAlike) krvtest::WriteFile(photos / name, "the user's");
  krvtest::WriteFile(photos / left, copy);
  krvtest::WriteFile(photos / mine, copy);
  // A leftover beside b.jpg, which is loaded from other, so cleanup reaches every folder a loaded
  // photo comes from.
  krvtest::WriteFile(other / OwnTempName("b.jpg", 999999999, 7, 0xabcdef01), copy);
  // No photo is loaded from untouched, so its leftover stays.
  krvtest::WriteFile(untouched / left, copy);

  Load({photos / "a.jpg", other / "b.jpg"});
  ASSERT_EQ(list->RowCount(), 2);
  std::vector<std::string> expected = looksAlike;
  expected.push_back(mine);
  expected.push_back("a.jpg");
  // Sorted to compare with ListFiles, which lists names in sorted order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(krvtest::ListFiles(photos), expected);
  for (const std::string& name : looksAlike) EXPECT_EQ(krvtest::ReadFile(photos / name), "the user's");
  EXPECT_EQ(krvtest::ListFiles(other), std::vector<std::string>{"b.jpg"});
  EXPECT_EQ(krvtest::ListFiles(untouched), std::vector<std::string>{left});
}

TEST_F(GeoDlgTest, NamesWithAnyCharacterLoadAndCancelLeavesTheList) {
  Open(false);
  const fs::path odd = photos / "Å b;c Ünï.jpg";
  DrawPhoto(odd, 64, 48);
  // The next open dialog answers with a cancel, so the click adds nothing.
  dialogs.CancelOpen();
  Click(*dlg, IDC_GEO_LOAD_PHOTOS);
  EXPECT_EQ(list->RowCount(), 0);
  Load({odd});
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(Cell(0, PHOTO_COL_FILE_NAME).toStdString(), odd.filename().string());
  // The open request carries the title and a filter of both JPEG extensions.
  EXPECT_EQ(dialogs.Requests().back().title, "Open...");
  EXPECT_EQ(dialogs.Requests().back().filters.at(0).pattern, "*.jpg;*.jpeg");
  // Owned by the window, so a tiling compositor puts it over the window, not behind it.
  EXPECT_EQ(dialogs.Requests().back().owner, static_cast<QWidget*>(&*dlg));
}

TEST_F(GeoDlgTest, ThumbnailsAreWhiteBoxesWithAGreyFrame) {
  Open(false);
  DrawPhoto(photos / "wide.jpg", 4000, 3000);
  DrawPhoto(photos / "tall.jpg", 300, 400);
  // MakeThumbnail returns a pixmap; toImage lets single pixels be read.
  const QImage wide = CPictureListCtrl::MakeThumbnail(QString::fromStdString((photos / "wide.jpg").string())).toImage();
  const QImage tall = CPictureListCtrl::MakeThumbnail(QString::fromStdString((photos / "tall.jpg").string())).toImage();
  ASSERT_EQ(wide.size(), QSize(75, 75));
  ASSERT_EQ(tall.size(), QSize(75, 75));
  const QRgb grey = qRgb(192, 192, 192), white = qRgb(255, 255, 255);
  // 4000 x 3000: 75 x 56 from row 9 down; white above and below, the frame at the edge.
  EXPECT_EQ(wide.pixel(37, 0), grey);
  EXPECT_EQ(wide.pixel(37, 5), white);
  EXPECT_EQ(wide.pixel(37, 70), white);
  // The one-pixel grey frame lines the edges: row 0, row 74 and column 0 are grey.
  EXPECT_EQ(wide.pixel(37, 74), grey);
  EXPECT_EQ(wide.pixel(0, 5), grey);
  EXPECT_NE(wide.pixel(2, 10), white);  // the picture's red edge
  // 4000 x 3000 scaled to 75 wide is 56 rows tall, placed from row 9 (floor of 19 / 2), so rows 9
  // to 64 are picture and row 65 is white again.
  EXPECT_EQ(wide.pixel(37, 8), white);
  EXPECT_NE(wide.pixel(37, 9), white);
  EXPECT_NE(wide.pixel(37, 64), white);
  EXPECT_EQ(wide.pixel(37, 65), white);
  // 3000 x 4000 (here 300 x 400): 56 wide from column 9 on.
  EXPECT_EQ(tall.pixel(5, 37), white);
  EXPECT_EQ(tall.pixel(8, 37), white);
  // 300 x 400 scaled to 75 tall is 56 wide, from column 9, the same arithmetic turned on its side.
  EXPECT_NE(tall.pixel(9, 37), white);
  EXPECT_EQ(tall.pixel(0, 37), grey);
  // With thumbnails on, a file that is no picture is not added.
  Ctl<QCheckBox>(*dlg, IDC_GEO_SHOW_THUMBNAIL)->setChecked(true);
  krvtest::WriteFile(photos / "junk.jpg", "junk");
  // With thumbnails off a junk file became a row in LoadedPhotosAreReadAndTaggedFromTheSection;
  // with them on it is skipped and counted as such.
  Load({photos / "wide.jpg", photos / "junk.jpg"});
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(Status(), "Photos loaded: 1, skipped: 1. Geotagged: 0, failed: 0.");
  EXPECT_EQ(list->ImageCount(), 1);
  // The row's icon is the framed thumbnail, grey along its top edge.
  EXPECT_EQ(list->topLevelItem(0)->icon(0).pixmap(75, 75).toImage().pixel(37, 0), grey);
}

TEST_F(GeoDlgTest, UnitSwitchesConvertTheEditAndTheCellsWithoutDrift) {
  Open(false);
  DrawPhoto(photos / "a.jpg", 64, 48, [](Exiv2::ExifData& e) { SetGps(e); });
  DrawPhoto(photos / "b.jpg", 64, 48);
  Load({photos / "a.jpg", photos / "b.jpg"});
  auto* alt = Ctl<QLineEdit>(*dlg, IDC_GEO_ALT);
  // 100 m / 0.3048 = 328.08399 ft, shown with seven decimals as 328.0840000.
  alt->setText("100");
  // Ten round trips; each time the edit reads 100.0000000 again, so repeated conversions do not
  // shift the value.
  for (int i = 0; i < 10; ++i) {
    g_bImperial = true;
    GEODlg::ApplyUnitChange();
    EXPECT_EQ(alt->text(), "328.0840000");
    EXPECT_EQ(Cell(0, PHOTO_COL_ALTITUDE), "100 m");  // the cells wait for focus or the mouse
    dlg->OnMouseMove();
    // Cells show whole feet, and a row with no altitude stays empty.
    EXPECT_EQ(Cell(0, PHOTO_COL_ALTITUDE), "328 ft");
    EXPECT_EQ(Cell(1, PHOTO_COL_ALTITUDE), "");
    g_bImperial = false;
    GEODlg::ApplyUnitChange();
    EXPECT_EQ(alt->text(), "100.0000000");
    // Focus on the list refreshes the cells just as a mouse move does.
    dlg->OnNMSetfocusPhotoList();
    EXPECT_EQ(Cell(0, PHOTO_COL_ALTITUDE), "100 m");
  }
  // A closed (hidden) window still follows.
  dlg->close();
  EXPECT_FALSE(g_bGeoDlgOpen);
  g_bImperial = true;
  GEODlg::ApplyUnitChange();
  EXPECT_EQ(alt->text(), "328.0840000");
}

TEST_F(GeoDlgTest, ALanguageSwitchRelabelsAtOnceAndTabsAndColumnsLater) {
  Open(false);
  // Language 3's texts are German, as "JPEG-Fotos laden" and "Nord" show.
  g_nLanguage = 3;
  g_bGeoLangChanged = true;
  ASSERT_NE(g_pfnGeoLanguage, nullptr);
  g_pfnGeoLanguage(3);
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_GEO_LOAD_PHOTOS)->text(), QString::fromUtf8(g_txtGeoLoadPhotos));
  EXPECT_EQ(Ctl<QPushButton>(*dlg, IDC_GEO_LOAD_PHOTOS)->text(), "JPEG-Fotos laden");
  EXPECT_EQ(Ctl<QLabel>(*dlg, IDC_GEO_SECTION_LABEL)->text(), QString::fromUtf8(g_txtGeoSection));
  EXPECT_EQ(Ctl<QGroupBox>(*dlg, IDC_GEO_LINE_GROUP)->title(), QString::fromUtf8(g_txtGeoLineGroup));
  EXPECT_EQ(Ctl<QComboBox>(*dlg, IDC_GEO_NS)->itemText(0), "Nord");
  EXPECT_EQ(dlg->PhotoUrlTab()->tabText(0), "Photo");  // until focus or the mouse
  EXPECT_EQ(list->headerItem()->text(0), "File name");
  dlg->OnMouseMove();
  // The mouse move retitles tabs and columns and clears the flag, so a later move does not redo
  // it.
  EXPECT_FALSE(g_bGeoLangChanged);
  EXPECT_EQ(dlg->PhotoUrlTab()->tabText(0), "Foto");
  EXPECT_EQ(dlg->MapCoordTab()->tabText(1), "Koordinaten");
  EXPECT_EQ(list->headerItem()->text(0), "Dateiname");
  EXPECT_EQ(dlg->UrlList()->headerItem()->text(3), QString::fromUtf8(g_txtColDescription));
  // Every language gives every labelled control a text of its own set.
  for (int language = 0; language < 5; ++language) {
    g_pfnGeoLanguage(language);
    dlg->RetitleTabsAndColumns();
    EXPECT_EQ(Ctl<QCheckBox>(*dlg, IDC_GEO_BACKUP)->text(), QString::fromUtf8(g_txtGeoBackup)) << language;
    EXPECT_EQ(Ctl<QLabel>(*dlg, IDC_GEO_ALT_LABEL)->text(), QString::fromUtf8(g_txtGeoAltitude)) << language;
    EXPECT_EQ(list->headerItem()->text(PHOTO_COL_HEIGHT), QString::fromUtf8(g_txtColHeight)) << language;
    EXPECT_EQ(dlg->MapCoordTab()->tabText(0), QString::fromUtf8(g_txtGeoTabMap)) << language;
  }
}

TEST_F(GeoDlgTest, CloseHidesAndARestoreRescansAndKeepsTheRows) {
  Open();
  DrawPhoto(photos / "a.jpg", 64, 48);
  Load({photos / "a.jpg"});
  const size_t sections = dlg->Sections().size();
  fs::remove_all(work);  // the rescan writes the section files again
  fs::create_directories(work);
  // Minimising and then restoring makes the window rescan: the same number of sections, with their
  // files written again into the emptied work folder.
  dlg->showMinimized();
  dlg->showNormal();
  EXPECT_EQ(g_pGeoAnalyzeDlg, nullptr);
  EXPECT_EQ(dlg->Sections().size(), sections);
  EXPECT_TRUE(fs::exists(work / dlg->Sections().front().fileName));
  // The rescan keeps the photo rows.
  EXPECT_EQ(list->RowCount(), 1);
  dlg->close();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(g_bGeoDlgOpen);
  EXPECT_EQ(g_pGeoDlg, dlg);  // hidden, not destroyed
}

TEST_F(GeoDlgTest, PhotoListCommands) {
  Open(false);
  std::vector<fs::path> files;
  for (const char* name : {"0.jpg", "1.jpg", "2.jpg", "3.jpg"}) {
    DrawPhoto(photos / name, 32, 24);
    files.push_back(photos / name);
  }
  Load(files);
  ASSERT_EQ(list->RowCount(), 4);
  // The popup menu's entries in order, with their commands.
  std::unique_ptr<QMenu> menu(dlg->MakePhotoMenu(nullptr));
  QStringList texts;
  std::vector<int> ids;
  for (QAction* a : menu->actions()) {
    texts << (a->isSeparator() ? "-" : a->text());
    if (!a->isSeparator()) ids.push_back(a->data().toInt());
  }
  EXPECT_EQ(texts, (QStringList{"Cancel Selected Photo ", "Cancel All  Photos ", "-", "Pre-view/Check Photo Position",
                                "-", "Add/Change Photo Description ", "-", "Manual Geotaging (Photos)", "-",
                                "Make Shapefile (All Geotagging Photos)",
                                "Make Shapefile (All Geotagging Photos)_Absolute Path"}));
  // One id per non-separator entry, in menu order: eleven entries hold four separators and seven
  // commands.
  EXPECT_EQ(ids, (std::vector<int>{32819, 32818, 32816, 32815, 32851, 32882, 32885}));

  // Double click opens every selected photo.
  list->clearSelection();
  // Rows 0, 2 and 3 are opened in row order, each through the shell.
  for (int r : {0, 2, 3}) list->topLevelItem(r)->setSelected(true);
  dlg->OnNMDblclkPhotoList();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{files[0].string(), files[2].string(), files[3].string()}));

  // A description lands in the topmost selected row only (Ctrl+A); P without Ctrl does nothing.
  list->clearSelection();
  // Row 3 is selected before row 1, yet the description goes to row 1, the topmost.
  list->topLevelItem(3)->setSelected(true);
  list->topLevelItem(1)->setSelected(true);
  // Answers the next modal dialog: the description's label is checked, then text with & and < is
  // typed and OK pressed.
  OnModal([](KrvDialog& d) {
    EXPECT_EQ(d.Ctl<QLabel>(IDC_DESC_LABEL)->text(), "Photo/URL Description:");
    d.Ctl<QPlainTextEdit>(IDC_DESC_EDIT)->setPlainText("Harbour & <pier>");
    d.Ctl<QPushButton>(IDOK)->click();
    return d.result();
  });
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Cell(1, PHOTO_COL_DESCRIPTION), "Harbour & <pier>");
  EXPECT_EQ(Cell(3, PHOTO_COL_DESCRIPTION), "");
  // P without Ctrl opens no dialog, so the cancel answer below is left for the OnCommand call.
  Key(Qt::Key_P);
  OnModal([](KrvDialog& d) {
    d.Ctl<QPushButton>(IDCANCEL)->click();
    return d.result();
  });
  dlg->OnCommand(ID_PHOTO_DESCRIPTION);  // cancelled: unchanged
  EXPECT_EQ(Cell(1, PHOTO_COL_DESCRIPTION), "Harbour & <pier>");

  // Delete: rows 1 and 3 of 4 go; with none selected a note; an empty list says nothing.
  Key(Qt::Key_Delete);
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_EQ(Cell(0, PHOTO_COL_FILE_NAME), "0.jpg");
  EXPECT_EQ(Cell(1, PHOTO_COL_FILE_NAME), "2.jpg");
  EXPECT_EQ(g_nPhotoCount, 2);
  list->clearSelection();
  // Two notes are expected, one for Delete and one for the description, both refused because no
  // row is selected.
  notifier.Expect("Please select one item first.", "NOTE", MsgIcon::Warning);
  Key(Qt::Key_Delete);
  notifier.Expect("Please select one item first.", "NOTE", MsgIcon::Warning);
  dlg->OnCommand(ID_PHOTO_DESCRIPTION);
  notifier.Verify();
  // With the list empty, Delete and the description command show no note.
  dlg->OnCommand(ID_PHOTO_CANCEL_ALL);
  EXPECT_EQ(list->RowCount(), 0);
  EXPECT_EQ(g_nPhotoCount, 0);
  Key(Qt::Key_Delete);
  dlg->OnCommand(ID_PHOTO_DESCRIPTION);
  // The pictures of removed rows stay in the image list; a reload adds rows again.
  Load({files[0]});
  EXPECT_EQ(list->RowCount(), 1);
}

TEST_F(GeoDlgTest, TheSwatchFollowsTheColourSliders) {
  Open(false);
  Ctl<QSlider>(*dlg, IDC_GEO_RED)->setValue(255);
  Ctl<QSlider>(*dlg, IDC_GEO_GREEN)->setValue(0);
  Ctl<QSlider>(*dlg, IDC_GEO_OPACITY)->setValue(10);
  EXPECT_EQ(dlg->Swatch()->SwatchColor(), 0x00FF00u);  // only a released slider counts
  emit Ctl<QSlider>(*dlg, IDC_GEO_GREEN)->sliderReleased();
  // Red 255, green 0 and blue 0 in 0xBBGGRR give 0x0000FF.
  EXPECT_EQ(dlg->Swatch()->SwatchColor(), 0x0000FFu);
  Ctl<QSlider>(*dlg, IDC_GEO_BLUE)->setValue(128);
  emit Ctl<QSlider>(*dlg, IDC_GEO_OPACITY)->sliderReleased();
  // Releasing the opacity slider leaves the colour; the blue value set before is taken only when
  // the blue slider is released.
  EXPECT_EQ(dlg->Swatch()->SwatchColor(), 0x0000FFu);
  emit Ctl<QSlider>(*dlg, IDC_GEO_BLUE)->sliderReleased();
  // Blue 128 (0x80) with red 255 gives 0x8000FF.
  EXPECT_EQ(dlg->Swatch()->SwatchColor(), 0x8000FFu);
}

TEST_F(GeoDlgTest, ThePhotoUrlTabSwitchesTheAreas) {
  Open(false);
  dlg->PhotoUrlTab()->setCurrentIndex(1);
  EXPECT_TRUE(dlg->PhotoList()->isHidden());
  EXPECT_FALSE(dlg->UrlList()->isHidden());
  EXPECT_FALSE(dlg->Ctl(IDC_GEO_ADD_URL)->isHidden());
  EXPECT_TRUE(dlg->Ctl(IDC_GEO_LOAD_PHOTOS)->isHidden());
  // The section controls stay shown on both pages.
  EXPECT_FALSE(dlg->Ctl(IDC_GEO_SECTION)->isHidden());
  dlg->PhotoUrlTab()->setCurrentIndex(0);
  EXPECT_FALSE(dlg->PhotoList()->isHidden());
  EXPECT_TRUE(dlg->UrlList()->isHidden());
}

}  // namespace

namespace {

// Pictures of the window with tagged photos and thumbnails in every language, for a person to look
// at: only when KRV_SCREENSHOT_DIR names a folder.
TEST_F(GeoDlgTest, ScreenshotsInEveryLanguage) {
  const char* out = std::getenv("KRV_SCREENSHOT_DIR");
  // Skipped unless the variable is set, so ordinary runs write no pictures.
  if (!out) GTEST_SKIP() << "KRV_SCREENSHOT_DIR not set";
  Open();
  // A fixed size so pictures of different runs and languages line up.
  dlg->resize(1180, 680);
  Ctl<QCheckBox>(*dlg, IDC_GEO_SHOW_THUMBNAIL)->setChecked(true);
  const LogSection& s = dlg->Sections().front();
  std::vector<fs::path> files;
  for (int i = 0; i < 4; ++i) {
    const fs::path f = photos / Format("IMG_%04d.jpg", 100 + i);
    // The third photo is portrait, 300 x 400, so its thumbnail is padded at the sides.
    const int w = i == 2 ? 300 : 640, h = i == 2 ? 400 : 480;
    DrawPhoto(f, w, h, [&](Exiv2::ExifData& e) {
      // The fourth photo has only a GPS position; the others have times 5, 65 and 125 seconds into
      // the first section.
      if (i == 3)
        SetGps(e);
      else
        SetTime(e, ExifTime(s.startTime + 5 + 60 * i));
    });
    files.push_back(f);
  }
  // A fifth photo whose time lies in no section, so an untagged row appears too.
  DrawPhoto(photos / "IMG_0200.jpg", 640, 480, [](Exiv2::ExifData& e) { SetTime(e, "2001:01:01 00:00:00"); });
  files.push_back(photos / "IMG_0200.jpg");
  Load(files);
  // The picker page shown in the browser before the pictures are taken.
  ASSERT_TRUE(WaitFor([] { return g_bPickerPageLoaded != 0; }));
  for (int language = 0; language < 5; ++language) {
    // The font of each language is applied before its texts, so its characters render.
    ApplyLanguageFont(language);
    g_pfnGeoLanguage(language);
    dlg->RetitleTabsAndColumns();
    // Three rounds of events let the relayout and repaints queued by the retitling run before the
    // grab.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    dlg->layout()->activate();
    // One picture per language, named geotag_window_0.png to geotag_window_4.png.
    const QString path = QString::fromUtf8(out) + QString("/geotag_window_%1.png").arg(language);
    EXPECT_TRUE(dlg->grab().save(path));
  }
  // Back to language 0's font for the tests that run after this one.
  ApplyLanguageFont(0);
}

// ---- as a user: clicks on rows, tabs and buttons, the popups, keys ----

TEST_F(GeoDlgTest, ByUserEveryListCommandActsOnTheRowsTheUserClicked) {
  using Names = std::vector<std::string>;
  // pc is a folder outside the work folder, used as the target of the save dialogs.
  const fs::path pc = tmp.path() / "pc";
  // The names a generated-files list can show, written into the work folder before each case.
  const Names generated = {"PGE_Photo1.kmz",  "PGE_Photo1.zip", "PGM_Photo1.html", "PGM_Photo1.zip",
                           "PGM_Photo2.html", "PGM_Photo2.xml", "PGM_Photo2.zip",  "PTGE_20130325102030.kmz"};
  // The outputs in the work folder (the window writes its own map pages there too).
  const auto outputs = [&] {
    Names names;
    // rfind(prefix, 0) == 0 is a prefix test; "PTG" covers PTGE_.
    for (const std::string& name : krvtest::ListFiles(work))
      if (name.rfind("PGE_", 0) == 0 || name.rfind("PGM_", 0) == 0 || name.rfind("PTG", 0) == 0) names.push_back(name);
    return names;
  };
  const auto fileNames = [&] {
    std::vector<std::string> names;
    for (int r = 0; r < list->RowCount(); ++r) names.push_back(Cell(r, PHOTO_COL_FILE_NAME).toStdString());
    return names;
  };
  const auto outputList = [&] { return Ctl<QListWidget>(*dlg, geoout::kGeneratedList); };
  // The map type chosen by keys on its combo: Down to the map pages, Up to the KMZ files.
  const auto mapType = [&](int key) {
    auto* type = Ctl<QComboBox>(*dlg, geoout::kMapType);
    type->setFocus();
    TypeKey(type, key);
  };
  const auto urlTab = [&] {
    auto* tabs = Ctl<QTabBar>(*dlg, IDC_GEO_TAB_PHOTO_URL);
    // A mouse click at the centre of tab 1, the URL tab.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
  };
  const auto addUrl = [&](const QString& link) {
    auto* edit = Ctl<QLineEdit>(*dlg, IDC_GEO_URL_LINK);
    edit->setFocus();
    TypeText(edit, link);
    ClickButton(Ctl<QPushButton>(*dlg, IDC_GEO_ADD_URL));
  };
  const auto urlLinks = [&] {
    Names links;
    for (int r = 0; r < dlg->UrlList()->topLevelItemCount(); ++r)
      links.push_back(dlg->UrlList()->topLevelItem(r)->text(0).toStdString());
    return links;
  };
  // Each case runs against a freshly opened window: act gives the user's input, check tests the
  // result.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"photos: Control-click two rows, Cancel Selected Photo",
       [&] {
         // Rows 1 and 3 are selected, and the popup is opened on row 3, which is among them.
         ClickRows(list, {1, 3});
         ChooseFromPopup(list, 3, "Cancel Selected Photo ");
       },
       [&] {
         EXPECT_EQ(fileNames(), (Names{"0.jpg", "2.jpg"}));
         EXPECT_EQ(g_nPhotoCount, 2);
         // Cancelling only removes rows; all four files stay on disk.
         EXPECT_EQ(krvtest::ListFiles(photos), (Names{"0.jpg", "1.jpg", "2.jpg", "3.jpg"}));  // only listed
       }},
      {"photos: Shift-click a range, the Delete key",
       [&] {
         // Shift-click selects rows 1 to 3, so Delete leaves only row 0.
         ClickRow(list, 1);
         ClickRow(list, 3, Qt::ShiftModifier);
         TypeKey(list, Qt::Key_Delete);
       },
       [&] { EXPECT_EQ(fileNames(), Names{"0.jpg"}); }},
      {"photos: a double click opens the photo", [&] { DoubleClickRow(list, 2); },
       [&] { EXPECT_EQ(shell.opened, Names{(photos / "2.jpg").string()}); }},
      {"photos: Control+A describes the topmost of two selected rows",
       [&] {
         // Row 3 is clicked before row 1; only row 1, the topmost, gets the description.
         ClickRows(list, {3, 1});
         OnModal([](KrvDialog& d) {
           d.show();
           auto* edit = d.Ctl<QPlainTextEdit>(IDC_DESC_EDIT);
           edit->setFocus();
           TypeText(edit, "Pier");
           ClickButton(d.Ctl<QPushButton>(IDOK));
           return d.result();
         });
         TypeKey(list, Qt::Key_A, Qt::ControlModifier);
       },
       [&] {
         EXPECT_EQ(Cell(1, PHOTO_COL_DESCRIPTION), "Pier");
         EXPECT_EQ(Cell(3, PHOTO_COL_DESCRIPTION), "");
       }},
      {"photos: Make Shapefile from the popup holds the two geotagged photos",
       [&] {
         dialogs.AnswerSave((pc / "photos.zip").string());
         notifier.Expect("Photo shapefile saved:\n" + (pc / "photos.zip").string(), "Shapefile", MsgIcon::Information);
         // Rows 1 and 3 have GPS (odd i in the setup loop), so the shapefile should hold two
         // points.
         ChooseFromPopup(list, 0, "Make Shapefile (All Geotagging Photos)");
       },
       [&] {
         ASSERT_TRUE(fs::exists(pc / "photos.zip"));
         // ogrinfo is optional; without it only the zip's existence is checked.
         if (!krvtest::HaveTool("ogrinfo")) return;
         const auto info =
             krvtest::RunTool({"ogrinfo", "-ro", "-al", "-so", "/vsizip/" + (pc / "photos.zip").string()});
         EXPECT_EQ(info.exitCode, 0) << info.err;
         EXPECT_NE(info.out.find("Feature Count: 2\n"), std::string::npos) << info.out;
       }},
      {"URLs: two typed and added, a click on the first, Cancel Selected URL Item",
       [&] {
         urlTab();
         addUrl("http://example.com/a.jpg");
         addUrl("http://example.com/b.jpg");
         ASSERT_EQ(urlLinks(), (Names{"http://example.com/a.jpg", "http://example.com/b.jpg"}));
         ClickRow(dlg->UrlList(), 0);
         // The popup opens on row 0, the row that was clicked.
         ChooseFromPopup(dlg->UrlList(), 0, "Cancel Selected URL Item ");
       },
       [&] { EXPECT_EQ(urlLinks(), Names{"http://example.com/b.jpg"}); }},
      {"URLs: a click on the second, the Delete key",
       [&] {
         urlTab();
         addUrl("http://example.com/a.jpg");
         addUrl("http://example.com/b.jpg");
         ClickRow(dlg->UrlList(), 1);
         TypeKey(dlg->UrlList(), Qt::Key_Delete);
       },
       [&] { EXPECT_EQ(urlLinks(), Names{"http://example.com/a.jpg"}); }},
      {"generated map pages: Control-click both, Delete... takes each page and its archive",
       [&] {
         // Down from the KMZ files to the map pages; the list shows only PGM_*.html.
         mapType(Qt::Key_Down);
         ASSERT_EQ(Rows(outputList()), (Names{"PGM_Photo1.html", "PGM_Photo2.html"}));
         ClickRows(outputList(), {0, 1});
         ChooseFromPopup(outputList(), 1, "Delete...");
       },
       [&] {
         EXPECT_TRUE(Rows(outputList()).empty());
         // Both pages and their zips are gone; PGM_Photo2.xml, the KMZ files and PGE_Photo1.zip
         // stay.
         EXPECT_EQ(outputs(), (Names{"PGE_Photo1.kmz", "PGE_Photo1.zip", "PGM_Photo2.xml", "PTGE_20130325102030.kmz"}));
       }},
      {"generated KMZ files: a click, the Delete key takes that file alone",
       [&] {
         mapType(Qt::Key_Down);
         // Down then Up lands on the KMZ files, as the listed rows confirm.
         mapType(Qt::Key_Up);
         ASSERT_EQ(Rows(outputList()), (Names{"PGE_Photo1.kmz", "PTGE_20130325102030.kmz"}));
         ClickRow(outputList(), 0);
         TypeKey(outputList(), Qt::Key_Delete);
       },
       [&] {
         EXPECT_EQ(Rows(outputList()), Names{"PTGE_20130325102030.kmz"});
         Names left = generated;
         left.erase(left.begin());  // PGE_Photo1.kmz; the user's PGE_Photo1.zip stays
         EXPECT_EQ(outputs(), left);
       }},
      {"generated map pages: a click on the second, Copy to... copies its archive",
       [&] {
         mapType(Qt::Key_Down);
         ClickRow(outputList(), 1);
         dialogs.AnswerSave((pc / "copy.zip").string());
         ChooseFromPopup(outputList(), 1, "Copy to...");
       },
       [&] {
         // The save dialog offers the archive's name, not the page's.
         EXPECT_EQ(dialogs.Requests().back().initialName, "PGM_Photo2.zip");
         EXPECT_EQ(krvtest::ListFiles(pc), Names{"copy.zip"});
         EXPECT_EQ(krvtest::ReadFile(pc / "copy.zip"), "content of PGM_Photo2.zip");
         // Copying leaves every generated file in the work folder.
         EXPECT_EQ(outputs(), generated);
       }},
      {"generated files: F4 in the list shows the hidden photo options",
       [&] {
         mapType(Qt::Key_Down);
         // The time filter starts hidden; F4 on a selected row shows it along with the URL icon.
         ASSERT_FALSE(dlg->Ctl(geoout::kTimeFilter)->isVisible());
         ClickRow(outputList(), 0);
         TypeKey(outputList(), Qt::Key_F4);
       },
       [&] {
         EXPECT_TRUE(dlg->Ctl(geoout::kTimeFilter)->isVisible());
         EXPECT_TRUE(dlg->Ctl(geoout::kUrlIcon)->isVisible());
         EXPECT_EQ(outputs(), generated);
       }},
      {"generated KMZ files: a double click opens the file",
       [&] {
         mapType(Qt::Key_Down);
         mapType(Qt::Key_Up);
         // Row 1 is PTGE_20130325102030.kmz, opened from the work folder.
         DoubleClickRow(outputList(), 1);
       },
       [&] { EXPECT_EQ(shell.opened, Names{g_strWorkDir + "PTGE_20130325102030.kmz"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window is deleted before its folders are emptied, so a fresh one opens on clean folders
    // each case.
    delete dlg;
    dlg = nullptr;
    for (const fs::path& folder : {work, photos, pc}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    // Each generated file holds "content of" and its name, which lets the copy case check which
    // archive was copied.
    for (const std::string& name : generated) krvtest::WriteFile(work / name, "content of " + name);
    // Cleared so each case sees only the files it opened.
    shell.opened.clear();
    Open(false);
    // The window is activated so clicks and keys reach it as a user's would.
    dlg->activateWindow();
    std::vector<fs::path> files;
    for (int i = 0; i < 4; ++i) {
      files.push_back(photos / (std::to_string(i) + ".jpg"));
      // Odd photos get GPS, even ones no EXIF edit: rows 1 and 3 are geotagged.
      DrawPhoto(files.back(), 32, 24,
                i % 2 ? [](Exiv2::ExifData& e) { SetGps(e); } : std::function<void(Exiv2::ExifData&)>());
    }
    std::vector<std::string> paths;
    for (const fs::path& f : files) paths.push_back(f.string());
    dialogs.AnswerOpenMany(paths);
    // The photos are loaded by a real button click, after the open dialog has been answered.
    ClickButton(Ctl<QPushButton>(*dlg, IDC_GEO_LOAD_PHOTOS));
    ASSERT_EQ(fileNames(), (Names{"0.jpg", "1.jpg", "2.jpg", "3.jpg"}));
    c.act();
    c.check();
    // Each case must have used every note and dialog answer it set, checked before the next case
    // starts.
    notifier.Verify();
    dialogs.Verify();
  }
}

}  // namespace
