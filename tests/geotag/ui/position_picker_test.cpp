// The position picker and the URL page on a window that carries the geotagging window's controls
// by id, with the picker page under the recording stand-in of the map script: previews centre the
// page, the fields follow loads and drags, bad or early reports change nothing; the checks on the
// way to the map page; manual commands; URL items.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <fstream>

#include "app/SmallDialogs.h"
#include "geotag/ui/PickerFixture.h"
#include "geotag/ui/PositionPicker.h"
#include "geotag/ui/UrlItemsPanel.h"
#include "mapwriter/PickerPages.h"

namespace {

using namespace krvui;
using pickertest::ChangeCounter;
using pickertest::PageValue;
using pickertest::WaitUntil;

// The right half and the URL page of the geotagging window, ids as there.
class PickerWindow : public KrvDialog {
 public:
  PickerWindow() {
    auto* grid = new QGridLayout(this);
    auto* tab = new QTabBar(this);
    tab->addTab("Map");
    tab->addTab("Coordinates");
    m_ctl.Add(geoid::kMapCoordTab, tab);
    grid->addWidget(tab, 0, 1);
    auto* browser = new BrowserView(this);
    browser->setFixedSize(320, 290);
    m_ctl.Add(geoid::kBrowser, browser);
    grid->addWidget(browser, 1, 1, 6, 1);
    auto* panel = AddLabel(geoid::kCoordPanel, "");
    grid->addWidget(panel, 1, 2);
    grid->addWidget(AddLabel(geoid::kLatitudeLabel, "Latitude(Deg.)"), 2, 2);
    grid->addWidget(AddEdit(geoid::kLatitude), 2, 3);
    grid->addWidget(AddCombo(geoid::kNorthSouth, {"North", "South"}), 2, 4);
    grid->addWidget(AddLabel(geoid::kLongitudeLabel, "Longitude(Deg.)"), 3, 2);
    grid->addWidget(AddEdit(geoid::kLongitude), 3, 3);
    grid->addWidget(AddCombo(geoid::kEastWest, {"East", "West"}), 3, 4);
    grid->addWidget(AddLabel(geoid::kAltitudeLabel, "Altitude(m)"), 4, 2);
    grid->addWidget(AddEdit(geoid::kAltitude), 4, 3);
    for (int id : {geoid::kLatitude, geoid::kLongitude, geoid::kAltitude}) Ctl<QLineEdit>(id)->setText("0.0000000");
    Controls().SetVisible({geoid::kCoordPanel, geoid::kLatitudeLabel, geoid::kLongitudeLabel, geoid::kAltitudeLabel,
                           geoid::kLatitude, geoid::kLongitude, geoid::kAltitude, geoid::kNorthSouth, geoid::kEastWest},
                          false);
    grid->addWidget(AddLabel(geoid::kCurrentItem, "Initial"), 7, 1);
    grid->addWidget(AddLabel(geoid::kStatusLine, ""), 8, 0, 1, 2);
    auto* backup = new QCheckBox("Generate Original backup photo after Geotagging", this);
    backup->setChecked(true);
    m_ctl.Add(geoid::kBackup, backup);
    grid->addWidget(AddCombo(geoid::kUrlType, {"JPEG Photo-URL", "Video-URL"}), 0, 0);
    grid->addWidget(AddEdit(geoid::kUrlLink), 1, 0);
    grid->addWidget(AddButton(geoid::kAddUrl, "Add URL"), 2, 0);
    auto* list = new QTreeWidget(this);
    list->setHeaderLabels({"URL", "Latitude", "Longitude", "Description", "Type", "GeoTag"});
    m_ctl.Add(geoid::kUrlList, list);
    grid->addWidget(list, 3, 0, 4, 1);
    // Connected as the geotagging window connects them.
    PositionPicker::WatchPage(*browser);
    connect(browser, &BrowserView::PageChanged, this, [this] { Picker().OnStatusTextChangeBrowser(); });
    connect(browser, &BrowserView::DocumentComplete, this, [this] { Picker().OnDocumentCompleteBrowser(); });
    connect(tab, &QTabBar::currentChanged, this, [this] { Picker().OnTcnSelchangeMapCoordTab(); });
    connect(Ctl<QPushButton>(geoid::kAddUrl), &QPushButton::clicked, this, [this] { Urls().OnBnClickedAddUrl(); });
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->installEventFilter(this);
  }
  PositionPicker Picker() { return PositionPicker(*this); }
  UrlItemsPanel Urls() { return UrlItemsPanel(*this); }
  void RunCommand(int command) {
    if (!Urls().RunCommand(command)) otherCommands.push_back(command);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Ctl(geoid::kUrlList) && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (Urls().OnLvnKeydownUrlList(key->key(), key->modifiers())) return true;
    }
    return KrvDialog::eventFilter(watched, event);
  }
  QComboBox* AddCombo(int id, const QStringList& items) {
    auto* box = new QComboBox(this);
    box->addItems(items);
    m_ctl.Add(id, box);
    return box;
  }
  std::vector<int> otherCommands;
};

class PositionPickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_strWorkDir = (tmp.path() / "work").string() + "/";
    fs::create_directories(tmp.path() / "work");
    pickertest::UseStandInMapScript();
    win = std::make_unique<PickerWindow>();
    win->show();
    browser = win->Ctl<BrowserView>(geoid::kBrowser);
    changes = std::make_unique<ChangeCounter>(*browser);
  }
  void TearDown() override {
    changes.reset();
    win.reset();
    UiTest::TearDown();
  }
  std::string Field(int id) const { return win->Ctl<QLineEdit>(id)->text().toStdString(); }
  void SetField(int id, const char* text) const { win->Ctl<QLineEdit>(id)->setText(text); }
  int Hemisphere(int id) const { return win->Ctl<QComboBox>(id)->currentIndex(); }
  std::string Label() const { return win->Ctl<QLabel>(geoid::kCurrentItem)->text().toStdString(); }
  // Waits for the page of the next load and for the read-back that follows it.
  void WaitForLoad(int loadsBefore) {
    ASSERT_TRUE(WaitUntil([&] { return changes->Loads() > loadsBefore; }));
    ASSERT_TRUE(changes->SettleAfter(changes->Count() - 1));
  }
  QVariantList PageCentre() { return PageValue(*browser, "PageCentre").toList(); }
  // Moves the marker as a drag does: the stand-in's marker gets its new position, then the page's
  // own dragend handler reports it.
  void Drag(double lat, double lng) {
    const int seen = changes->Count();
    PageValue(*browser, QString("google.maps.event.trigger(Shape_ModifyPoint, 'dragstart');"
                                "Shape_ModifyPoint.setPosition(new google.maps.LatLng(%1, %2));"
                                "google.maps.event.trigger(Shape_ModifyPoint, 'dragend'); 1")
                            .arg(lat)
                            .arg(lng));
    ASSERT_TRUE(changes->SettleAfter(seen));
  }
  // Writes a report into the page as a foreign script could, and waits for the window to see it.
  void ForgeReport(const QString& text) {
    const int seen = changes->Count();
    PageValue(*browser, QString("document.getElementById('pLatiLong').textContent = %1; 1").arg(text));
    ASSERT_TRUE(changes->SettleAfter(seen));
  }
  std::string PageFile() const { return krvtest::ReadFile(fs::path(g_strWorkDir) / kPickerPageName); }
  void ShowCoordinates() const { win->Ctl<QTabBar>(geoid::kMapCoordTab)->setCurrentIndex(1); }
  void ShowMap() const { win->Ctl<QTabBar>(geoid::kMapCoordTab)->setCurrentIndex(0); }

  std::unique_ptr<PickerWindow> win;
  BrowserView* browser = nullptr;
  std::unique_ptr<ChangeCounter> changes;
};

TEST_F(PositionPickerTest, PreviewCentresThePageAndTheFieldsFollowLoadAndDrags) {
  ShowCoordinates();
  EXPECT_FALSE(browser->isVisible());
  EXPECT_TRUE(win->Ctl(geoid::kLatitude)->isVisible());
  const int loads = changes->Loads();
  const PreviewCells photo{"24.5000000 N", "121.2500000 W", "100 ft", "IMG_0001.JPG"};
  win->Picker().PreviewCommand(true, 3, &photo);
  // Previewing from the coordinate page ends on the map page.
  EXPECT_EQ(win->Ctl<QTabBar>(geoid::kMapCoordTab)->currentIndex(), 0);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(win->Ctl(geoid::kLatitude)->isVisible());
  EXPECT_EQ(Field(geoid::kAltitude), "100");
  EXPECT_EQ(Label(), "IMG_0001.JPG");
  EXPECT_EQ(g_strPreviewLat, "24.5000000 N");
  WaitForLoad(loads);
  EXPECT_EQ(PageCentre(), (QVariantList{24.5, -121.25}));
  EXPECT_EQ(PageValue(*browser, "window.__maps.markers.size").toInt(), 1);
  EXPECT_EQ(Field(geoid::kLatitude), "24.5");
  EXPECT_EQ(Field(geoid::kLongitude), "121.25");
  EXPECT_EQ(Hemisphere(geoid::kNorthSouth), 0);
  EXPECT_EQ(Hemisphere(geoid::kEastWest), 1);

  Drag(-33.5, 151.2);
  EXPECT_EQ(Field(geoid::kLatitude), "33.5");
  EXPECT_EQ(Field(geoid::kLongitude), "151.2");
  EXPECT_EQ(Hemisphere(geoid::kNorthSouth), 1);
  EXPECT_EQ(Hemisphere(geoid::kEastWest), 0);
  // The page's own report function, as the marker's handler calls it.
  const int seen = changes->Count();
  PageValue(*browser, "ReportPosition(1e-7, -0.5); 1");
  ASSERT_TRUE(changes->SettleAfter(seen));
  EXPECT_EQ(Field(geoid::kLatitude), "1e-7");
  EXPECT_EQ(Field(geoid::kLongitude), "0.5");
  EXPECT_EQ(Hemisphere(geoid::kEastWest), 1);
  // The read-back never touches the altitude or the label.
  EXPECT_EQ(Field(geoid::kAltitude), "100");
  EXPECT_EQ(Label(), "IMG_0001.JPG");
}

TEST_F(PositionPickerTest, MalformedOrEarlyReportsChangeNothing) {
  const int loads = changes->Loads();
  const PreviewCells photo{"24.5000000 N", "121.2500000 E", "", "a.jpg"};
  win->Picker().Preview(photo, true);
  EXPECT_EQ(Field(geoid::kAltitude), "0.0");  // no altitude cell
  WaitForLoad(loads);
  ASSERT_EQ(Field(geoid::kLatitude), "24.5");
  for (const char* bad : {"'Latitude:95 N deg. Longitude:1 E deg.'", "'Latitude:-1 N deg. Longitude:1 E deg.'",
                          "'Latitude:NaN N deg. Longitude:1 E deg.'", "'Latitude:1 X deg. Longitude:1 E deg.'",
                          "'Latitude:1 N deg. Longitude:1 E'", "'Latitude:' + '9'.repeat(5000) + ' N deg.'",
                          "'<b>Latitude:1</b> N deg. Longitude:1 E deg.'", "''"}) {
    SCOPED_TRACE(bad);
    ForgeReport(bad);
    EXPECT_EQ(Field(geoid::kLatitude), "24.5");
    EXPECT_EQ(Field(geoid::kLongitude), "121.25");
    EXPECT_EQ(Hemisphere(geoid::kNorthSouth), 0);
  }
  // Before the page has loaded (the flag a preview clears), a report is not read.
  g_bPickerPageLoaded = 0;
  ForgeReport("'Latitude:11 S deg. Longitude:21 W deg.'");
  EXPECT_EQ(Field(geoid::kLatitude), "24.5");
  g_bPickerPageLoaded = 1;
  ForgeReport("'Latitude:10 S deg. Longitude:20 W deg.'");
  EXPECT_EQ(Field(geoid::kLatitude), "10");
  EXPECT_EQ(Hemisphere(geoid::kNorthSouth), 1);
}

TEST_F(PositionPickerTest, ReportOfAPageThatIsLeftIsNotRead) {
  const int loads = changes->Loads();
  const PreviewCells first{"24.5000000 N", "121.2500000 E", "", "a.jpg"};
  win->Picker().Preview(first, true);
  WaitForLoad(loads);
  SetField(geoid::kLatitude, "77");
  // A read-back asked for on the old page answers after the next preview navigated: dropped. The
  // new page's own report comes before its load completes, while the flag is still clear.
  win->Picker().OnStatusTextChangeBrowser();
  const PreviewCells second{"10.0000000 S", "20.0000000 W", "", "b.jpg"};
  win->Picker().Preview(second, true);
  EXPECT_EQ(g_bPickerPageLoaded, 0);
  std::string atComplete;
  QObject::connect(browser, &BrowserView::DocumentComplete, [&] { atComplete = Field(geoid::kLatitude); });
  WaitForLoad(loads + 1);
  EXPECT_EQ(atComplete, "77");
  EXPECT_EQ(Field(geoid::kLatitude), "10");
  EXPECT_EQ(Hemisphere(geoid::kNorthSouth), 1);
  EXPECT_EQ(Hemisphere(geoid::kEastWest), 1);
}

TEST_F(PositionPickerTest, PreviewCommandsRefuseMissingRowsAndCells) {
  win->Picker().PreviewCommand(true, 0, nullptr);  // empty list: nothing
  notifier.Expect("Please select one item first.", "NOTE", MsgIcon::Warning);
  win->Picker().PreviewCommand(true, 2, nullptr);
  notifier.Expect("Please select one URL item first.", "NOTE", MsgIcon::Warning);
  win->Picker().PreviewCommand(false, 2, nullptr);
  const std::string before = Label();
  notifier.Expect("The Photo never geotagging.", "ERROR", MsgIcon::Error);
  const PreviewCells noPosition{"", "", "12 m", "c.jpg"};
  win->Picker().PreviewCommand(true, 1, &noPosition);
  notifier.Expect("The URL never poistioning.", "ERROR", MsgIcon::Error);
  const PreviewCells halfPosition{"1.0000000 N", "", "", "URL_Link0"};
  win->Picker().PreviewCommand(false, 1, &halfPosition);
  EXPECT_EQ(Label(), before);
  EXPECT_EQ(Field(geoid::kAltitude), "0.0000000");
}

TEST_F(PositionPickerTest, MapSwitchChecksTheFieldsAndCentresOnZeroInPlaceOfBadOnes) {
  struct Case {
    const char *lat, *lon;
    int ns, ew;
    std::string message;
    const char *latAfter, *lonAfter;
    const char* centre;
  };
  const std::string latErr = "Latitude value Error: 0.0 ~ 90.0 deg.\n", lonErr = "Longitude value Error: 0.0 ~ 180.0 deg.\n";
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
    SetField(geoid::kLatitude, c.lat);
    SetField(geoid::kLongitude, c.lon);
    win->Ctl<QComboBox>(geoid::kNorthSouth)->setCurrentIndex(c.ns);
    win->Ctl<QComboBox>(geoid::kEastWest)->setCurrentIndex(c.ew);
    SetField(geoid::kAltitude, "7");
    if (!c.message.empty()) notifier.Expect(c.message, "Error", MsgIcon::Error);
    const int loads = changes->Loads();
    ShowMap();
    notifier.Verify();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(win->Ctl(geoid::kCoordPanel)->isVisible());
    EXPECT_EQ(Field(geoid::kLatitude), c.latAfter);
    EXPECT_EQ(Field(geoid::kLongitude), c.lonAfter);
    EXPECT_EQ(Field(geoid::kAltitude), "7");
    EXPECT_NE(PageFile().find(c.centre), std::string::npos) << PageFile();
    WaitForLoad(loads);  // its read-back lands before the next case types
  }
}

TEST_F(PositionPickerTest, PageThatCannotBeWrittenKeepsTheFieldsInView) {
  g_strWorkDir = (tmp.path() / "missing").string() + "/";
  ShowCoordinates();
  notifier.Expect("Can't create GoogleMaps view.", "ERROR", MsgIcon::Error);
  ShowMap();
  EXPECT_TRUE(win->Ctl(geoid::kLatitude)->isVisible());
  EXPECT_FALSE(browser->isVisible());
}

TEST_F(PositionPickerTest, ManualGeotagChecksTheFieldsBeforeTheListAndTagsOnlyWhenWritten) {
  struct Case {
    const char *lat, *lon;
    const char* message;  // nullptr: tagged
    int reset;            // the field reset to 0.0000000, 0 none
  };
  const char* latErr = "Latitude value Error: 0.0 ~ 90.0 deg.";
  const char* lonErr = "Longitude value Error: 0.0 ~ 180.0 deg.";
  const Case cases[] = {
      {"90", "180", nullptr, 0},        {"90.0000001", "10", latErr, geoid::kLatitude},
      {"-1", "10", latErr, geoid::kLatitude}, {"nan", "10", latErr, geoid::kLatitude},
      {"10", "180.5", lonErr, geoid::kLongitude}, {"10", "-inf", lonErr, geoid::kLongitude},
      {"", "500", latErr, geoid::kLatitude},  {"500", "", lonErr, geoid::kLongitude},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lat) + " / " + c.lon);
    SetField(geoid::kLatitude, c.lat);
    SetField(geoid::kLongitude, c.lon);
    SetField(geoid::kAltitude, "12");
    int calls = 0;
    ManualGeotag written;
    if (c.message)
      notifier.Expect(c.message, "Error!", MsgIcon::Error);
    else
      notifier.Expect("Manual GEOTagging successfully.\n", "NOTE", MsgIcon::Information);
    win->Picker().ManualGeotagPhoto(2, true, "p.jpg", false, [&](const ManualGeotag& g) {
      ++calls;
      written = g;
      return true;
    });
    notifier.Verify();
    EXPECT_EQ(calls, c.message ? 0 : 1);
    EXPECT_EQ(Field(geoid::kLatitude), c.reset == geoid::kLatitude ? "0.0000000" : c.lat);
    EXPECT_EQ(Field(geoid::kLongitude), c.reset == geoid::kLongitude ? "0.0000000" : c.lon);
    EXPECT_EQ(Field(geoid::kAltitude), "12");
    if (!c.message) {
      EXPECT_EQ(written.latitudeText, "90.0000000 N");
      EXPECT_EQ(Label(), "p.jpg");
    }
  }
  SetField(geoid::kLatitude, "1");
  SetField(geoid::kLongitude, "2");
  auto never = [](const ManualGeotag&) {
    ADD_FAILURE() << "no photo to tag";
    return false;
  };
  win->Picker().ManualGeotagPhoto(0, false, "", false, never);  // empty list: nothing
  notifier.Expect("Please select one photo first!.\n", "NOTE", MsgIcon::Error);
  win->Picker().ManualGeotagPhoto(3, false, "", false, never);
  notifier.Verify();
  win->Ctl<QLabel>(geoid::kCurrentItem)->setText("before");
  notifier.Expect("Manual GEOTagging Failed!\n", "Error", MsgIcon::Error);
  std::string statusDuring;
  win->Picker().ManualGeotagPhoto(1, true, "q.jpg", false, [&](const ManualGeotag&) {
    statusDuring = win->Ctl<QLabel>(geoid::kStatusLine)->text().toStdString();
    return false;
  });
  EXPECT_EQ(statusDuring, "Photo GEOTagging, please wait!");
  EXPECT_EQ(win->Ctl<QLabel>(geoid::kStatusLine)->text(), "");
  EXPECT_EQ(Label(), "before");
}

// ---- URL items ----

class UrlItemsTest : public PositionPickerTest {
 protected:
  QTreeWidget* List() const { return win->Ctl<QTreeWidget>(geoid::kUrlList); }
  void Add(const char* link, int type) {
    win->Ctl<QComboBox>(geoid::kUrlType)->setCurrentIndex(type);
    SetField(geoid::kUrlLink, link);
    Click(*win, geoid::kAddUrl);
  }
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> cells;
    for (const UrlRow& row : win->Urls().Rows()) cells.push_back(row.Cell(column));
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
  const std::string invalid = "Invalid URL-JPEG Link.\n Can't find (*.jpg/*.jpeg/*.JPG/*.JPEG) in the URL";
  struct Case {
    const char* link;
    int type;
    bool added;
  };
  const Case cases[] = {
      {"http://example.org/a.png", 0, false},          {"http://example.org/a.png", 1, true},
      {"http://example.org/show?img=a.jpg", 0, true},  {"http://example.org/a.Jpg", 0, false},
      {"http://example.org/same.jpg", 0, true},        {"http://example.org/same.jpg", 0, true},
      {"javascript:alert(1)//a.jpg", 0, false},        {"javascript:alert(1)//a.jpg", 1, false},
      {"file:///home/me/a.jpg", 0, false},             {"https://example.org/b.JPEG", 0, true},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    if (!c.added) notifier.Expect(invalid, "Error", MsgIcon::Error);
    Add(c.link, c.type);
    notifier.Verify();
    if (c.added) expected.push_back(c.link);
    EXPECT_EQ(Column(UrlRow::kLink), expected);
    EXPECT_EQ(Field(geoid::kUrlLink), c.added ? "" : c.link);  // a refused link stays for mending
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
  SetField(geoid::kLatitude, "0");
  SetField(geoid::kLongitude, "151.25");
  win->Ctl<QComboBox>(geoid::kNorthSouth)->setCurrentIndex(1);
  win->Ctl<QComboBox>(geoid::kEastWest)->setCurrentIndex(1);
  SetField(geoid::kAltitude, "55");
  Key(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(Column(UrlRow::kLatitude), (std::vector<std::string>{"", "0.0000000 S", "", ""}));
  EXPECT_EQ(Column(UrlRow::kLongitude), (std::vector<std::string>{"", "151.2500000 W", "", ""}));
  EXPECT_EQ(Column(UrlRow::kGeoTag), (std::vector<std::string>{"N", "Y", "N", "N"}));
  EXPECT_EQ(Label(), "URL_Link1");
  EXPECT_EQ(Field(geoid::kAltitude), "55");

  // Field errors come first, and reset only their field.
  SetField(geoid::kLatitude, "inf");
  notifier.Expect("Latitude value Error: 0.0 ~ 90.0 deg.", "Error!", MsgIcon::Error);
  win->RunCommand(geoid::kCmdManualGeotagUrl);
  EXPECT_EQ(Field(geoid::kLatitude), "0.0000000");
  EXPECT_EQ(Field(geoid::kLongitude), "151.25");
  List()->clearSelection();
  notifier.Expect("Please select one URL item first!.\n", "NOTE", MsgIcon::Error);
  win->RunCommand(geoid::kCmdManualGeotagUrl);
  EXPECT_EQ(Column(UrlRow::kGeoTag), (std::vector<std::string>{"N", "Y", "N", "N"}));

  // The positioned row previews at its position.
  Select({1});
  const int loads = changes->Loads();
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(Label(), "URL_Link1");
  EXPECT_EQ(Field(geoid::kAltitude), "0.0");
  WaitForLoad(loads);
  EXPECT_EQ(PageCentre(), (QVariantList{0, -151.25}));
  EXPECT_EQ(Field(geoid::kLongitude), "151.25");
  EXPECT_EQ(Hemisphere(geoid::kEastWest), 1);
  Select({2});
  notifier.Expect("The URL never poistioning.", "ERROR", MsgIcon::Error);
  Key(Qt::Key_P, Qt::ControlModifier);
}

TEST_F(UrlItemsTest, DeleteDescribeAndThePopup) {
  Key(Qt::Key_Delete);  // empty list: nothing at all
  win->RunCommand(geoid::kCmdUrlDescription);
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
  win->RunCommand(geoid::kCmdUrlDescription);
  EXPECT_EQ(Column(UrlRow::kDescription)[1], "the <b>gate</b>");

  Select({1, 3});
  Key(Qt::Key_Delete);
  EXPECT_EQ(Column(UrlRow::kLink), (std::vector<std::string>{"http://e.org/0.jpg", "http://e.org/2.jpg"}));

  QMenu menu;
  UrlItemsPanel::FillUrlMenu(menu);
  std::vector<std::pair<int, std::string>> entries;
  for (QAction* a : menu.actions())
    entries.emplace_back(a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString());
  const std::vector<std::pair<int, std::string>> popURL = {
      {32831, "Cancel Selected URL Item "}, {32832, "Cancel All URL Items "}, {0, ""},
      {32833, "Pre-view/Check URL Position"}, {0, ""}, {32834, "Add/Change URL Description "}, {0, ""},
      {32852, "Manual Geotaging (URL)"}, {0, ""}, {32886, "Make Shapefile (All Geotagging URL)"}};
  EXPECT_EQ(entries, popURL);
  win->RunCommand(geoid::kCmdUrlShapefile);
  EXPECT_EQ(win->otherCommands, std::vector<int>{32886});
  win->RunCommand(geoid::kCmdCancelAllUrls);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
}

}  // namespace

namespace {

// The window with the picker page, the marker dragged and the fields filled; saved where
// KRV_PICKER_SHOT names (run under xvfb-run to look at it).
TEST_F(PositionPickerTest, PictureOfTheDraggedMarkerAndTheFilledFields) {
  const int loads = changes->Loads();
  const PreviewCells photo{"24.5000000 N", "121.2500000 E", "35 m", "IMG_0042.JPG"};
  win->Picker().PreviewCommand(true, 1, &photo);
  WaitForLoad(loads);
  Drag(24.6, 121.4);
  ASSERT_EQ(Field(geoid::kLatitude), "24.6");
  ASSERT_EQ(Field(geoid::kLongitude), "121.4");
  // Let the page paint its frame before the picture is taken.
  QElapsedTimer paint;
  paint.start();
  WaitUntil([&] { return paint.elapsed() > 700; });
  const QImage map = win->grab().toImage();
  ShowCoordinates();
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

}  // namespace
