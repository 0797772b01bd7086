// The position picker, manual geotagging and the URL page in the geotagging window, with the
// picker page under the recording stand-in of the map script: previews centre the page, the fields
// follow loads and drags, bad or early reports change nothing; the checks on the way to the map
// page; manual geotagging through the safe photo write (exiftool reads it back); URL items.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <optional>
#include <utility>

#include "app/base/CPictureListCtrl.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/UiText.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoFixtures.h"
#include "geotag/ui/GEODlg.h"
#include "geotag/ui/PickerFixture.h"
#include "geotag/ui/PositionPicker.h"
#include "geotag/ui/UrlItemsPanel.h"
#include "mapwriter/PickerPages.h"
#include "support/ui/CaptionFit.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
using pickertest::ChangeCounter;
using pickertest::PageValue;
using pickertest::WaitUntil;

class PositionPickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_strWorkDir = (tmp.path() / "work").string() + "/";
    fs::create_directories(tmp.path() / "work");
    pickertest::UseStandInMapScript();
    win = std::make_unique<GEODlg>();
    browser = win->Browser();
    changes = std::make_unique<ChangeCounter>(*browser);
    g_pGeoDlg = win.get();
    win->Create(155, nullptr);
    win->show();
    WaitForLoad(0);  // the page the window opens with, centred on 0, 0
  }
  void TearDown() override {
    SetLongStepWorkHookForTest(nullptr);
    changes.reset();
    win.reset();
    UiTest::TearDown();
  }
  std::string Field(int id) const { return win->Ctl<QLineEdit>(id)->text().toStdString(); }
  void SetField(int id, const char* text) const { win->Ctl<QLineEdit>(id)->setText(text); }
  int Hemisphere(int id) const { return win->Ctl<QComboBox>(id)->currentIndex(); }
  void SetHemispheres(int ns, int ew) const {
    win->Ctl<QComboBox>(IDC_GEO_NS)->setCurrentIndex(ns);
    win->Ctl<QComboBox>(IDC_GEO_EW)->setCurrentIndex(ew);
  }
  std::string Label() const { return win->Ctl<QLabel>(IDC_GEO_MAP_ITEM)->text().toStdString(); }
  // Waits for the page of the next load and for the read-back that follows it.
  void WaitForLoad(int loadsBefore) {
    ASSERT_TRUE(WaitUntil([&] { return changes->Loads() > loadsBefore; }));
    ASSERT_TRUE(changes->SettleAfter(changes->Count() - 1));
  }
  QVariantList PageCentre() { return PageValue(*browser, "PageCentre").toList(); }
  // Moves the marker as a drag does: the stand-in's marker gets its new position, then the page's
  // own dragend handler reports it.
  void Drag(double lat, double lng) { Drag(QString("%1").arg(lat), QString("%1").arg(lng)); }
  // The numbers as script literals: a drop point as the map computes it, to the last digit.
  void Drag(const QString& lat, const QString& lng) {
    const int seen = changes->Count();
    PageValue(*browser, QString("google.maps.event.trigger(Shape_ModifyPoint, 'dragstart');"
                                "Shape_ModifyPoint.setPosition(new google.maps.LatLng(%1, %2));"
                                "google.maps.event.trigger(Shape_ModifyPoint, 'dragend'); 1")
                            .arg(lat, lng));
    ASSERT_TRUE(changes->SettleAfter(seen));
  }
  void ClickMapCoordTab(int index) const {
    QTabBar* tabs = win->MapCoordTab();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
  }
  // Writes a report into the page as a foreign script could, and waits for the window to see it.
  void ForgeReport(const QString& text) {
    const int seen = changes->Count();
    PageValue(*browser, QString("document.getElementById('pLatiLong').textContent = %1; 1").arg(text));
    ASSERT_TRUE(changes->SettleAfter(seen));
  }
  std::string PageFile() const { return krvtest::ReadFile(fs::path(g_strWorkDir) / kPickerPageName); }
  void ShowCoordinates() const { win->MapCoordTab()->setCurrentIndex(1); }
  void ShowMap() const { win->MapCoordTab()->setCurrentIndex(0); }

  // Photo rows: a real photo in tmp/photos with the given position (none when lat is empty).
  CPictureListCtrl* Photos() const { return win->PhotoList(); }
  int AddPhoto(const std::string& name, double lat = 0, double lon = 0, double altMetres = 0, bool positioned = true) {
    const fs::path folder = tmp.path() / "photos";
    fs::create_directories(folder);
    photofix::MakePhoto(folder / name);
    PhotoRow row;
    row.fileName = name;
    row.folder = folder.string() + "/";
    if (positioned) row.SetGpsFix(lat, lon, altMetres);
    return Photos()->AppendPhotoRow(row);
  }
  std::string PhotoCell(int row, int column) const { return Photos()->ItemText(row, column).toStdString(); }
  void SelectPhotos(std::initializer_list<int> rows) const {
    Photos()->clearSelection();
    for (int r : rows) Photos()->topLevelItem(r)->setSelected(true);
  }
  static void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
  }

  std::unique_ptr<GEODlg> win;
  BrowserView* browser = nullptr;
  std::unique_ptr<ChangeCounter> changes;
};

TEST_F(PositionPickerTest, PreviewCentresThePageAndTheFieldsFollowLoadAndDrags) {
  ShowCoordinates();
  EXPECT_FALSE(browser->isVisible());
  EXPECT_TRUE(win->Ctl(IDC_GEO_LAT)->isVisible());
  AddPhoto("IMG_0000.JPG", 1, 2);
  AddPhoto("IMG_0001.JPG", 24.5, -121.25, 100 / 3.28084);
  g_bImperial = true;
  Photos()->SetShownImperial(true);
  ASSERT_EQ(PhotoCell(1, PHOTO_COL_LATITUDE), "24.5000000 N");
  ASSERT_EQ(PhotoCell(1, PHOTO_COL_LONGITUDE), "121.2500000 W");
  SelectPhotos({1});
  const int loads = changes->Loads();
  Key(Photos(), Qt::Key_P, Qt::ControlModifier);
  // Previewing from the coordinate page ends on the map page.
  EXPECT_EQ(win->MapCoordTab()->currentIndex(), 0);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(win->Ctl(IDC_GEO_LAT)->isVisible());
  EXPECT_EQ(Field(IDC_GEO_ALT), "100");  // the number of feet the cell shows
  EXPECT_EQ(Label(), "IMG_0001.JPG");
  EXPECT_EQ(g_strPreviewLat, "24.5000000 N");
  WaitForLoad(loads);
  EXPECT_EQ(PageCentre(), (QVariantList{24.5, -121.25}));
  EXPECT_EQ(PageValue(*browser, "window.__maps.markers.size").toInt(), 1);
  EXPECT_EQ(Field(IDC_GEO_LAT), "24.5");
  EXPECT_EQ(Field(IDC_GEO_LON), "121.25");
  EXPECT_EQ(Hemisphere(IDC_GEO_NS), 0);
  EXPECT_EQ(Hemisphere(IDC_GEO_EW), 1);

  Drag(-33.5, 151.2);
  EXPECT_EQ(Field(IDC_GEO_LAT), "33.5");
  EXPECT_EQ(Field(IDC_GEO_LON), "151.2");
  EXPECT_EQ(Hemisphere(IDC_GEO_NS), 1);
  EXPECT_EQ(Hemisphere(IDC_GEO_EW), 0);
  // The page's own report function, as the marker's handler calls it.
  const int seen = changes->Count();
  PageValue(*browser, "ReportPosition(1e-7, -0.5); 1");
  ASSERT_TRUE(changes->SettleAfter(seen));
  EXPECT_EQ(Field(IDC_GEO_LAT), "0.0000001");  // the page reports no exponent
  EXPECT_EQ(Field(IDC_GEO_LON), "0.5");
  EXPECT_EQ(Hemisphere(IDC_GEO_EW), 1);
  // The read-back never touches the altitude or the label.
  EXPECT_EQ(Field(IDC_GEO_ALT), "100");
  EXPECT_EQ(Label(), "IMG_0001.JPG");
}

// A marker stops where the map's arithmetic puts it, binary noise in the last digits and all; the
// fields show the position as a typed one reads (seven decimals at most), from its degrees on.
TEST_F(PositionPickerTest, DraggedPositionShowsAsTypedFromItsStart) {
  const struct {
    const char *lat, *lng;
    const char *shownLat, *shownLon;
    int ns, ew;
  } cases[] = {
      {"52.543800000000005", "-13.404954000000002", "52.5438", "13.404954", 0, 1},
      {"-33.868812345678912", "151.20929999999998", "33.8688123", "151.2093", 1, 0},
      {"0.000000012345", "179.99999999", "0", "180", 0, 0},
      {"24.6", "-121.4", "24.6", "121.4", 0, 1},  // as typed already
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lat);
    Drag(c.lat, c.lng);
    ClickMapCoordTab(1);
    for (const auto& [id, shown] : {std::pair{IDC_GEO_LAT, c.shownLat}, std::pair{IDC_GEO_LON, c.shownLon}}) {
      auto* field = win->Ctl<QLineEdit>(id);
      ASSERT_TRUE(field->isVisible());
      EXPECT_EQ(field->text().toStdString(), shown);
      field->grab();  // laid out and scrolled as it is painted
      // The first character stands at the field's left edge: nothing of the degrees scrolled away.
      const QRect inside = field->contentsRect();
      EXPECT_EQ(field->cursorPositionAt(QPoint(inside.left() + 3, inside.center().y())), 0);
    }
    EXPECT_EQ(Hemisphere(IDC_GEO_NS), c.ns);
    EXPECT_EQ(Hemisphere(IDC_GEO_EW), c.ew);
    MaybeSaveShot(win.get(), QString("geotag_dragged_%1").arg(&c - cases));
    const int loads = changes->Loads();
    ClickMapCoordTab(0);  // the map again, centred on the fields
    WaitForLoad(loads);
  }
}

TEST_F(PositionPickerTest, MalformedOrEarlyReportsChangeNothing) {
  const int loads = changes->Loads();
  PhotoRow noAltitude;
  noAltitude.fileName = "a.jpg";
  noAltitude.SetGpsFix(24.5, 121.25, 0);
  noAltitude.hasAltitude = false;
  Photos()->AppendPhotoRow(noAltitude);
  Photos()->SelectOnly(0);
  win->OnCommandPreviewPhotoPosition();
  EXPECT_EQ(Field(IDC_GEO_ALT), "0.0");  // no altitude cell
  WaitForLoad(loads);
  ASSERT_EQ(Field(IDC_GEO_LAT), "24.5");
  for (const char* bad : {"'Latitude:95 N deg. Longitude:1 E deg.'", "'Latitude:-1 N deg. Longitude:1 E deg.'",
                          "'Latitude:NaN N deg. Longitude:1 E deg.'", "'Latitude:1 X deg. Longitude:1 E deg.'",
                          "'Latitude:1 N deg. Longitude:1 E'", "'Latitude:' + '9'.repeat(5000) + ' N deg.'",
                          "'<b>Latitude:1</b> N deg. Longitude:1 E deg.'", "''"}) {
    SCOPED_TRACE(bad);
    ForgeReport(bad);
    EXPECT_EQ(Field(IDC_GEO_LAT), "24.5");
    EXPECT_EQ(Field(IDC_GEO_LON), "121.25");
    EXPECT_EQ(Hemisphere(IDC_GEO_NS), 0);
  }
  // Before the page has loaded (the flag a preview clears), a report is not read.
  g_bPickerPageLoaded = 0;
  ForgeReport("'Latitude:11 S deg. Longitude:21 W deg.'");
  EXPECT_EQ(Field(IDC_GEO_LAT), "24.5");
  g_bPickerPageLoaded = 1;
  ForgeReport("'Latitude:10 S deg. Longitude:20 W deg.'");
  EXPECT_EQ(Field(IDC_GEO_LAT), "10");
  EXPECT_EQ(Hemisphere(IDC_GEO_NS), 1);
}

TEST_F(PositionPickerTest, ReportOfAPageThatIsLeftIsNotRead) {
  const int loads = changes->Loads();
  AddPhoto("a.jpg", 24.5, 121.25);
  AddPhoto("b.jpg", -10, -20);
  Photos()->SelectOnly(0);
  win->OnCommandPreviewPhotoPosition();
  WaitForLoad(loads);
  SetField(IDC_GEO_LAT, "77");
  // A read-back asked for on the old page answers after the next preview navigated: dropped. The
  // new page's own report comes before its load completes, while the flag is still clear.
  win->OnStatusTextChangeBrowser();
  Photos()->SelectOnly(1);
  win->OnCommandPreviewPhotoPosition();
  EXPECT_EQ(g_bPickerPageLoaded, 0);
  std::string atComplete;
  QObject::connect(browser, &BrowserView::DocumentComplete, [&] { atComplete = Field(IDC_GEO_LAT); });
  WaitForLoad(loads + 1);
  EXPECT_EQ(atComplete, "77");
  EXPECT_EQ(Field(IDC_GEO_LAT), "10");
  EXPECT_EQ(Hemisphere(IDC_GEO_NS), 1);
  EXPECT_EQ(Hemisphere(IDC_GEO_EW), 1);
}

TEST_F(PositionPickerTest, PreviewCommandsRefuseMissingRowsAndCells) {
  win->OnCommandPreviewPhotoPosition();  // empty lists: nothing
  win->OnCommandPreviewUrlPosition();
  AddPhoto("c.jpg", 0, 0, 12, false);
  win->Ctl<QTreeWidget>(IDC_GEO_URL_LIST)
      ->addTopLevelItem(new QTreeWidgetItem(QStringList{"http://e.org/a.jpg", "1.0000000 N", "", "", "P", "N"}));
  notifier.Expect("Please select one item first.", "NOTE", MsgIcon::Warning);
  win->OnCommandPreviewPhotoPosition();
  notifier.Expect("Please select one URL item first.", "NOTE", MsgIcon::Warning);
  win->OnCommandPreviewUrlPosition();
  const std::string before = Label();
  Photos()->SelectOnly(0);
  notifier.Expect("The Photo never geotagging.", "ERROR", MsgIcon::Error);
  win->OnCommandPreviewPhotoPosition();
  win->Ctl<QTreeWidget>(IDC_GEO_URL_LIST)->topLevelItem(0)->setSelected(true);
  notifier.Expect("The URL never poistioning.", "ERROR", MsgIcon::Error);
  win->OnCommandPreviewUrlPosition();
  EXPECT_EQ(Label(), before);
  EXPECT_EQ(Field(IDC_GEO_ALT), "0.0000000");
}

TEST_F(PositionPickerTest, MapSwitchChecksTheFieldsAndCentresOnZeroInPlaceOfBadOnes) {
  struct Case {
    const char *lat, *lon;
    int ns, ew;
    std::string message;
    const char *latAfter, *lonAfter;
    const char* centre;
  };
  const std::string latErr = "Latitude value Error: 0.0 ~ 90.0 deg.\n",
                    lonErr = "Longitude value Error: 0.0 ~ 180.0 deg.\n";
  const Case cases[] = {
      {"95", "10", 0, 0, latErr, "0.0000000", "10", "var PageCentre = [0.000000, 10.000000];"},
      {"", "", 0, 0, latErr + lonErr, "0.0000000", "0.0000000", "var PageCentre = [0.000000, 0.000000];"},
      {"0", "0", 1, 1, "", "0", "0", "var PageCentre = [0.000000, 0.000000];"},  // South with 0: no "-0"
      {"33.5", "151.25", 1, 1, "", "33.5", "151.25", "var PageCentre = [-33.500000, -151.250000];"},
      {"nan", "inf", 0, 0, latErr + lonErr, "0.0000000", "0.0000000", "var PageCentre = [0.000000, 0.000000];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
    ShowCoordinates();
    SetField(IDC_GEO_LAT, c.lat);
    SetField(IDC_GEO_LON, c.lon);
    SetHemispheres(c.ns, c.ew);
    SetField(IDC_GEO_ALT, "7");
    if (!c.message.empty()) notifier.Expect(c.message, "Error", MsgIcon::Error);
    const int loads = changes->Loads();
    ShowMap();
    notifier.Verify();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(win->Ctl(IDC_GEO_MAP_COVER)->isVisible());
    EXPECT_EQ(Field(IDC_GEO_LAT), c.latAfter);
    EXPECT_EQ(Field(IDC_GEO_LON), c.lonAfter);
    EXPECT_EQ(Field(IDC_GEO_ALT), "7");
    EXPECT_NE(PageFile().find(c.centre), std::string::npos) << PageFile();
    WaitForLoad(loads);  // its read-back lands before the next case types
  }
}

TEST_F(PositionPickerTest, PageThatCannotBeWrittenKeepsTheFieldsInView) {
  g_strWorkDir = (tmp.path() / "missing").string() + "/";
  ShowCoordinates();
  notifier.Expect("Can't create GoogleMaps view.", "ERROR", MsgIcon::Error);
  ShowMap();
  EXPECT_TRUE(win->Ctl(IDC_GEO_LAT)->isVisible());
  EXPECT_FALSE(browser->isVisible());
}

// exiftool's GPS values of a photo (-n, raw tags), tab-separated.
std::string ExifGps(const fs::path& photo) {
  const krvtest::ToolResult r =
      krvtest::RunTool({"exiftool", "-n", "-T", "-GPS:GPSLatitude", "-GPS:GPSLatitudeRef", "-GPS:GPSLongitude",
                        "-GPS:GPSLongitudeRef", "-GPS:GPSAltitude", "-GPS:GPSAltitudeRef", photo.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out.substr(0, r.out.find('\n'));
}

TEST_F(PositionPickerTest, ManualGeotagChecksTheFieldsThenTagsTheTopSelectedPhoto) {
  if (!krvtest::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
  const char* latErr = "Latitude value Error: 0.0 ~ 90.0 deg.";
  const char* lonErr = "Longitude value Error: 0.0 ~ 180.0 deg.";
  const char* done = "Manual GEOTagging successfully.\n";
  const char* altErr = "Altitude value Error: the text is not a number.";
  struct Case {
    const char *lat, *lon;
    int ns, ew;
    const char* alt;
    bool imperial;
    const char* message;
    int reset;  // the field a refusal resets, 0 for none
    const char *latCell = "", *lonCell = "", *altCell = "", *exif = "";
  };
  const Case cases[] = {
      {"90", "180", 0, 0, "12", false, done, 0, "90.0000000 N", "180.0000000 E", "12 m", "90\tN\t180\tE\t12\t0"},
      {"33.5", "151.25", 1, 1, "-5", false, done, 0, "33.5000000 S", "151.2500000 W", "-5 m",
       "33.5\tS\t151.25\tW\t5\t1"},
      {"1", "2", 0, 0, "100", true, done, 0, "1.0000000 N", "2.0000000 E", "100 ft", "1\tN\t2\tE\t30\t0"},
      {"90.0000001", "10", 0, 0, "12", false, latErr, IDC_GEO_LAT},
      {"-1", "10", 0, 0, "12", false, latErr, IDC_GEO_LAT},
      {"nan", "10", 0, 0, "12", false, latErr, IDC_GEO_LAT},
      {"10", "180.5", 0, 0, "12", false, lonErr, IDC_GEO_LON},
      {"10", "-inf", 0, 0, "12", false, lonErr, IDC_GEO_LON},
      {"", "500", 0, 0, "12", false, latErr, IDC_GEO_LAT},
      {"500", "", 0, 0, "12", false, lonErr, IDC_GEO_LON},
      // A decimal comma is a decimal point; a text that is no number is refused, not read as 0
      // or as the number it starts with.
      {"12,5", " 7,25 ", 0, 0, "3,5", false, done, 0, "12.5000000 N", "7.2500000 E", "3 m", "12.5\tN\t7.25\tE\t3\t0"},
      {"12", "abc", 0, 0, "12", false, lonErr, IDC_GEO_LON},
      {"12abc", "7", 0, 0, "12", false, latErr, IDC_GEO_LAT},
      {"12", "7", 0, 0, "abc", false, altErr, IDC_GEO_ALT},
      {"12", "7", 0, 0, "5m", false, altErr, IDC_GEO_ALT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon + " / " + c.alt);
    Photos()->DeleteAllRows();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) AddPhoto(name, 0, 0, 0, false);
    g_bImperial = c.imperial;
    Photos()->SetShownImperial(c.imperial);
    SelectPhotos({3, 1, 2});
    const fs::path top = tmp.path() / "photos" / "b.jpg";
    const std::string before = krvtest::ReadFile(top);
    SetField(IDC_GEO_LAT, c.lat);
    SetField(IDC_GEO_LON, c.lon);
    SetHemispheres(c.ns, c.ew);
    SetField(IDC_GEO_ALT, c.alt);
    notifier.Expect(c.message, c.message == done ? "NOTE" : "Error!",
                    c.message == done ? MsgIcon::Information : MsgIcon::Error);
    Key(Photos(), Qt::Key_M, Qt::ControlModifier);
    notifier.Verify();
    EXPECT_EQ(Field(IDC_GEO_LAT), c.reset == IDC_GEO_LAT ? "0.0000000" : c.lat);
    EXPECT_EQ(Field(IDC_GEO_LON), c.reset == IDC_GEO_LON ? "0.0000000" : c.lon);
    EXPECT_EQ(Field(IDC_GEO_ALT), c.reset == IDC_GEO_ALT ? "0.0" : c.alt);
    for (int row : {0, 2, 3}) EXPECT_EQ(PhotoCell(row, PHOTO_COL_GEOTAG), "N") << row;
    if (c.message != done) {
      EXPECT_EQ(PhotoCell(1, PHOTO_COL_GEOTAG), "N");
      EXPECT_EQ(krvtest::ReadFile(top), before);
      continue;
    }
    EXPECT_EQ(PhotoCell(1, PHOTO_COL_LATITUDE), c.latCell);
    EXPECT_EQ(PhotoCell(1, PHOTO_COL_LONGITUDE), c.lonCell);
    EXPECT_EQ(PhotoCell(1, PHOTO_COL_ALTITUDE), c.altCell);
    EXPECT_EQ(PhotoCell(1, PHOTO_COL_DATUM), "WGS-84");
    EXPECT_EQ(PhotoCell(1, PHOTO_COL_GEOTAG), "Y");
    EXPECT_EQ(ExifGps(top), c.exif);
    EXPECT_EQ(krvtest::ReadFile(tmp.path() / "photos" / "BACK_b.jpg"), before);  // the backup box is on
    fs::remove(tmp.path() / "photos" / "BACK_b.jpg");
    EXPECT_EQ(Label(), "b.jpg");
    EXPECT_EQ(win->Ctl<QLabel>(IDC_GEO_STATUS)->text(), "");
  }
}

// Near 0 degrees the page's script prints numbers with an exponent ("5e-7"), which no typed
// field takes: the page reports them in decimals, so a marker dropped there tags the photo.
TEST_F(PositionPickerTest, APositionPickedNearZeroTagsThePhoto) {
  ShowMap();
  AddPhoto("a.jpg", 0, 0, 0, false);
  SelectPhotos({0});
  SetField(IDC_GEO_ALT, "3");
  Drag("0.0000005", "-0.0000002");
  EXPECT_EQ(PageValue(*browser, "document.getElementById('pLatiLong').textContent").toString().toStdString(),
            "Latitude:0.0000005 N deg. Longitude:0.0000002 W deg.");
  EXPECT_EQ(Field(IDC_GEO_LAT), "0.0000005");
  EXPECT_EQ(Field(IDC_GEO_LON), "0.0000002");
  EXPECT_EQ(Hemisphere(IDC_GEO_EW), 1);
  notifier.Expect("Manual GEOTagging successfully.\n", "NOTE", MsgIcon::Information);
  Key(Photos(), Qt::Key_M, Qt::ControlModifier);
  notifier.Verify();
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_LATITUDE), "0.0000005 N");
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_LONGITUDE), "0.0000002 W");
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_GEOTAG), "Y");
}

// A photo that cannot be tagged by hand: the message says why after its first line, in the
// window's language, and the photo's row says it too.
TEST_F(PositionPickerTest, ManualGeotagSaysWhyAPhotoWasNotTagged) {
  const struct {
    const char* name;
    int language;
    bool noPicture;
    const char* why;
  } kCases[] = {
      {"the tagged copy cannot be renamed over it", kLangEn, false, "Tagged photo cannot be saved"},
      {"no JPEG photo, German", kLangDe, true, "Kein JPEG-Foto, das getaggt werden kann"},
      {"the tagged copy cannot be renamed over it, Japanese", kLangJa, false, "ジオタグ付きの写真を保存できません"},
  };
  const fs::path photo = tmp.path() / "photos" / "a.jpg";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GEODlg::ApplyLanguage(c.language);
    Photos()->DeleteAllRows();
    AddPhoto("a.jpg", 0, 0, 0, false);
    if (c.noPicture) krvtest::WriteFile(photo, "not a picture");
    const std::string original = krvtest::ReadFile(photo);
    ClickRow(Photos(), 0);
    SetField(IDC_GEO_LAT, "10");
    SetField(IDC_GEO_LON, "20");
    if (!c.noPicture) SetPhotoRenameFault([] { return true; });
    notifier.Expect(std::string("Manual GEOTagging Failed!\n") + c.why + "\n", "Error", MsgIcon::Error);
    Key(Photos(), Qt::Key_M, Qt::ControlModifier);
    notifier.Verify();
    SetPhotoRenameFault(nullptr);
    EXPECT_EQ(PhotoCell(0, PHOTO_COL_GEOTAG), std::string("N (") + c.why + ")");
    EXPECT_EQ(krvtest::ReadFile(photo), original);
    EXPECT_EQ(krvtest::ListFiles(photo.parent_path()), std::vector<std::string>{"a.jpg"});
  }
  GEODlg::ApplyLanguage(kLangEn);
}

// With the backup box on, a photo whose backup cannot be made is not tagged by hand, and its row
// says why: a BACK_ name held by a link (the link and the file it names stay as they are), or a
// photo name whose BACK_ form is longer than a name may be.
TEST_F(PositionPickerTest, ManualGeotagLeavesAPhotoWhoseBackupCannotBeMade) {
  std::string longName;
  for (int i = 0; i < 83; ++i) longName += "景";
  longName += ".jpg";  // 253 bytes
  const struct {
    const char* name;
    int language;
    std::string photo;
    bool linkAtBackup;
    const char* why;
  } kCases[] = {
      {"a link at the backup's name", kLangEn, "a.jpg", true, "Backup name is taken by a link or special file"},
      {"a link at the backup's name, German", kLangDe, "a.jpg", true,
       "Sicherungsname ist durch einen Link oder eine Sonderdatei belegt"},
      {"a backup name too long, Japanese", kLangJa, longName, false, "バックアップ名が長すぎます"},
  };
  ASSERT_TRUE(win->Ctl<QCheckBox>(IDC_GEO_BACKUP)->isChecked());
  const fs::path folder = tmp.path() / "photos";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GEODlg::ApplyLanguage(c.language);
    Photos()->DeleteAllRows();
    fs::remove_all(folder);
    AddPhoto(c.photo, 0, 0, 0, false);
    if (c.linkAtBackup) {
      krvtest::WriteFile(folder / "mine.txt", "mine");
      fs::create_symlink("mine.txt", folder / ("BACK_" + c.photo));
    }
    const std::vector<std::string> files = krvtest::ListFiles(folder);
    const std::string original = krvtest::ReadFile(folder / c.photo);
    ClickRow(Photos(), 0);
    TypeInto(win->Ctl<QLineEdit>(IDC_GEO_LAT), "10");
    TypeInto(win->Ctl<QLineEdit>(IDC_GEO_LON), "20");
    notifier.Expect(std::string("Manual GEOTagging Failed!\n") + c.why + "\n", "Error", MsgIcon::Error);
    Key(Photos(), Qt::Key_M, Qt::ControlModifier);
    notifier.Verify();
    EXPECT_EQ(PhotoCell(0, PHOTO_COL_GEOTAG), std::string("N (") + c.why + ")");
    EXPECT_EQ(PhotoCell(0, PHOTO_COL_LATITUDE), "");
    EXPECT_EQ(krvtest::ReadFile(folder / c.photo), original);
    EXPECT_EQ(krvtest::ListFiles(folder), files);
    if (c.linkAtBackup) {
      EXPECT_TRUE(fs::is_symlink(folder / ("BACK_" + c.photo)));
      EXPECT_EQ(krvtest::ReadFile(folder / "mine.txt"), "mine");
    }
  }
  GEODlg::ApplyLanguage(kLangEn);
}

TEST_F(PositionPickerTest, ManualGeotagWithoutASelectionOrAWritablePhotoChangesNothing) {
  SetField(IDC_GEO_LAT, "1");
  SetField(IDC_GEO_LON, "2");
  win->OnCommandManualGeotagPhoto();  // empty list: nothing
  AddPhoto("a.jpg", 0, 0, 0, false);
  notifier.Expect("Please select one photo first!.\n", "NOTE", MsgIcon::Error);
  win->OnCommandManualGeotagPhoto();
  notifier.Verify();

  Photos()->SelectOnly(0);
  win->Ctl<QLabel>(IDC_GEO_MAP_ITEM)->setText("before");
  const fs::path photo = tmp.path() / "photos" / "a.jpg";
  const std::string original = krvtest::ReadFile(photo);
  SetPhotoRenameFault([] { return true; });
  notifier.Expect("Manual GEOTagging Failed!\nTagged photo cannot be saved\n", "Error", MsgIcon::Error);
  win->OnCommandManualGeotagPhoto();
  SetPhotoRenameFault(nullptr);
  EXPECT_EQ(krvtest::ReadFile(photo), original);
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_GEOTAG), "N (Tagged photo cannot be saved)");
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_LATITUDE), "");
  EXPECT_EQ(win->Ctl<QLabel>(IDC_GEO_STATUS)->text(), "");
  EXPECT_EQ(Label(), "before");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(photo.parent_path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"a.jpg"});
}

// Tagging a photo by hand is a long step: the photo is written on a worker while the window has
// the busy pointer, a key on the list is refused and a close is kept; it is carried out once the
// row and the message say the result.
TEST_F(PositionPickerTest, ACloseWhileAPhotoIsTaggedByHandIsCarriedOutOnceItsMessageIsSaid) {
  AddPhoto("a.jpg", 0, 0, 0, false);
  ClickRow(Photos(), 0);
  TypeInto(win->Ctl<QLineEdit>(IDC_GEO_LAT), "10");
  TypeInto(win->Ctl<QLineEdit>(IDC_GEO_LON), "20");
  bool asked = false, busyPointer = false, openDuringStep = false;
  SetLongStepWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          asked = LongStepRunning();
          busyPointer = QGuiApplication::overrideCursor() != nullptr;
          TypeKey(Photos(), Qt::Key_Delete);
          QueueWindowSystemClose(win.get());
          QApplication::processEvents();
          openDuringStep = win->isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  const LookAtClose atClose(win.get(),
                            [&] { return notifier.Shown().size() == 1 && PhotoCell(0, PHOTO_COL_GEOTAG) == "Y"; });
  notifier.Expect("Manual GEOTagging successfully.\n", "NOTE", MsgIcon::Information);
  Key(Photos(), Qt::Key_M, Qt::ControlModifier);
  SetLongStepWorkHookForTest(nullptr);
  notifier.Verify();
  ASSERT_TRUE(asked) << "written on the window thread";
  EXPECT_TRUE(busyPointer);
  EXPECT_TRUE(openDuringStep) << "closed under the writing";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the message said the result";
  ASSERT_EQ(Photos()->RowCount(), 1) << "the key was not refused";
  EXPECT_TRUE(ReadPhotoExif((tmp.path() / "photos" / "a.jpg").string()).hasLatitude);
}

// A hand tagging whose worker cannot start writes nothing and says it failed, as its row does.
TEST_F(PositionPickerTest, AManualTagWhoseWorkerCannotStartSaysItFailed) {
  AddPhoto("a.jpg", 0, 0, 0, false);
  ClickRow(Photos(), 0);
  TypeInto(win->Ctl<QLineEdit>(IDC_GEO_LAT), "10");
  TypeInto(win->Ctl<QLineEdit>(IDC_GEO_LON), "20");
  const fs::path photo = tmp.path() / "photos" / "a.jpg";
  const std::string original = krvtest::ReadFile(photo);
  notifier.Expect("Manual GEOTagging Failed!\nTagged photo cannot be saved\n", "Error", MsgIcon::Error);
  // The window is painted before the limit, and the limit ends when the message comes: painting
  // a whole window may want threads of its own.
  win->repaint();
  std::optional<NoNewThreads> limits;
  limits.emplace();
  LookingNotifier endsTheLimit(notifier, [&] { limits.reset(); });
  SetNotifier(&endsTheLimit);
  Key(Photos(), Qt::Key_M, Qt::ControlModifier);
  SetNotifier(&notifier);
  limits.reset();
  notifier.Verify();
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_GEOTAG), "N (Tagged photo cannot be saved)");
  EXPECT_EQ(PhotoCell(0, PHOTO_COL_LATITUDE), "");
  EXPECT_EQ(krvtest::ReadFile(photo), original);
  EXPECT_EQ(krvtest::ListFiles(photo.parent_path()), std::vector<std::string>{"a.jpg"});
}

// ---- without the map service ----

// The map script cannot be loaded (a file that is not there); the settings file lies outside the
// home folder, so the page names it by its whole path.
class NoMapServiceTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_strWorkDir = (tmp.path() / "work").string() + "/";
    fs::create_directories(tmp.path() / "work");
    const QString gone = QString::fromStdString((tmp.path() / "gone" / "maps.js").string());
    g_strGoogleMapsScriptUrl = QUrl::fromLocalFile(gone).toString().toStdString();
    g_strSettingsFileName = (tmp.path() / "cfg" / "KRV_Tool" / "KRV_Tool.ini").string();
  }
  void TearDown() override {
    win.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<GEODlg> win;
};

TEST_F(NoMapServiceTest, MapMessageShowsTheSettingsFileWhole) {
  win = std::make_unique<GEODlg>();
  BrowserView* browser = win->Browser();
  pickertest::ChangeCounter changes(*browser);
  g_pGeoDlg = win.get();
  win->Create(155, nullptr);
  win->show();
  ASSERT_TRUE(WaitUntil([&] { return changes.Loads() > 0; }));
  ASSERT_TRUE(browser->isVisible());
  const QVariantList seen =
      PageValue(*browser,
                "(function () {"
                "  var box = document.getElementById('PageMessage'), r = box.getBoundingClientRect();"
                "  return [box.textContent, box.scrollWidth <= box.clientWidth, r.left >= 0 && r.top >= 0 &&"
                "          r.right <= window.innerWidth && r.bottom <= window.innerHeight];"
                "})()")
          .toList();
  ASSERT_EQ(seen.size(), 3);
  const std::string text = seen[0].toString().toStdString();
  EXPECT_NE(text.find("The map service is unavailable"), std::string::npos);
  EXPECT_NE(text.find(g_strSettingsFileName + "."), std::string::npos) << text;
  EXPECT_TRUE(seen[1].toBool()) << "the text runs out of its box: " << text;
  EXPECT_TRUE(seen[2].toBool()) << "the box runs out of the view";
  ASSERT_TRUE(pickertest::WaitForPageFrames(*browser));
  MaybeSaveShot(win.get(), "geotag_no_map_service");  // under xvfb-run, to look at it
}

// ---- URL items ----

class UrlItemsTest : public PositionPickerTest {
 protected:
  void SetUp() override {
    PositionPickerTest::SetUp();
    win->PhotoUrlTab()->setCurrentIndex(1);
  }
  QTreeWidget* List() const { return win->Ctl<QTreeWidget>(IDC_GEO_URL_LIST); }
  void Add(const char* link, int type) {
    win->Ctl<QComboBox>(IDC_GEO_URL_TYPE)->setCurrentIndex(type);
    SetField(IDC_GEO_URL_LINK, link);
    Click(*win, IDC_GEO_ADD_URL);
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> cells;
    for (const UrlRow& row : UrlItemsPanel(*win).Rows()) cells.push_back(row.Cell(column));
    return cells;
  }
  void Select(std::initializer_list<int> rows) const {
    List()->clearSelection();
    for (int r : rows) List()->topLevelItem(r)->setSelected(true);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(List(), &press);
  }
};

TEST_F(UrlItemsTest, AddTakesWebLinksAndPictureLinksWithAJpegNameOnly) {
  // Each refusal says the rule the link breaks: a link that is no web link is not blamed on its name.
  const char* noJpeg = "Invalid URL-JPEG Link.\n Can't find (*.jpg/*.jpeg/*.JPG/*.JPEG) in the URL";
  const char* notWeb = "Invalid URL Link.\n Only http:// and https:// links are taken.";
  const char* blank = "Invalid URL Link.\n A link holds no blanks or control characters (a blank is written %20).";
  struct Case {
    const char* link;
    int type;
    const char* refusal;  // null: added
  };
  const Case cases[] = {
      {"http://example.org/a.png", 0, noJpeg},
      {"http://example.org/a.png", 1, nullptr},
      {"http://example.org/show?img=a.jpg", 0, nullptr},
      {"http://example.org/a.Jpg", 0, noJpeg},
      {"http://example.org/same.jpg", 0, nullptr},
      {"http://example.org/same.jpg", 0, nullptr},
      {"javascript:alert(1)//a.jpg", 0, notWeb},
      {"javascript:alert(1)//a.jpg", 1, notWeb},
      {"file:///home/me/a.jpg", 0, notWeb},
      {"ftp://example.com/a.jpg", 0, notWeb},
      {"ftp://example.com/a.png", 0, notWeb},
      {"https://example.org/b.JPEG", 0, nullptr},
      {"http://example.com/a b/Photo.JPG", 0, blank},
      {"http://example.com/a\tb.mp4", 1, blank},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const bool added = c.refusal == nullptr;
    if (!added) notifier.Expect(c.refusal, "Error", MsgIcon::Error);
    Add(c.link, c.type);
    notifier.Verify();
    if (added) expected.push_back(c.link);
    EXPECT_EQ(Column(UrlRow::kLink), expected);
    EXPECT_EQ(Field(IDC_GEO_URL_LINK), added ? "" : c.link);  // a refused link stays for mending
  }
  EXPECT_EQ(Column(UrlRow::kType), (std::vector<std::string>{"V", "P", "P", "P", "P"}));
  EXPECT_EQ(Column(UrlRow::kGeoTag), (std::vector<std::string>(5, "N")));
  EXPECT_EQ(Column(UrlRow::kLatitude), (std::vector<std::string>(5, "")));
  Add("", 0);  // nothing
  EXPECT_EQ(List()->topLevelItemCount(), 5);
}

TEST_F(UrlItemsTest, PositioningChangesOnlyTheTopSelectedRow) {
  for (const char* link : {"http://e.org/0.jpg", "http://e.org/1.jpg", "http://e.org/2.jpg", "http://e.org/3.jpg"})
    Add(link, 0);
  Select({3, 1, 2});
  SetField(IDC_GEO_LAT, "0");
  SetField(IDC_GEO_LON, "151.25");
  win->Ctl<QComboBox>(IDC_GEO_NS)->setCurrentIndex(1);
  win->Ctl<QComboBox>(IDC_GEO_EW)->setCurrentIndex(1);
  SetField(IDC_GEO_ALT, "55");
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(Column(UrlRow::kLatitude), (std::vector<std::string>{"", "0.0000000 S", "", ""}));
  EXPECT_EQ(Column(UrlRow::kLongitude), (std::vector<std::string>{"", "151.2500000 W", "", ""}));
  EXPECT_EQ(Column(UrlRow::kGeoTag), (std::vector<std::string>{"N", "Y", "N", "N"}));
  EXPECT_EQ(Label(), "URL_Link1");
  EXPECT_EQ(Field(IDC_GEO_ALT), "55");

  // A decimal comma is a decimal point; a text that is no number is refused like one out of range.
  Select({2});
  SetField(IDC_GEO_LAT, "47,5");
  SetField(IDC_GEO_LON, "abc");
  notifier.Expect("Longitude value Error: 0.0 ~ 180.0 deg.", "Error!", MsgIcon::Error);
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(Field(IDC_GEO_LON), "0.0000000");
  SetField(IDC_GEO_LON, "11,25");
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(Column(UrlRow::kLatitude), (std::vector<std::string>{"", "0.0000000 S", "47.5000000 S", ""}));
  EXPECT_EQ(Column(UrlRow::kLongitude), (std::vector<std::string>{"", "151.2500000 W", "11.2500000 W", ""}));
  Select({3, 1, 2});
  SetField(IDC_GEO_LON, "151.25");

  // Field errors come first, and reset only their field.
  SetField(IDC_GEO_LAT, "inf");
  notifier.Expect("Latitude value Error: 0.0 ~ 90.0 deg.", "Error!", MsgIcon::Error);
  win->OnCommand(ID_URL_MANUAL_POSITION);
  EXPECT_EQ(Field(IDC_GEO_LAT), "0.0000000");
  EXPECT_EQ(Field(IDC_GEO_LON), "151.25");
  List()->clearSelection();
  notifier.Expect("Please select one URL item first!.\n", "NOTE", MsgIcon::Error);
  win->OnCommand(ID_URL_MANUAL_POSITION);
  EXPECT_EQ(Column(UrlRow::kGeoTag), (std::vector<std::string>{"N", "Y", "Y", "N"}));

  // The positioned row previews at its position.
  Select({1});
  const int loads = changes->Loads();
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(Label(), "URL_Link1");
  EXPECT_EQ(Field(IDC_GEO_ALT), "0.0");
  WaitForLoad(loads);
  EXPECT_EQ(PageCentre(), (QVariantList{0, -151.25}));
  EXPECT_EQ(Field(IDC_GEO_LON), "151.25");
  EXPECT_EQ(Hemisphere(IDC_GEO_EW), 1);
  Select({3});
  notifier.Expect("The URL never poistioning.", "ERROR", MsgIcon::Error);
  Key(Qt::Key_P, Qt::ControlModifier);
}

TEST_F(UrlItemsTest, DeleteDescribeAndThePopup) {
  Key(Qt::Key_Delete);  // empty list: nothing at all
  win->OnCommand(ID_URL_DESCRIPTION);
  for (const char* link : {"http://e.org/0.jpg", "http://e.org/1.jpg", "http://e.org/2.jpg", "http://e.org/3.jpg"})
    Add(link, 0);
  List()->clearSelection();
  notifier.Expect("Please select one URL item first.", "NOTE", MsgIcon::Warning);
  Key(Qt::Key_Delete);
  notifier.Expect("Please select one URL item first.", "NOTE", MsgIcon::Warning);
  Key(Qt::Key_A, Qt::ControlModifier);
  notifier.Verify();
  Key(Qt::Key_P);  // without Ctrl: not the preview
  Key(Qt::Key_A);  // nor the description

  Select({2, 1});
  OnModal([](KrvDialog& dlg) {
    auto& desc = static_cast<DLGDESC&>(dlg);
    EXPECT_EQ(desc.m_strDescription, "");
    desc.Ctl<QPlainTextEdit>(IDC_DESC_EDIT)->setPlainText("the <b>gate</b>");
    desc.OnBnClickedOk();
    return static_cast<int>(QDialog::Accepted);
  });
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Column(UrlRow::kDescription), (std::vector<std::string>{"", "the <b>gate</b>", "", ""}));
  OnModal([](KrvDialog& dlg) {
    EXPECT_EQ(static_cast<DLGDESC&>(dlg).m_strDescription, "the <b>gate</b>");
    return static_cast<int>(QDialog::Rejected);
  });
  win->OnCommand(ID_URL_DESCRIPTION);
  EXPECT_EQ(Column(UrlRow::kDescription)[1], "the <b>gate</b>");

  Select({1, 3});
  Key(Qt::Key_Delete);
  EXPECT_EQ(Column(UrlRow::kLink), (std::vector<std::string>{"http://e.org/0.jpg", "http://e.org/2.jpg"}));

  QMenu menu;
  UrlItemsPanel::FillUrlMenu(menu);
  std::vector<std::pair<int, std::string>> entries;
  for (QAction* a : menu.actions())
    entries.emplace_back(a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString());
  const std::vector<std::pair<int, std::string>> popURL = {{32831, "Cancel Selected URL Item "},
                                                           {32832, "Cancel All URL Items "},
                                                           {0, ""},
                                                           {32833, "Pre-view/Check URL Position"},
                                                           {0, ""},
                                                           {32834, "Add/Change URL Description "},
                                                           {0, ""},
                                                           {32852, "Manual Geotaging (URL)"},
                                                           {0, ""},
                                                           {32886, "Make Shapefile (All Geotagging URL)"}};
  EXPECT_EQ(entries, popURL);
  EXPECT_FALSE(UrlItemsPanel(*win).RunCommand(ID_URL_SHAPEFILE));  // the window's own
  win->OnCommand(ID_URL_CANCEL_ALL);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
}

}  // namespace

namespace {

// The window with the picker page, the marker dragged and the fields filled; saved where
// KRV_PICKER_SHOT names (run under xvfb-run to look at it).
TEST_F(PositionPickerTest, PictureOfTheDraggedMarkerAndTheFilledFields) {
  const int loads = changes->Loads();
  AddPhoto("IMG_0042.JPG", 24.5, 121.25, 35);
  Photos()->SelectOnly(0);
  win->OnCommandPreviewPhotoPosition();
  WaitForLoad(loads);
  Drag(24.6, 121.4);
  ASSERT_EQ(Field(IDC_GEO_LAT), "24.6");
  ASSERT_EQ(Field(IDC_GEO_LON), "121.4");
  // The page's frames drawn before the picture is taken.
  ASSERT_TRUE(pickertest::WaitForPageFrames(*browser));
  const QImage map = win->grab().toImage();
  ShowCoordinates();
  QCoreApplication::processEvents();  // the page's new layout, as the user sees it
  const QImage fields = win->grab().toImage();
  EXPECT_FALSE(map.isNull());
  if (const char* out = std::getenv("KRV_PICKER_SHOT")) {
    QImage both(std::max(map.width(), fields.width()), map.height() + fields.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, map);
    painter.drawImage(0, map.height(), fields);
    painter.end();
    both.save(out);
  }
}

// The URL page with added, positioned and described rows in each language, stacked into the
// picture KRV_URL_SHOT names.
TEST_F(UrlItemsTest, PictureOfTheUrlPageInEveryLanguage) {
  Add("http://example.org/photos/harbour.jpg", 0);
  Add("https://video.example.org/watch?v=42", 1);
  List()->topLevelItem(0)->setSelected(true);
  SetField(IDC_GEO_LAT, "24.5");
  SetField(IDC_GEO_LON, "121.25");
  win->OnCommand(ID_URL_MANUAL_POSITION);
  List()->topLevelItem(0)->setText(UrlRow::kDescription, "Harbour at dawn");
  std::vector<QImage> pictures;
  for (int language = 0; language <= 4; ++language) {
    GEODlg::ApplyLanguage(language);
    win->RetitleTabsAndColumns();
    pictures.push_back(win->grab().toImage());
  }
  EXPECT_EQ(Column(UrlRow::kGeoTag), (std::vector<std::string>{"Y", "N"}));
  if (const char* out = std::getenv("KRV_URL_SHOT")) {
    QImage all(pictures[0].width(), pictures[0].height() * static_cast<int>(pictures.size()), QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    for (size_t i = 0; i < pictures.size(); ++i)
      painter.drawImage(0, pictures[0].height() * static_cast<int>(i), pictures[i]);
    painter.end();
    all.save(out);
  }
}

}  // namespace
