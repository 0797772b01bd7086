// The mark editor on the demo device (four marks, 32 icons) with the map page under the recording
// stand-in of the map script: icon list and preview, the Add checks, Save with its limit and a
// re-read that equals the list, the page data file, drags reported by the page (also forged and
// malformed ones), Delete, double click, Reload and the languages; then the commands once more as a
// user gives them: clicks on rows and buttons, typed values, the Delete key.
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "demo/DemoDevice.h"
#include "devicecontent/MarkEditing.h"
#include "devicecontent/MarkFile.h"
#include "devicecontent/ui/MarkDlg.h"
#include "geotag/ui/PickerFixture.h"
#include "platform/WriteSteps.h"
#include "support/UnusableFiles.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;
using pickertest::ChangeCounter;
using pickertest::PageValue;
using pickertest::WaitUntil;

std::vector<std::string> Texts(const QTreeWidgetItem* item) {
  std::vector<std::string> t;
  for (int c = 0; c < item->columnCount(); ++c) t.push_back(item->text(c).toStdString());
  return t;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// Counts the page files' writes (each takes its name once) while it lives.
class ShowMarksOnMapCalls {
 public:
  explicit ShowMarksOnMapCalls(const fs::path& out)
      : m_data((out / kMarkDataName).string()), m_page((out / kMarkPageName).string()) {
    SetWriteStepHookForTest([this](const WriteStepNote& note) {
      if (note.step != WriteStep::Renaming) return;
      if (note.target == m_data) ++m_dataWrites;
      if (note.target == m_page) ++m_pageWrites;
    });
  }
  ~ShowMarksOnMapCalls() { SetWriteStepHookForTest(nullptr); }
  void Reset() { m_dataWrites = m_pageWrites = 0; }
  int Data() const { return m_dataWrites; }
  int Page() const { return m_pageWrites; }

 private:
  std::string m_data, m_page;
  int m_dataWrites = 0, m_pageWrites = 0;
};

class MarkDlgTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    fs::create_directories(Out());
    g_strOutputDir = g_strWorkDir = g_strListDir = Out().string() + "/";
    ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
    pickertest::UseStandInMapScript();
  }
  void TearDown() override {
    changes.reset();
    delete g_pMarkDlg;
    UiTest::TearDown();
  }
  fs::path Out() const { return Documents() / "KRV505"; }
  fs::path MarkBin() const { return DeviceDir() / "SYS" / "MARK.BIN"; }
  DLGMARK& Open() {
    changes.reset();
    delete g_pMarkDlg;
    g_pMarkDlg = new DLGMARK(nullptr);
    changes = std::make_unique<ChangeCounter>(*Browser());
    g_pMarkDlg->Create(IDD_MARK, nullptr);
    g_pMarkDlg->show();
    g_bMarkDlgOpen = true;
    return *g_pMarkDlg;
  }
  DLGMARK& Dlg() { return *g_pMarkDlg; }
  BrowserView* Browser() { return g_pMarkDlg->Ctl<BrowserView>(IDC_MARK_BROWSER); }
  QTreeWidget* List() { return Ctl<QTreeWidget>(Dlg(), IDC_MARK_LIST); }
  QTreeWidget* Icons() { return Ctl<QTreeWidget>(Dlg(), IDC_MARK_ICON_LIST); }
  std::string Edit(int id) { return Ctl<QLineEdit>(Dlg(), id)->text().toStdString(); }
  void SetEdit(int id, const std::string& text) { Ctl<QLineEdit>(Dlg(), id)->setText(QString::fromStdString(text)); }
  std::string IconNumber() { return Ctl<QLabel>(Dlg(), IDC_MARK_ICON_NUMBER)->text().toStdString(); }
  std::string PageData() { return ReadFile(Out() / kMarkDataName); }
  // Waits until the page written last has loaded with its marks.
  void WaitForPage() {
    ASSERT_TRUE(WaitUntil([&] { return Dlg().PageLoaded(); }));
    ASSERT_TRUE(WaitUntil(
        [&] { return PageValue(*Browser(), "Pntnum == PntVec.length && MarkVec.length == Pntnum").toBool(); }));
  }
  // Moves marker k as a drag does, through the stand-in: its new position, then the page's handler.
  void Drag(int k, double lat, double lng) {
    const int seen = changes->Count();
    PageValue(*Browser(), QString("google.maps.event.trigger(MarkVec[%1], 'dragstart');"
                                  "MarkVec[%1].setPosition(new google.maps.LatLng(%2, %3));"
                                  "google.maps.event.trigger(MarkVec[%1], 'dragend'); 1")
                              .arg(k)
                              .arg(lat)
                              .arg(lng));
    ASSERT_TRUE(changes->SettleAfter(seen));
  }
  // A report written into the page as a foreign script could.
  void Forge(const std::string& report) {
    const int seen = changes->Count();
    PageValue(*Browser(), QString("document.getElementById('Active').textContent = %1; 1")
                              .arg(QString::fromStdString("\"" + report + "\"")));
    ASSERT_TRUE(changes->SettleAfter(seen));
  }
  std::unique_ptr<ChangeCounter> changes;
};

TEST_F(MarkDlgTest, DemoDeviceMarksIconsAndTheMissingIcon) {
  std::vector<MarkRecord> records;
  ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
  ASSERT_EQ(records.size(), 4u);
  Open();
  EXPECT_EQ(Dlg().windowTitle().toStdString(), kMarkCaption);
  ASSERT_EQ(List()->topLevelItemCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const MarkRow r = MarkRowFromRecord(records[i]);
    EXPECT_EQ(Texts(List()->topLevelItem(i)),
              (std::vector<std::string>{r.icon, r.latitude, r.longitude, r.altitude, r.name}));
    EXPECT_FALSE(List()->topLevelItem(i)->icon(0).isNull());
  }
  EXPECT_EQ(List()->topLevelItem(3)->text(4).toStdString(), "Summit \xE2\x96\xB2");
  EXPECT_EQ(Icons()->topLevelItemCount(), 32);
  EXPECT_EQ(Edit(IDC_MARK_LATITUDE), "0.0");
  EXPECT_EQ(Edit(IDC_MARK_NAME), "NULL");
  EXPECT_EQ(IconNumber(), "0");
  EXPECT_FALSE(Ctl<QLabel>(Dlg(), IDC_MARK_PREVIEW)->pixmap().isNull());
  EXPECT_EQ(Count(PageData(), "<pnt "), 4u);
  WaitForPage();
  EXPECT_EQ(PageValue(*Browser(), "window.__maps.markers.size").toInt(), 4);

  // Icon 7 missing: 31 rows, and the row that shows 8 chooses icon 8.
  fs::remove(DeviceDir() / "SYS" / "ICON" / "7.bmp");
  Open();
  ASSERT_EQ(Icons()->topLevelItemCount(), 31);
  QTreeWidgetItem* eight = Icons()->topLevelItem(7);
  ASSERT_EQ(eight->text(0), "8");
  eight->setSelected(true);
  emit Icons()->itemClicked(eight, 0);
  EXPECT_EQ(IconNumber(), "8");
  EXPECT_TRUE(List()->topLevelItem(2)->icon(0).isNull());  // "Tea house" uses icon 7
}

TEST_F(MarkDlgTest, AddChecksEachFieldAndResetsOnlyTheOffendingOne) {
  g_strCodePage = "CP950";  // a CJK character takes two bytes
  Open();
  const std::string tenCjk =
      "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D"
      "\xE5\x8D\x81";
  struct Case {
    const char *lat, *lon, *alt;
    std::string name;
    const char* message;    // null: accepted
    int resetField;         // the edit the refusal resets
    const char* resetText;  // ... to this text
    const char* rowAlt;     // accepted: the row's altitude
    const char* editAlt;    // accepted: the altitude edit afterwards
  };
  const Case cases[] = {
      {"90", "-180", "12", "Corner", nullptr, 0, "", "12", "12"},
      {"90.5", "0", "0", "North", kMarkLatitudeRangeText, IDC_MARK_LATITUDE, "0.0", "", ""},
      {"nan", "0", "0", "NaN", kMarkLatitudeRangeText, IDC_MARK_LATITUDE, "0.0", "", ""},
      {"", "0", "0", "Empty", kMarkLatitudeRangeText, IDC_MARK_LATITUDE, "0.0", "", ""},
      {"0", "180.5", "0", "East", kMarkLongitudeRangeText, IDC_MARK_LONGITUDE, "0.0", "", ""},
      {"0", "nan", "0", "NaN", kMarkLongitudeRangeText, IDC_MARK_LONGITUDE, "0.0", "", ""},
      // A text that is no number is refused, not read as the number it starts with.
      {"47abc", "0", "0", "Text", kMarkLatitudeRangeText, IDC_MARK_LATITUDE, "0.0", "", ""},
      {"0", "abc", "0", "Text", kMarkLongitudeRangeText, IDC_MARK_LONGITUDE, "0.0", "", ""},
      {"25", "121", "12m", "Text", kMarkAltitudeNumberText, IDC_MARK_ALTITUDE, "0", "", ""},
      {"25", "121", "40000", "High", nullptr, 0, "", "32767", "32767"},
      {"25", "121", "-40000", "Low", nullptr, 0, "", "-32768", "-32768"},
      {"25", "121", "", "No altitude", nullptr, 0, "", "0", ""},
      {"25", "121", "1", "ABCDEFGHIJKLMNOPQR", nullptr, 0, "", "1", "1"},
      {"25", "121", "1", tenCjk, kMarkNameTooLongText, IDC_MARK_NAME, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.lat + " " + c.lon);
    SetEdit(IDC_MARK_LATITUDE, c.lat);
    SetEdit(IDC_MARK_LONGITUDE, c.lon);
    SetEdit(IDC_MARK_ALTITUDE, c.alt);
    SetEdit(IDC_MARK_NAME, c.name);
    const int before = List()->topLevelItemCount();
    if (c.message) notifier.Expect(c.message, "ERROR", MsgIcon::Error);
    Click(Dlg(), IDC_MARK_ADD);
    notifier.Verify();
    if (c.message) {
      EXPECT_EQ(List()->topLevelItemCount(), before);
      EXPECT_EQ(Edit(c.resetField), c.resetText);
      continue;
    }
    ASSERT_EQ(List()->topLevelItemCount(), before + 1);
    EXPECT_EQ(Texts(List()->topLevelItem(before)),
              (std::vector<std::string>{IconNumber(), c.lat, c.lon, c.rowAlt, c.name}));
    EXPECT_EQ(Edit(IDC_MARK_ALTITUDE), c.editAlt);
  }
  // The page follows the added mark, centred on it.
  EXPECT_NE(ReadFile(Out() / kMarkPageName).find("var MapCentre = [25.000000, 121.000000];"), std::string::npos);
}

// MARK.BIN turned into another user's link, a FIFO or a folder while the window is open: Save and
// Reload say that it cannot be used, naming it, and change nothing, also not the file a link
// names.
TEST_F(MarkDlgTest, SaveAndReloadSayAMarkFileThatCannotBeUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  const std::string marks = ReadFile(MarkBin());
  const fs::path chosen = tmp.path() / "chosen" / "MARK.BIN";
  for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
    for (const int button : {IDC_MARK_SAVE, IDC_MARK_RELOAD}) {
      SCOPED_TRACE(testing::Message() << krvtest::UnusableName(u) << (button == IDC_MARK_SAVE ? ", Save" : ", Reload"));
      fs::remove_all(MarkBin());
      WriteFile(MarkBin(), marks);
      Open();
      const int rows = List()->topLevelItemCount();
      fs::remove_all(chosen.parent_path());
      fs::create_directories(chosen.parent_path());
      WriteFile(chosen, marks);
      ASSERT_TRUE(krvtest::PlantUnusable(MarkBin(), u, chosen));
      notifier.Expect(krvtest::UnusableMessage(MarkBin(), u), kMarkErrorCaption, MsgIcon::Error);
      Click(Dlg(), button);
      notifier.Verify();
      if (button == IDC_MARK_SAVE) {
        EXPECT_EQ(List()->topLevelItemCount(), rows);  // a failed read leaves the list empty, as before
      }
      EXPECT_EQ(ReadFile(chosen), marks);
      EXPECT_EQ(krvtest::ListFiles(chosen.parent_path()), std::vector<std::string>{"MARK.BIN"});
      EXPECT_EQ(krvtest::ListFiles(MarkBin().parent_path(), "."), std::vector<std::string>{});
    }
  }
  fs::remove_all(MarkBin());
  WriteFile(MarkBin(), marks);
}

TEST_F(MarkDlgTest, SaveRefusesMoreThan32AndARereadEqualsTheList) {
  const std::string before = ReadFile(MarkBin());
  Open();
  SetEdit(IDC_MARK_NAME, "A&B");
  SetEdit(IDC_MARK_LATITUDE, "25.0339639");
  SetEdit(IDC_MARK_LONGITUDE, "121.5644722");
  SetEdit(IDC_MARK_ALTITUDE, "10");
  Click(Dlg(), IDC_MARK_ADD);

  // The page data: well-formed, the name escaped.
  const std::string data = PageData();
  EXPECT_NE(data.find("name=\"A&amp;B\""), std::string::npos) << data;
  EXPECT_NE(data.find("icon=\"" + (DeviceDir() / "SYS" / "ICON" / "0.bmp").string() + "\""), std::string::npos);
  if (krvtest::HaveTool("xmllint")) {
    const auto lint = krvtest::RunTool({"xmllint", "--noout", (Out() / kMarkDataName).string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
  }

  notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
  Click(Dlg(), IDC_MARK_SAVE);
  std::vector<MarkRecord> reread;
  ASSERT_EQ(ReadMarkFile(reread), MarkReadResult::Ok);
  const std::vector<MarkRow> rows = Dlg().ListRows();
  ASSERT_EQ(reread.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(reread[i].Serialize(), MarkRecordFromRow(rows[i], static_cast<int16_t>(i)).Serialize()) << i;
  // Reload: single precision, six decimals.
  Click(Dlg(), IDC_MARK_RELOAD);
  EXPECT_EQ(List()->topLevelItem(4)->text(1), "25.033964");
  EXPECT_EQ(List()->topLevelItem(4)->text(4), "A&B");

  // 33 marks: Add takes them, Save refuses and leaves the file.
  const std::string saved = ReadFile(MarkBin());
  while (List()->topLevelItemCount() < 33) Click(Dlg(), IDC_MARK_ADD);
  notifier.Expect("Over Max. View Mark Number: 32.", "ERROR!!", MsgIcon::Error);
  Click(Dlg(), IDC_MARK_SAVE);
  EXPECT_EQ(ReadFile(MarkBin()), saved);
  EXPECT_NE(saved, before);
  // Reload discards the unsaved marks.
  Click(Dlg(), IDC_MARK_RELOAD);
  EXPECT_EQ(List()->topLevelItemCount(), 5);
}

TEST_F(MarkDlgTest, DragReportsFromThePageMoveTheRowAndFillTheEdits) {
  // Mark 2 uses icon 5 for this test.
  std::vector<MarkRecord> records;
  ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
  records[2].iconNumber = 5;
  ASSERT_EQ(WriteMarkFile(records), MarkWriteResult::Ok);
  Open();
  WaitForPage();
  const std::vector<std::string> row3 = Texts(List()->topLevelItem(3));

  Drag(2, 25.04, 121.56);
  // The page reports the icon's file name, not the path it was given.
  EXPECT_EQ(PageValue(*Browser(), "document.getElementById('Active').textContent").toString().toStdString(),
            "[[[[[Index=2,5.bmp,25.04,121.56,Tea house,Drag]]]]]");
  // Shown with the six decimals of the rows read from the device.
  EXPECT_EQ(List()->topLevelItem(2)->text(1), "25.040000");
  EXPECT_EQ(List()->topLevelItem(2)->text(2), "121.560000");
  EXPECT_EQ(List()->topLevelItem(2)->text(3), "410");  // altitude and the other columns stay
  EXPECT_EQ(Edit(IDC_MARK_LATITUDE), "25.040000");
  EXPECT_EQ(Edit(IDC_MARK_LONGITUDE), "121.560000");
  EXPECT_EQ(Edit(IDC_MARK_NAME), "Tea house");
  EXPECT_EQ(IconNumber(), "5");
  EXPECT_EQ(Edit(IDC_MARK_ALTITUDE), "0");

  // A marker's position as a page reports it, unrounded.
  Forge("[[[[[Index=2,5.bmp,-9.878799000000006,121.56,Home,Drag]]]]]");
  EXPECT_EQ(List()->topLevelItem(2)->text(1), "-9.878799");
  EXPECT_EQ(Edit(IDC_MARK_LATITUDE), "-9.878799");

  Forge("[[[[[Index=2,5.bmp,25.05,121.57,Home, north gate,Drag]]]]]");
  EXPECT_EQ(List()->topLevelItem(2)->text(1), "25.050000");
  EXPECT_EQ(Edit(IDC_MARK_NAME), "Home, north gate");

  // A row that does not exist: only the edits change.
  Forge("[[[[[Index=9,3.bmp,10.5,20.5,Nowhere,Drag]]]]]");
  EXPECT_EQ(Edit(IDC_MARK_LATITUDE), "10.500000");
  EXPECT_EQ(IconNumber(), "3");
  EXPECT_EQ(Texts(List()->topLevelItem(3)), row3);

  // Malformed or out of range: nothing changes at all.
  for (const char* bad : {"[[[[[Index=3,5.bmp,nan,1,Bad,Drag]]]]]", "[[[[[Index=3,5.bmp,91,1,Bad,Drag]]]]]",
                          "[[[[[Index=3,5.bmp,1,-181,Bad,Drag]]]]]", "[[[[[Index=3,32.bmp,1,1,Bad,Drag]]]]]",
                          "[[[[[Index=3,evil.js,1,1,Bad,Drag]]]]]", "[[[[[Index=-3,5.bmp,1,1,Bad,Drag]]]]]",
                          "[[[[[Index=3x,5.bmp,1,1,Bad,Drag]]]]]"}) {
    SCOPED_TRACE(bad);
    Forge(bad);
    EXPECT_EQ(Edit(IDC_MARK_LATITUDE), "10.500000");
    EXPECT_EQ(Edit(IDC_MARK_NAME), "Nowhere");
    EXPECT_EQ(Texts(List()->topLevelItem(3)), row3);
  }

  // Saved, the dragged position is what the device gets.
  notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
  Click(Dlg(), IDC_MARK_SAVE);
  ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
  EXPECT_EQ(records[2].latitude, 25.05f);
  EXPECT_EQ(records[2].longitude, 121.57f);
}

TEST_F(MarkDlgTest, DragsMoveTheRowWhenTheStartFolderHoldsAComma) {
  const fs::path start = tmp.path() / "with, comma";
  ASSERT_EQ(WriteDemoDevice(start.string(), DemoDeviceOptions{}), "");
  g_szStartDir = start.string();
  Open();
  WaitForPage();
  Drag(1, -12.5, 130.25);
  EXPECT_EQ(List()->topLevelItem(1)->text(1), "-12.500000");
  EXPECT_EQ(List()->topLevelItem(1)->text(2), "130.250000");
  EXPECT_EQ(Edit(IDC_MARK_NAME), List()->topLevelItem(1)->text(4).toStdString());
  EXPECT_EQ(IconNumber(), List()->topLevelItem(1)->text(0).toStdString());
}

TEST_F(MarkDlgTest, DeleteKeyDoubleClickAndArrowKeys) {
  Open();
  List()->topLevelItem(1)->setSelected(true);
  List()->topLevelItem(3)->setSelected(true);
  PressKey(List(), Qt::Key_Delete);
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(List()->topLevelItem(0)->text(4), "Harbour");
  EXPECT_EQ(List()->topLevelItem(1)->text(4), "Tea house");
  EXPECT_EQ(Count(PageData(), "<pnt "), 2u);
  WaitForPage();
  EXPECT_EQ(PageValue(*Browser(), "window.__maps.markers.size").toInt(), 2);

  List()->clearSelection();
  List()->topLevelItem(1)->setSelected(true);
  emit List()->itemDoubleClicked(List()->topLevelItem(1), 0);
  EXPECT_EQ(Edit(IDC_MARK_NAME), "Tea house");
  EXPECT_EQ(Edit(IDC_MARK_ALTITUDE), "410");
  EXPECT_EQ(IconNumber(), "7");
  EXPECT_EQ(List()->topLevelItemCount(), 2);
  const std::string page = ReadFile(Out() / kMarkPageName);
  EXPECT_NE(page.find("var MapZoom = 14;"), std::string::npos);
  EXPECT_EQ(page.find("var MapCentre = [0.000000, 0.000000];"), std::string::npos);

  PressKey(List(), Qt::Key_Up);
  EXPECT_NE(ReadFile(Out() / kMarkPageName).find("var MapCentre = [0.000000, 0.000000];"), std::string::npos);
  EXPECT_EQ(List()->topLevelItemCount(), 2);
}

TEST_F(MarkDlgTest, EnterReturnAndEscapeInTheMarkListRedrawTheMap) {
  Open();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    List()->clearSelection();
    List()->topLevelItem(1)->setSelected(true);
    emit List()->itemDoubleClicked(List()->topLevelItem(1), 0);  // the page follows row 1
    ASSERT_NE(ReadFile(Out() / kMarkPageName).find("var MapZoom = 14;"), std::string::npos);
    QTest::keyClick(List(), key);
    const std::string page = ReadFile(Out() / kMarkPageName);
    EXPECT_NE(page.find("var MapZoom = 1;"), std::string::npos);
    EXPECT_NE(page.find("var MapCentre = [0.000000, 0.000000];"), std::string::npos);
    EXPECT_EQ(Count(PageData(), "<pnt "), 4u);
    EXPECT_TRUE(Dlg().isVisible());  // and the key does not close the window
  }
}

// Each key in the mark list writes the page files once and loads the page once: every window
// filters its own widgets' events, once each.
TEST_F(MarkDlgTest, EachKeyInTheMarkListRedrawsTheMapOnce) {
  Open();
  ShowMarksOnMapCalls calls(Out());
  Dlg().activateWindow();
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_A, Qt::Key_Return, Qt::Key_Escape, Qt::Key_F4,
                      Qt::Key_Delete}) {
    SCOPED_TRACE(key);
    List()->setFocus();
    if (key == Qt::Key_Delete) ClickRow(List(), 0);
    const int before = List()->topLevelItemCount();
    calls.Reset();
    TypeKey(List(), key);
    EXPECT_EQ(calls.Data(), 1) << "MyMark.xml written";
    EXPECT_EQ(calls.Page(), 1) << "MyMark.html written";
    EXPECT_EQ(List()->topLevelItemCount(), before - (key == Qt::Key_Delete ? 1 : 0));
  }
}

TEST_F(MarkDlgTest, MissingMarkFileGivesAnEmptyUsableEditor) {
  fs::remove(MarkBin());
  notifier.Expect("Unable open View Mark file.", "ERROR!!", MsgIcon::Error);
  Open();
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  SetEdit(IDC_MARK_NAME, "First");
  Click(Dlg(), IDC_MARK_ADD);
  notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
  Click(Dlg(), IDC_MARK_SAVE);
  std::vector<MarkRecord> records;
  ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(MarkRowFromRecord(records[0]).name, "First");
}

TEST_F(MarkDlgTest, LanguagesLabelTheWindowAndItsColumns) {
  struct Case {
    int language;
    const char *group, *save, *column;
  };
  const Case cases[] = {
      {0, "[ Mark editor]", "Save Marks to Device", "Mark Icon"},
      {1, "[ 景點編輯 ]", "儲存景點到裝置內", "景點圖示"},
      {2, "[ 景点编辑 ]", "储存景点到装置内", "景点图示"},
      {3, " [Markierungs-Editor] ", "Markierungen auf Gerät speichern", "Markierungszeichen"},
      {4, "[ マークの編集]", "マークアップロード ", "マークのアイコン"},
  };
  for (const Case& c : cases) {
    g_nLanguage = c.language;
    Open();
    EXPECT_EQ(Ctl<QGroupBox>(Dlg(), IDC_MARK_GROUP)->title().toStdString(), c.group) << c.language;
    EXPECT_EQ(Ctl<QPushButton>(Dlg(), IDC_MARK_SAVE)->text().toStdString(), c.save);
    EXPECT_EQ(List()->headerItem()->text(0).toStdString(), c.column);
    EXPECT_EQ(Icons()->headerItem()->text(0).toStdString(), c.column);
  }
}

// ---- as a user: clicks on rows and buttons, typed values, keys ----

class MarkDlgByUser : public MarkDlgTest {
 protected:
  std::vector<std::string> ListNames() {
    std::vector<std::string> names;
    for (int i = 0; i < List()->topLevelItemCount(); ++i)
      names.push_back(List()->topLevelItem(i)->text(4).toStdString());
    return names;
  }
  // The names MARK.BIN holds, in order.
  std::vector<std::string> DeviceNames() {
    std::vector<MarkRecord> records;
    EXPECT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
    std::vector<std::string> names;
    for (const MarkRecord& r : records) names.push_back(MarkRowFromRecord(r).name);
    return names;
  }
  // The names the page data file on disk holds, in order.
  std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    const std::string data = PageData();
    for (size_t at = data.find("<pnt name=\""); at != std::string::npos; at = data.find("<pnt name=\"", at + 1)) {
      const size_t from = at + 11;
      names.push_back(data.substr(from, data.find('"', from) - from));
    }
    return names;
  }
  void Type(int id, const QString& text) {
    auto* edit = Ctl<QLineEdit>(Dlg(), id);
    edit->setFocus();
    edit->selectAll();
    TypeText(edit, text);
  }
  void Press(int id) { ClickButton(Ctl<QPushButton>(Dlg(), id)); }
};

TEST_F(MarkDlgByUser, EveryCommandActsOnTheRowsTheUserClicked) {
  using Names = std::vector<std::string>;
  const std::string deviceBefore = ReadFile(MarkBin());
  const Names demo = {"Harbour", "Lighthouse", "Tea house", "Summit \xE2\x96\xB2"};
  struct Case {
    const char* what;
    std::function<void()> act;
    Names list, page, device;  // the list, MyMark.xml and MARK.BIN afterwards
    std::function<void()> check;
  };
  const Case cases[] = {
      {"Control-click two rows, Delete, Save",
       [&] {
         ClickRows(List(), {1, 3});
         TypeKey(List(), Qt::Key_Delete);
         notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
         Press(IDC_MARK_SAVE);
       },
       {"Harbour", "Tea house"},
       {"Harbour", "Tea house"},
       {"Harbour", "Tea house"},
       nullptr},
      {"Shift-click a range, Delete, then Reload brings the device's marks back",
       [&] {
         ClickRow(List(), 1);
         ClickRow(List(), 3, Qt::ShiftModifier);
         TypeKey(List(), Qt::Key_Delete);
         EXPECT_EQ(ListNames(), Names{"Harbour"});
         EXPECT_EQ(PageNames(), Names{"Harbour"});
         Press(IDC_MARK_RELOAD);
       },
       demo, demo, demo, nullptr},
      {"a click on the one row, Delete",
       [&] {
         ClickRow(List(), 0);
         TypeKey(List(), Qt::Key_Delete);
       },
       {"Lighthouse", "Tea house", "Summit \xE2\x96\xB2"},
       {"Lighthouse", "Tea house", "Summit \xE2\x96\xB2"},
       demo,
       nullptr},
      {"an icon clicked, the values typed, Add, Save",
       [&] {
         ClickRow(Icons(), 5);
         Type(IDC_MARK_LATITUDE, "25.5");
         Type(IDC_MARK_LONGITUDE, "121.25");
         Type(IDC_MARK_ALTITUDE, "77");
         Type(IDC_MARK_NAME, "Gate");
         Press(IDC_MARK_ADD);
         notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
         Press(IDC_MARK_SAVE);
       },
       {"Harbour", "Lighthouse", "Tea house", "Summit \xE2\x96\xB2", "Gate"},
       {"Harbour", "Lighthouse", "Tea house", "Summit \xE2\x96\xB2", "Gate"},
       {"Harbour", "Lighthouse", "Tea house", "Summit \xE2\x96\xB2", "Gate"},
       [&] {
         EXPECT_EQ(Texts(List()->topLevelItem(4)), (Names{"5", "25.5", "121.25", "77", "Gate"}));
         std::vector<MarkRecord> records;
         ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
         EXPECT_EQ(records[4].iconNumber, 5);
         EXPECT_EQ(records[4].latitude, 25.5f);
       }},
      {"a double click copies the row into the edits and leaves the list", [&] { DoubleClickRow(List(), 2); }, demo,
       demo, demo,
       [&] {
         EXPECT_EQ(Edit(IDC_MARK_NAME), "Tea house");
         EXPECT_EQ(Edit(IDC_MARK_ALTITUDE), "410");
         EXPECT_EQ(IconNumber(), "7");
         EXPECT_NE(ReadFile(Out() / kMarkPageName).find("var MapZoom = 14;"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(MarkBin(), deviceBefore);
    Open();
    Dlg().activateWindow();
    ASSERT_EQ(ListNames(), demo);
    c.act();
    EXPECT_EQ(ListNames(), c.list);
    EXPECT_EQ(PageNames(), c.page);
    EXPECT_EQ(DeviceNames(), c.device);
    if (c.check) c.check();
    notifier.Verify();
  }
}

// The list shows a typed name as MARK.BIN will hold it, so saving and reloading change nothing:
// the device's own letters, its kana and a double-byte character of the code page.
TEST_F(MarkDlgByUser, ATypedNameReadsBackAsTheListShowedIt) {
  g_strCodePage = "CP1252";
  const std::string deviceBefore = ReadFile(MarkBin());
  for (const QString& typed : {QString("Gr\u00FC\u00DFe \u00D6l"), QString("Cr\u00E8me \u25B2"),
                               QString("\u3055\u304F\u3089 Gate"), QString("Gate")}) {
    SCOPED_TRACE(typed.toStdString());
    WriteFile(MarkBin(), deviceBefore);
    Open();
    Dlg().activateWindow();
    Type(IDC_MARK_NAME, typed);
    Press(IDC_MARK_ADD);
    ASSERT_EQ(List()->topLevelItemCount(), 5);
    const std::string shown = List()->topLevelItem(4)->text(4).toStdString();
    notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
    Press(IDC_MARK_SAVE);
    Press(IDC_MARK_RELOAD);
    ASSERT_EQ(List()->topLevelItemCount(), 5);
    EXPECT_EQ(List()->topLevelItem(4)->text(4).toStdString(), shown);
    // The device gets the name's code as typed.
    std::vector<MarkRecord> records;
    ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
    EXPECT_EQ(records[4].name, EncodeMarkName(typed.toStdString()));
    notifier.Verify();
    // Saved once more from the reloaded list, the device's bytes stay.
    notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
    Press(IDC_MARK_SAVE);
    ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
    EXPECT_EQ(records[4].name, EncodeMarkName(typed.toStdString()));
    notifier.Verify();
  }
}

// A name the device cannot hold is refused by what it cannot hold, not added as a shorter one:
// the device's code reads a byte such as 0xE9 (e acute) as the first of a pair, which takes the
// character after it; a kana takes two of its 18 bytes, whatever the code page makes of it.
TEST_F(MarkDlgByUser, ANameWithCharactersTheDeviceLacksIsRefusedByThem) {
  const std::string deviceBefore = ReadFile(MarkBin());
  const QString tenKana = QString::fromUtf8("\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053");
  const struct {
    const char* codePage;
    QString typed;
    const char* missing;  // null: added and saved as typed; "": too long
  } cases[] = {
      {"CP1252", QString::fromUtf8("\u6F22\u5B57 Gate"), "\u6F22\u5B57"},
      {"CP1252", QString::fromUtf8("Preis 5\u20AC"), "\u20AC"},  // a one-byte character of the code page
      {"CP932", QString::fromUtf8("\u65E5\u672C Gate"), nullptr},
      {"CP1252", QString::fromUtf8("Caf\u00E9 Paris"), "\u00E9"},
      {"CP1252", QString::fromUtf8("Se\u00F1or"), "\u00F1"},
      {"CP1252", QString::fromUtf8("10\u00B0N"), "\u00B0"},
      {"CP1252", QString::fromUtf8("\u00C5land"), "\u00C5"},
      {"CP1252", QString::fromUtf8("Cr\u00E8me br\u00FBl\u00E9e"), "\u00FB\u00E9"},
      {"CP932", QString::fromUtf8("caf\u00E9"), "\u00E9"},
      {"CP950", QString::fromUtf8("caf\u00E9"), "\u00E9"},
      {"CP1252", tenKana, ""},
      {"CP950", tenKana, ""},
      {"CP950", tenKana.left(9), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    g_strCodePage = c.codePage;
    WriteFile(MarkBin(), deviceBefore);
    Open();
    Dlg().activateWindow();
    Type(IDC_MARK_NAME, c.typed);
    const std::string pageBefore = PageData();
    if (c.missing && *c.missing) {
      notifier.Expect(std::string("The device cannot store these characters of the Mark Name: ") + c.missing, "ERROR",
                      MsgIcon::Error);
    } else if (c.missing) {
      notifier.Expect(kMarkNameTooLongText, "ERROR", MsgIcon::Error);
    }
    Press(IDC_MARK_ADD);
    notifier.Verify();
    if (c.missing) {
      EXPECT_EQ(List()->topLevelItemCount(), 4);
      EXPECT_EQ(Edit(IDC_MARK_NAME), "");
      EXPECT_EQ(PageData(), pageBefore);
      notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
      Press(IDC_MARK_SAVE);
      notifier.Verify();
      EXPECT_EQ(ReadFile(MarkBin()), deviceBefore);  // the device's four marks, nothing more
      continue;
    }
    ASSERT_EQ(List()->topLevelItemCount(), 5);
    notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
    Press(IDC_MARK_SAVE);
    notifier.Verify();
    EXPECT_EQ(DeviceNames().back(), c.typed.toStdString());
  }
}

TEST_F(MarkDlgByUser, ADecimalCommaIsADecimalPointOnTheListThePageAndTheDevice) {
  Open();
  Dlg().activateWindow();
  Type(IDC_MARK_LATITUDE, "47,5");
  Type(IDC_MARK_LONGITUDE, "11,25");
  Type(IDC_MARK_ALTITUDE, "520");
  Type(IDC_MARK_NAME, "Alm");
  Press(IDC_MARK_ADD);
  ASSERT_EQ(List()->topLevelItemCount(), 5);
  EXPECT_EQ(Texts(List()->topLevelItem(4)), (std::vector<std::string>{IconNumber(), "47.5", "11.25", "520", "Alm"}));
  EXPECT_NE(PageData().find("lat=\"47.5\" lng=\"11.25\""), std::string::npos);
  notifier.Expect("Save View Mark OK.", "OK!", MsgIcon::None);
  Press(IDC_MARK_SAVE);
  std::vector<MarkRecord> records;
  ASSERT_EQ(ReadMarkFile(records), MarkReadResult::Ok);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_FLOAT_EQ(records[4].latitude, 47.5f);
  EXPECT_FLOAT_EQ(records[4].longitude, 11.25f);
  Press(IDC_MARK_RELOAD);
  EXPECT_EQ(List()->topLevelItem(4)->text(1), "47.500000");
  EXPECT_EQ(List()->topLevelItem(4)->text(2), "11.250000");
}

}  // namespace
