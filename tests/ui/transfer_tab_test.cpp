// The LOG Data Transfer tab driven through the main window: the output list by format, its copy,
// delete, open and mail commands with their dialogs and messages, the zone and unit settings, the
// Transfer button with its checks, busy window and failures, and the start-up conversion; and the
// output list's commands once more as a user gives them (clicks on rows, the popups, keys), and
// a map page re-made with fewer tracks, whose Copy to...(html) copies only what the new page names.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <regex>
#include <set>

#include "app/ConversionRun.h"
#include "app/KrvToolDlg.h"
#include "app/SettingsTabIds.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Format.h"
#include "common/Settings.h"
#include "demo/DemoTracks.h"
#include "device/LogParams.h"
#include "device/ParamFiles.h"
#include "device/SysParams.h"
#include "device/Ubx.h"
#include "platform/Mailer.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

constexpr const char* kPage = "GM_20130325102030.html";
constexpr const char* kPage2 = "GM_20130402170000.html";
constexpr const char* kMailNote = "Mail Client must be running first.";
constexpr const char* kZoneRangeMessage = "Reference Zone value Error: +14 ~ -14, in half hours (-5.75 too) !";

class RecordingMailer : public Mailer {
 public:
  bool Send(const MailRequest& request) override {
    sent.push_back(request);
    return result;
  }
  std::vector<MailRequest> sent;
  bool result = true;
};

// Passes every box on to the test's notifier, first letting the test look at the window.
class ObservingNotifier : public Notifier {
 public:
  ObservingNotifier(Notifier& inner, std::function<void()> look) : m_inner(inner), m_look(std::move(look)) {}
  MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override {
    m_look();
    return m_inner.Show(owner, text, caption, icon, buttons);
  }

 private:
  Notifier& m_inner;
  std::function<void()> m_look;
};

const std::string kStamp = "20130325102030";  // the first point's local time (+8)

// `tracks` tracks of three rows from the same first point; with `push`, each track's second row
// is a push point.
std::string RemakeLog(int tracks, bool push) {
  std::vector<TesRecord> records;
  for (int n = 0; n < tracks * 3; ++n) {
    uint16_t flags = n % 3 == 0 ? TES_FLAG_NEW_TRACK : 0;
    if (push && n % 3 == 1) flags |= TES_FLAG_PUSH;
    records.push_back(krvtest::Rec(2013, 3, 25, 2, 20, 30 + n, 25.0 + n * 1e-4, 121.5, 10, flags));
  }
  return LogFileBytes(records);
}

// The data files a page names ("nowxml=" of its cases), each with the script twin a page opened
// from disk loads, and the page itself.
std::vector<std::string> NamedByPage(const std::string& pageName, const std::string& page) {
  std::set<std::string> names = {pageName};
  const std::regex data("nowxml=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), data); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
    names.insert((*it)[1].str() + ".js");
  }
  return {names.begin(), names.end()};
}

class TransferTab : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SetMailer(&mailer);
    CKrvToolDlg::SetDeviceGoneAction([] {});
  }
  void TearDown() override {
    SetMailer(nullptr);
    UiTest::TearDown();
    CKrvToolDlg::SetDeviceGoneAction(nullptr);
  }
  // A device with the given LOG files and zone (hundredths), opened by device access without the
  // start-up timer.
  void Start(const std::map<std::string, std::string>& logs = {}, int zoneHundredths = 800) {
    FixtureDevice device;
    device.files = logs;
    MakeDevice(StartDir(), device);
    SetZone(zoneHundredths);
    g_szStartDir = StartDir().string();
    g_hMainWnd = &dlg;
    g_pCtl = &dlg.Controls();
    g_listLog = dlg.Ctl<QListWidget>(IDC_LOG_LIST);
    g_listOutput = List();
    g_bLoggedIn = true;
    ASSERT_TRUE(dlg.ReadParamFile(PARAM_SYS));
    ASSERT_TRUE(dlg.AccessDevice());
    ASSERT_EQ(g_strListDir, Out().string() + "/");
  }
  void SetZone(int hundredths) {
    std::string sys = ReadFile(SysBinPath());
    sys[141] = static_cast<char>(hundredths & 0xff);
    sys[142] = static_cast<char>((hundredths >> 8) & 0xff);
    WriteFile(SysBinPath(), sys);
  }
  void WriteLogRow(const std::string& row, const std::string& bytes) {
    fs::create_directories((DeviceDir() / row).parent_path());
    WriteFile(DeviceDir() / row, bytes);
  }
  fs::path SysBinPath() const { return DeviceDir() / "SYS" / "SYS.BIN"; }
  int StoredZone() const {
    const std::string sys = ReadFile(SysBinPath());
    return static_cast<int16_t>(static_cast<uint8_t>(sys[141]) | static_cast<uint8_t>(sys[142]) << 8);
  }
  fs::path Out() const { return Documents() / "KRV505"; }
  fs::path Pc(const std::string& name = "") const {
    fs::create_directories(tmp / "pc");
    return name.empty() ? tmp / "pc" : tmp / "pc" / name;
  }
  void Outputs(const std::vector<std::string>& names) {
    for (const std::string& n : names) WriteFile(Out() / n, "content of " + n);
  }
  // Picks a format by keys on the Transfer tab (shown first, by a click on its tab), which lists
  // its files.
  void ChooseFormat(int index) {
    if (!dlg.isVisible() || dlg.Tabs()->currentIndex() != 1) ShowTransferTabAsAUser();
    ChooseEntry(Ctl<QComboBox>(dlg, IDC_TARGET_FORMAT), index);
  }
  // The output list's popup entry of the command, by a right click on the first selected row
  // (which keeps the selection), or below the rows when none is selected.
  void Choose(int command) {
    static const std::map<int, const char*> kTexts = {
        {ID_OUT_COPY_TO, "Copy to..."},        {ID_OUT_COPY_ALL_TO, "Copy all to... "},
        {ID_OUT_DELETE, "Delete..."},          {ID_OUT_DELETE_ALL, "Delete all..."},
        {ID_PAGE_COPY_ZIP, "Copy to...(zip)"}, {ID_PAGE_COPY_HTML, "Copy to...(html)"},
        {ID_PAGE_DELETE, "Delete..."},         {ID_PAGE_DELETE_ALL, "Delete all..."},
        {ID_PAGE_MAIL, "Mail to friend"}};
    const std::vector<int> selected = SelectedRows(List());
    ChooseFromPopup(List(), selected.empty() ? -1 : selected.front(), kTexts.at(command));
  }
  // The rows named, clicked as a user selects them (Control for the others).
  void ClickNames(const std::vector<std::string>& names) {
    std::vector<int> rows;
    for (const std::string& name : names) {
      const auto found = List()->findItems(QString::fromStdString(name), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name;
      rows.push_back(List()->row(found[0]));
    }
    ClickRows(List(), rows);
  }
  QListWidget* List() { return Ctl<QListWidget>(dlg, IDC_OUTPUT_LIST); }
  // The window shown and active (so a click gives a control the focus), the Transfer tab opened
  // by a click on it.
  void ShowTransferTabAsAUser() { ClickTab(1); }
  void ClickTab(int index) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(WaitFor([this] { return dlg.isActiveWindow(); }));
    QTabBar* tabs = dlg.Tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    ASSERT_EQ(dlg.Tabs()->currentIndex(), index);
  }
  static void ClickIn(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  }
  // By keys and clicks: the Google Maps page of a LOG of four tracks with pushes, then of one that
  // holds only the first two tracks of the same trip (so the same page name).
  void MakeAPageThenAShorterRemake() {
    Start({{"20130325/10_20_30.TES", RemakeLog(4, true)}, {"20130325/11_00_00.TES", RemakeLog(2, false)}});
    ShowTransferTabAsAUser();
    // A combo's entry picked by a key, as the user does.
    const auto pick = [this](int id, int key) {
      auto* combo = Ctl<QComboBox>(dlg, id);
      combo->setFocus();
      TypeKey(combo, key);
    };
    pick(IDC_TARGET_FORMAT, Qt::Key_End);
    pick(IDC_TARGET_FORMAT, Qt::Key_Home);  // "Google Maps"
    pick(IDC_LOG_COMBO, Qt::Key_Up);        // from the newest to the first
    ClickButton(Ctl<QAbstractButton>(dlg, IDC_TRANSFER));
    ASSERT_EQ(krvtest::ListFiles(Out(), "G").size(), 12u)
        << "four tracks, the push file, their twins, page and archive";
    pick(IDC_LOG_COMBO, Qt::Key_Down);
    ClickButton(Ctl<QAbstractButton>(dlg, IDC_TRANSFER));
    ASSERT_EQ(Rows(List()), std::vector<std::string>{"GM_" + kStamp + ".html"});
  }
  // A click in the zone field, Control+A, then the text key by key.
  void TypeZone(const QString& text) {
    QLineEdit* field = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE)->lineEdit();
    ClickIn(field);
    TypeKey(field, Qt::Key_A, Qt::ControlModifier);
    TypeText(field, text);
  }
  QString Status() { return Ctl<QLabel>(dlg, IDC_STATUS_LINE)->text(); }

  CKrvToolDlg dlg;
  RecordingMailer mailer;
};

std::vector<std::pair<int, std::string>> MenuItems(QMenu* menu) {
  std::vector<std::pair<int, std::string>> items;
  for (QAction* a : menu->actions())
    items.push_back({a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString()});
  return items;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(TransferTab, OutputListShowsTheFilesOfTheChosenFormat) {
  Start();
  Outputs({kPage, "gm_old.HTML", "GTK_20130325102030_0.xml", "GM_20130325102030.zip", "GE_20130325102030.kmz",
           "VE_20130325102030.htm", "VEx.htm", "TK2_20130325022030.tk2", "OZI_20130325022030.plt",
           "PPG_20130325102030.txt", "UTM_20130325102030.txt", "TWD67TM2_20130325102030.txt", "notes.txt",
           "sGPX_20130325022030.gpx", "NMEA_20130325022030.nmea", "CSV_20130325102030.csv"});
  fs::create_directories(Out() / "GE_folder.kmz");  // a folder is no output file
  const std::vector<std::vector<std::string>> expected = {
      {kPage, "gm_old.HTML"},      {"GE_20130325102030.kmz"},       {"VE_20130325102030.htm"},
      {"TK2_20130325022030.tk2"},  {"OZI_20130325022030.plt"},      {"PPG_20130325102030.txt"},
      {"sGPX_20130325022030.gpx"}, {"NMEA_20130325022030.nmea"},    {"CSV_20130325102030.csv"},
      {"UTM_20130325102030.txt"},  {"TWD67TM2_20130325102030.txt"},
  };
  for (int index = 0; index < 11; ++index) {
    ChooseFormat(index);
    EXPECT_EQ(Rows(List()), expected[index]) << "format " << index;
    EXPECT_EQ(!dlg.Ctl(IDC_THREE_D_TRACK)->isHidden(), index == 1) << "format " << index;
  }
  for (int type : {0, 12, int(FMT_GOOGLE_MAPS_ZIP), int(FMT_VIRTUAL_EARTH_ZIP)}) {
    dlg.ListOutputFiles(type);
    EXPECT_TRUE(Rows(List()).empty()) << type;
  }
  // No format chosen (no key gets there): the first format.
  dlg.Ctl<QComboBox>(IDC_TARGET_FORMAT)->setCurrentIndex(-1);
  dlg.OnCbnSelchangeTargetFormat();
  EXPECT_EQ(dlg.Ctl<QComboBox>(IDC_TARGET_FORMAT)->currentIndex(), 0);
  EXPECT_EQ(Rows(List()), expected[0]);
}

TEST_F(TransferTab, OutputListShowsWholeNames) {
  Start();
  const std::vector<std::string> names = {"TWD67TM2_20130325182030.txt", "TWD67TM2_20130325182030_1.txt",
                                          "TWD67TM2_20130325182030_2.txt"};
  Outputs(names);
  dlg.show();
  ClickTab(1);
  ChooseFormat(10);
  QCoreApplication::processEvents();
  QListWidget* list = List();
  ASSERT_EQ(Rows(list), names);
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    EXPECT_GE(list->visualItemRect(item).width(), metrics.horizontalAdvance(item->text())) << names[i];
  }
  if (const char* shot = std::getenv("KRV_SHOT_DIR")) dlg.grab().save(QString(shot) + "/output_list.png");
  // A shorter list afterwards: the column follows it back.
  const int wide = list->gridSize().width();
  ChooseFormat(6);
  EXPECT_LT(list->gridSize().width(), wide);
}

TEST_F(TransferTab, ShowingTheTabFillsTheLogComboWithTheNewestSelected) {
  Start({{"20130325/10_20_30.TES", LogBytes(3)},
         {"20130326/23_40_00.TES", LogBytes(3, 2013, 3, 26, 23, 40, 0)},
         {"20130402/09_00_00.TES", LogBytes(3, 2013, 4, 2, 9, 0, 0)}});
  auto* combo = Ctl<QComboBox>(dlg, IDC_LOG_COMBO);
  combo->addItem("stale");
  dlg.Ctl<QComboBox>(IDC_TARGET_FORMAT)->setCurrentIndex(1);
  ClickTab(1);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "20130325/10_20_30.TES");
  EXPECT_EQ(combo->currentText(), "20130402/09_00_00.TES");
  EXPECT_FALSE(dlg.Ctl(IDC_THREE_D_TRACK)->isHidden());
  EXPECT_EQ(Ctl<QComboBox>(dlg, IDC_TARGET_FORMAT)->itemText(10), "11. TWD67TM2 (*.txt)");
  EXPECT_EQ(Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE)->count(), 58);
}

TEST_F(TransferTab, PopupMenusOfferTheirCommandsInOrder) {
  std::unique_ptr<QMenu> pages(dlg.BuildOutputListMenu(nullptr, true));
  std::unique_ptr<QMenu> files(dlg.BuildOutputListMenu(nullptr, false));
  EXPECT_EQ(MenuItems(pages.get()), (std::vector<std::pair<int, std::string>>{{ID_PAGE_COPY_ZIP, "Copy to...(zip)"},
                                                                              {ID_PAGE_COPY_HTML, "Copy to...(html)"},
                                                                              {0, ""},
                                                                              {ID_PAGE_DELETE, "Delete..."},
                                                                              {ID_PAGE_DELETE_ALL, "Delete all..."},
                                                                              {0, ""},
                                                                              {ID_PAGE_MAIL, "Mail to friend"}}));
  EXPECT_EQ(MenuItems(files.get()), (std::vector<std::pair<int, std::string>>{{ID_OUT_COPY_TO, "Copy to..."},
                                                                              {ID_OUT_COPY_ALL_TO, "Copy all to... "},
                                                                              {0, ""},
                                                                              {ID_OUT_DELETE, "Delete..."},
                                                                              {ID_OUT_DELETE_ALL, "Delete all..."}}));
}

TEST_F(TransferTab, CopyOffersEachFormatsFilterAndCopiesTheFile) {
  Start();
  const struct {
    int index, command;
    const char* file;
    const char* label;
    const char* pattern;
    const char* ext;
    std::string copied;  // the file that lands at the chosen path
  } cases[] = {
      {1, ID_OUT_COPY_TO, "GE_1.kmz", "Google Earth File (*.kmz)", "*.kmz", "kmz", "GE_1.kmz"},
      {3, ID_OUT_COPY_TO, "TK2_1.tk2", "Voyaluma File (*.tk2)", "*.tk2", "tk2", "TK2_1.tk2"},
      {4, ID_OUT_COPY_TO, "OZI_1.plt", "OziExplorer File (*.plt)", "*.plt", "plt", "OZI_1.plt"},
      {5, ID_OUT_COPY_TO, "PPG_1.txt", "PaPaGO File (*.txt)", "*.txt", "txt", "PPG_1.txt"},
      {6, ID_OUT_COPY_TO, "sGPX_1.gpx", "GPX File (*.gpx)", "*.gpx", "gpx", "sGPX_1.gpx"},
      {7, ID_OUT_COPY_TO, "NMEA_1.nmea", "NMEA Format File (*.nmea)", "*.nmea", "nmea", "NMEA_1.nmea"},
      {8, ID_OUT_COPY_TO, "CSV_1.csv", "Excel Format File (*.csv)", "*.csv", "csv", "CSV_1.csv"},
      {9, ID_OUT_COPY_TO, "UTM_1.txt", "UTM File (*.txt)", "*.txt", "txt", "UTM_1.txt"},
      {10, ID_OUT_COPY_TO, "TWD67TM2_1.txt", "TWD67TM2 File (*.txt)", "*.txt", "txt", "TWD67TM2_1.txt"},
      {0, ID_PAGE_COPY_ZIP, "GM_1.html", "Google Maps File (*.zip)", "*.zip", "zip", "GM_1.zip"},
      {2, ID_PAGE_COPY_ZIP, "VE_1.htm", "Virtual Earth File (*.zip)", "*.zip", "zip", "VE_1.zip"},
  };
  for (const auto& c : cases) {
    Outputs({c.file, c.copied});
    ChooseFormat(c.index);
    ClickNames({c.file});
    const fs::path target = Pc(std::string("copy.") + c.ext);
    dialogs.AnswerSave(target.string());
    Choose(c.command);
    const FileDialogRequest& req = dialogs.Requests().back();
    EXPECT_EQ(req.title, "Save As...") << c.file;
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].label, c.label);
    EXPECT_EQ(req.filters[0].pattern, c.pattern);
    EXPECT_EQ(req.defaultExtension, c.ext);
    EXPECT_EQ(req.owner, &dlg);
    EXPECT_TRUE(req.overwritePrompt);
    // An archive is proposed under its full path, any other file under its name.
    EXPECT_EQ(req.initialName, c.command == ID_PAGE_COPY_ZIP ? (Out() / c.copied).string() : c.file);
    EXPECT_EQ(ReadFile(target), "content of " + c.copied) << c.file;
  }
}

TEST_F(TransferTab, CopyAsksForEachSelectedFileUntilOneIsSavedAndSaysWhenItFails) {
  Start();
  Outputs({"sGPX_1.gpx", "sGPX_2.gpx", "sGPX_3.gpx"});
  ChooseFormat(6);
  ClickNames({"sGPX_1.gpx", "sGPX_2.gpx", "sGPX_3.gpx"});
  dialogs.CancelSave();
  dialogs.AnswerSave(Pc("second.gpx").string());
  Choose(ID_OUT_COPY_TO);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[1].initialName, "sGPX_2.gpx");
  EXPECT_EQ(krvtest::ListFiles(Pc()), std::vector<std::string>{"second.gpx"});
  EXPECT_EQ(ReadFile(Pc("second.gpx")), "content of sGPX_2.gpx");
  dialogs.AnswerSave((tmp / "no" / "folder" / "x.gpx").string());
  notifier.Expect("Copy File failed.", "Error", MsgIcon::Error);
  Choose(ID_OUT_COPY_TO);
}

TEST_F(TransferTab, CopyToHtmlPutsThePageAndItsDataFilesInAFolderNamedAfterIt) {
  Start();
  Outputs({kPage, "GTK_20130325102030_0.xml", "GTK_20130325102030_0.xml.js", "GTK_20130325102030_1.xml",
           "GTK_20130325102030_1.xml.js", "GTK_20130325102030_3.xml", "GTK_20130325102030_3.xml.js",
           "GPH_20130325102030.xml", "GPH_20130325102030.xml.js", "GM_20130325102030.zip", "GTK_20130402170000_0.xml"});
  // The page names its two tracks and the push file, as its cases do.
  const std::string cases =
      "case \"0\":nowxml=\"GTK_20130325102030_0.xml\";break;\r\n"
      "case \"1\":nowxml=\"GTK_20130325102030_1.xml\";break;\r\n"
      "case \"2\":nowxml=\"GPH_20130325102030.xml\";break;\r\n";
  const std::string pageText = std::string("content of ") + kPage + "\r\n" + cases;
  WriteFile(Out() / kPage, pageText);
  ChooseFormat(0);
  ClickNames({kPage});
  dialogs.AnswerSave(Pc("mytrip.html").string());
  Choose(ID_PAGE_COPY_HTML);
  const fs::path folder = Pc("GM_20130325102030");
  // The data files and push file the page names, each with its script twin (the page opened from
  // disk reads those); not the archive, a data file it does not name or other pages' files.
  EXPECT_EQ(krvtest::ListFiles(folder),
            (std::vector<std::string>{"GM_20130325102030.html", "GPH_20130325102030.xml", "GPH_20130325102030.xml.js",
                                      "GTK_20130325102030_0.xml", "GTK_20130325102030_0.xml.js",
                                      "GTK_20130325102030_1.xml", "GTK_20130325102030_1.xml.js"}));
  EXPECT_EQ(ReadFile(folder / "GTK_20130325102030_1.xml.js"), "content of GTK_20130325102030_1.xml.js");
  EXPECT_EQ(ReadFile(folder / kPage), pageText);
  EXPECT_FALSE(fs::exists(Pc("mytrip.html")));
  // Again into the same folder: reused, files replaced.
  WriteFile(Out() / kPage, "newer page\r\n" + cases);
  dialogs.AnswerSave(Pc("other.html").string());
  Choose(ID_PAGE_COPY_HTML);
  EXPECT_EQ(ReadFile(folder / kPage), "newer page\r\n" + cases);
  // Where no folder can be made, the page goes to the chosen path and its data files beside it.
  fs::remove_all(folder);
  WriteFile(folder, "a file in the way");
  dialogs.AnswerSave(Pc("mytrip.html").string());
  Choose(ID_PAGE_COPY_HTML);
  EXPECT_EQ(ReadFile(Pc("mytrip.html")), "newer page\r\n" + cases);
  EXPECT_TRUE(fs::exists(Pc("GTK_20130325102030_1.xml")));
  EXPECT_TRUE(fs::exists(Pc("GTK_20130325102030_1.xml.js")));
  EXPECT_TRUE(fs::exists(Pc("GPH_20130325102030.xml")));
  EXPECT_TRUE(fs::exists(Pc("GPH_20130325102030.xml.js")));
}

// A copy that cannot take every file the page reads says so, and leaves the chosen folder as it
// was: an earlier copy whole, no new file beside it.
TEST_F(TransferTab, CopyToHtmlSaysItFailedUnlessEveryFileOfThePageArrived) {
  const std::string data = "GTK_20130325102030_0.xml";
  const fs::path folder = Pc("GM_20130325102030");
  const fs::path users = tmp / "users-own.xml";
  const struct {
    const char* name;
    bool needsRoot;  // to make a link of another user's
    std::function<void()> fault;
  } cases[] = {
      {"another user's link at the data file's name", true,
       [&] {
         WriteFile(users, "the user's own file");
         fs::remove(folder / data);
         fs::create_symlink(users, folder / data);
         ASSERT_EQ(lchown((folder / data).c_str(), 1000, 1000), 0);
       }},
      {"the data file's twin missing", false, [&] { fs::remove(Out() / (data + ".js")); }},
  };
  const auto makePage = [&] {
    Outputs({kPage, data, data + ".js"});
    WriteFile(Out() / kPage, "case \"0\":nowxml=\"" + data + "\";break;\r\n");
  };
  Start();
  makePage();
  ChooseFormat(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;  // said at the end
    fs::remove_all(Pc());
    makePage();
    ClickNames({kPage});
    dialogs.AnswerSave(Pc("trip.html").string());
    Choose(ID_PAGE_COPY_HTML);
    ASSERT_EQ(krvtest::ListFiles(folder).size(), 3u);
    WriteFile(Out() / data, "newer data");
    c.fault();
    const std::vector<std::string> names = krvtest::ListFiles(folder);
    const krvtest::FolderContents files = krvtest::ReadFolder(folder);
    ClickNames({kPage});
    dialogs.AnswerSave(Pc("trip.html").string());
    notifier.Expect("Copy File failed.", "Error", MsgIcon::Error);
    Choose(ID_PAGE_COPY_HTML);
    notifier.Verify();
    EXPECT_EQ(krvtest::ListFiles(folder), names);
    EXPECT_EQ(krvtest::ReadFolder(folder), files);
    EXPECT_EQ(krvtest::ListFiles(Pc()), std::vector<std::string>{folder.filename().string()});
  }
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root";
  EXPECT_EQ(ReadFile(users), "the user's own file");
}

TEST_F(TransferTab, CopyAllCopiesEveryListedFileUnderItsOwnNameAndStopsAtAFailure) {
  Start();
  Outputs({"CSV_1.csv", "CSV_2.csv"});
  ChooseFormat(8);
  dialogs.AnswerSave(Pc("ignored.csv").string());
  Choose(ID_OUT_COPY_ALL_TO);
  EXPECT_EQ(dialogs.Requests().at(0).title, "Select Save Path only (save file name the same as origin file)...");
  EXPECT_EQ(dialogs.Requests().at(0).initialName, "CSV_1.csv");
  EXPECT_EQ(krvtest::ListFiles(Pc()), (std::vector<std::string>{"CSV_1.csv", "CSV_2.csv"}));
  dialogs.AnswerSave((tmp / "missing" / "x.csv").string());
  notifier.Expect("Copy File failed.", "Error", MsgIcon::Error);  // once, not per file
  Choose(ID_OUT_COPY_ALL_TO);
  dialogs.CancelSave();
  Choose(ID_OUT_COPY_ALL_TO);
}

TEST_F(TransferTab, FileCommandsServeOnlyTheirFormats) {
  Start();
  Outputs({kPage, "GE_1.kmz"});
  ChooseFormat(0);
  // The other popup's commands, which no popup of this list offers: sent as a stray command would be.
  SelectRows(List(), {kPage});
  for (int id : {ID_OUT_COPY_TO, ID_OUT_COPY_ALL_TO, ID_OUT_DELETE, ID_OUT_DELETE_ALL}) dlg.OnCommand(id);
  ChooseFormat(1);
  SelectRows(List(), {"GE_1.kmz"});
  for (int id : {ID_PAGE_COPY_HTML, ID_PAGE_COPY_ZIP, ID_PAGE_DELETE, ID_PAGE_DELETE_ALL}) dlg.OnCommand(id);
  EXPECT_TRUE(dialogs.Requests().empty());
  EXPECT_TRUE(fs::exists(Out() / kPage));
  EXPECT_TRUE(fs::exists(Out() / "GE_1.kmz"));
}

TEST_F(TransferTab, DeletingAPageRemovesItsDataFilesTheirTwinsPushFileAndArchive) {
  Start();
  Outputs({kPage, "GTK_20130325102030_0.xml", "GTK_20130325102030_0.xml.js", "GTK_20130325102030_1.xml",
           "GTK_20130325102030_1.xml.js", "GTK_20130325102030_3.xml", "GPH_20130325102030.xml",
           "GPH_20130325102030.xml.js", "GM_20130325102030.zip", kPage2, "GTK_20130402170000_0.xml"});
  ChooseFormat(0);
  ClickNames({kPage});
  Choose(ID_PAGE_DELETE);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kPage2});
  EXPECT_EQ(krvtest::ListFiles(Out()),
            (std::vector<std::string>{kPage2, "GTK_20130325102030_3.xml", "GTK_20130402170000_0.xml"}));
  Choose(ID_PAGE_DELETE_ALL);
  EXPECT_TRUE(Rows(List()).empty());
  EXPECT_EQ(krvtest::ListFiles(Out()), std::vector<std::string>{"GTK_20130325102030_3.xml"});
}

TEST_F(TransferTab, DeleteNeedsASelectionAndTheKeyServesEveryFormat) {
  Start();
  ChooseFormat(6);
  notifier.Expect("Please select file first.", "NOTE", MsgIcon::Warning);
  TypeKey(List(), Qt::Key_Delete);  // the key asks even on an empty list
  notifier.Verify();
  Choose(ID_OUT_DELETE);  // the popup's command does nothing on an empty list
  Choose(ID_OUT_DELETE_ALL);
  Outputs({"sGPX_1.gpx", "sGPX_2.gpx", "OZI_1.plt"});
  ChooseFormat(6);
  notifier.Expect("Please select file first.", "NOTE", MsgIcon::Warning);
  Choose(ID_OUT_DELETE);
  ClickNames({"sGPX_2.gpx"});
  TypeKey(List(), Qt::Key_Delete);  // no question asked
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"sGPX_1.gpx"});
  Choose(ID_OUT_DELETE_ALL);
  EXPECT_TRUE(Rows(List()).empty());
  EXPECT_EQ(krvtest::ListFiles(Out()), std::vector<std::string>{"OZI_1.plt"});
}

TEST_F(TransferTab, DoubleClickOpensTheSelectedFilesAndOffersGoogleEarthWhenNothingOpensAKmz) {
  Start();
  g_strGoogleEarthDownloadUrl = "https://example.org/earth";
  Outputs({"GE_1.kmz", "GE_2.kmz", "sGPX_1.gpx"});
  ChooseFormat(1);
  SelectRows(List(), {"GE_1.kmz", "GE_2.kmz"});
  dlg.OnNMDblclkOutputList();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{(Out() / "GE_1.kmz").string(), (Out() / "GE_2.kmz").string()}));
  shell.opened.clear();
  shell.result = ShellOpenResult::NoProgram;
  SelectRows(List(), {"GE_2.kmz"});
  notifier.Expect("Please Download and Install Google Earth program, first", "NOTE", MsgIcon::Warning);
  dlg.OnNMDblclkOutputList();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{(Out() / "GE_2.kmz").string(), "https://example.org/earth"}));
  shell.opened.clear();
  // Any other failure of the opener is said too, naming the file: for a KMZ whose program
  // failed, and for the other formats.
  const std::string failed = "This file could not be opened:\n";
  shell.result = ShellOpenResult::Failed;
  notifier.Expect(failed + (Out() / "GE_2.kmz").string(), "NOTE", MsgIcon::Warning);
  dlg.OnNMDblclkOutputList();
  EXPECT_EQ(shell.opened, std::vector<std::string>{(Out() / "GE_2.kmz").string()});
  shell.opened.clear();
  ChooseFormat(6);
  SelectRows(List(), {"sGPX_1.gpx"});
  for (ShellOpenResult r : {ShellOpenResult::NoProgram, ShellOpenResult::Failed, ShellOpenResult::NotFound}) {
    shell.result = r;
    notifier.Expect(failed + (Out() / "sGPX_1.gpx").string(), "NOTE", MsgIcon::Warning);
    dlg.OnNMDblclkOutputList();
  }
  EXPECT_EQ(shell.opened, std::vector<std::string>(3, (Out() / "sGPX_1.gpx").string()));
}

TEST_F(TransferTab, MailSendsEachSelectedPagesArchiveInAMailOfItsOwn) {
  Start();
  Outputs({kPage, kPage2});
  ChooseFormat(0);
  ClickNames({kPage, kPage2});
  notifier.Expect(kMailNote, "NOTE!!", MsgIcon::Information);
  notifier.Expect(kMailNote, "NOTE!!", MsgIcon::Information);
  Choose(ID_PAGE_MAIL);
  ASSERT_EQ(mailer.sent.size(), 2u);
  EXPECT_EQ(mailer.sent[0].attachments, std::vector<std::string>{(Out() / "GM_20130325102030.zip").string()});
  EXPECT_EQ(mailer.sent[1].attachments, std::vector<std::string>{(Out() / "GM_20130402170000.zip").string()});
  EXPECT_EQ(mailer.sent[0].subject, "My trajectory.");
  EXPECT_EQ(mailer.sent[0].body, "\n\n\nNote:\nAdvance browser: Internet Explorer (IE).");
  // What the xdg mailer runs: an argument list, no recipient.
  EXPECT_EQ(MailArguments(mailer.sent[0]),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "My trajectory.", "--body",
                                      "\n\n\nNote:\nAdvance browser: Internet Explorer (IE).", "--attach",
                                      (Out() / "GM_20130325102030.zip").string()}));
  mailer.result = false;
  ClickNames({kPage});
  notifier.Expect(kMailNote, "NOTE!!", MsgIcon::Information);
  notifier.Expect(
      "Mail to friend fail.\nPlease copy this HTML file and then mail it via your Mail Client.\nNote:\nAdvance "
      "browser: Internet Explorer (IE).",
      "Error", MsgIcon::Error);
  Choose(ID_PAGE_MAIL);
  // No main window to own the mail, or nothing to attach: no mail.
  EXPECT_FALSE(dlg.MapiSendFiles(nullptr, {"/x.zip"}, "s", "b"));
  EXPECT_FALSE(dlg.MapiSendFiles(&dlg, {}, "s", "b"));
  EXPECT_EQ(mailer.sent.size(), 3u);
}

TEST_F(TransferTab, ListedNamesThatLeaveTheOutputFolderAreRefused) {
  Start();
  WriteFile(Documents() / "outside.gpx", "the user's own");
  fs::create_directories(Out() / "sub");
  WriteFile(Out() / "sub" / "x.gpx", "nested");
  ChooseFormat(6);
  // Rows no listing makes, planted in the list: its commands are called on them directly.
  for (const char* planted : {"../outside.gpx", "sub/x.gpx", ".."}) List()->addItem(planted);
  List()->selectAll();
  dlg.OnNMDblclkOutputList();
  dlg.OnCommand(ID_OUT_COPY_TO);
  dialogs.AnswerSave(Pc("all.gpx").string());
  dlg.OnCommand(ID_OUT_COPY_ALL_TO);
  dlg.OnCommand(ID_OUT_DELETE);
  for (const char* planted : {"../GM_x.html", "sub/GM_x.html"}) List()->addItem(planted);
  List()->selectAll();
  dlg.OnCommand(ID_PAGE_MAIL);
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_TRUE(mailer.sent.empty());
  EXPECT_EQ(dialogs.Requests().size(), 1u);  // only the copy-all dialog, which copied nothing
  EXPECT_TRUE(krvtest::ListFiles(Pc()).empty());
  EXPECT_EQ(ReadFile(Documents() / "outside.gpx"), "the user's own");
  EXPECT_EQ(ReadFile(Out() / "sub" / "x.gpx"), "nested");
}

TEST_F(TransferTab, F4ShowsTheDeviceLabelAndF10EditsTheApiVersions) {
  Start();
  EXPECT_TRUE(dlg.Ctl(IDC_INFO_LABEL)->isHidden());
  PressKey(List(), Qt::Key_F4);
  EXPECT_FALSE(dlg.Ctl(IDC_INFO_LABEL)->isHidden());
  OnModal([](KrvDialog& d) {
    EXPECT_EQ(d.Ctl<QLineEdit>(IDC_APIVER_GM)->text(), "2.s");
    d.Ctl<QLineEdit>(IDC_APIVER_GM)->setText("3");
    d.Ctl<QLineEdit>(IDC_APIVER_GE)->setText("");
    Click(d, IDOK);
    return d.result();
  });
  PressKey(List(), Qt::Key_F10);
  EXPECT_EQ(g_strGmApiVersion, "3");
  EXPECT_EQ(g_strVeApiVersion, "6.1");
  EXPECT_EQ(g_strGeApiVersion, "");
  OnModal([](KrvDialog& d) {
    d.Ctl<QLineEdit>(IDC_APIVER_VE)->setText("7");
    Click(d, IDCANCEL);
    return d.result();
  });
  PressKey(List(), Qt::Key_F10);
  EXPECT_EQ(g_strVeApiVersion, "6.1");
}

TEST_F(TransferTab, DeviceZoneIsShownAndAChosenZoneIsStoredInHundredths) {
  Start({}, -575);
  auto* zone = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE);
  EXPECT_EQ(zone->currentText(), "-5.75");
  EXPECT_DOUBLE_EQ(g_dZoneHours, -5.75);
  EXPECT_EQ(g_strZoneSuffix, "-05:45");
  EXPECT_TRUE(g_bZoneChosen);
  const struct {
    const char* entry;
    int stored;
  } cases[] = {{"+13.5", 1350}, {"-5.75", -575}, {"+0", 0}, {"-0.5", -50}, {"-14", -1400}, {"+14", 1400}};
  ShowTransferTabAsAUser();
  for (const auto& c : cases) {
    const int index = zone->findText(c.entry);
    ASSERT_GE(index, 0) << c.entry;
    g_bZoneChosen = false;
    notifier.Expect("Reference Zone Setting OK.", "Success", MsgIcon::Information);
    ChooseEntry(zone, index);
    EXPECT_EQ(SysParams.zoneHundredths(), c.stored) << c.entry;
    EXPECT_EQ(StoredZone(), c.stored) << c.entry;
    EXPECT_TRUE(g_bZoneChosen);
    EXPECT_EQ(g_strZoneText, c.entry);
  }
  EXPECT_EQ(zone->itemText(0), "+14");
  EXPECT_EQ(zone->itemText(39), "-5.5");
  EXPECT_EQ(zone->itemText(40), "-5.75");
  EXPECT_EQ(zone->itemText(41), "-6");
  EXPECT_EQ(zone->itemText(57), "-14");
  g_bLoggedIn = false;
  notifier.Expect("Please Log in, first", "ERROR", MsgIcon::Error);
  ChooseEntry(zone, 1);
  EXPECT_EQ(StoredZone(), 1400);  // the last stored value, unchanged
}

TEST_F(TransferTab, ARefusedZoneChoiceShowsAndKeepsThePreviousZone) {
  Start({{"20130325/10_20_30.TES", LogBytes(2)}}, 800);
  auto* zone = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE);
  ShowTransferTabAsAUser();
  for (const char* before : {"+8", "+5.5"}) {  // the device's zone, then one typed
    SCOPED_TRACE(before);
    zone->setEditText(before);
    g_bLoggedIn = false;
    // The box runs its own loop, as a real one does, before the choice is taken back.
    notifier.Expect("Please Log in, first", "ERROR", MsgIcon::Error);
    ChooseEntry(zone, zone->findText("-3"));
    EXPECT_EQ(zone->currentText(), before);
    EXPECT_EQ(g_strZoneText, before);
    EXPECT_EQ(StoredZone(), 800);
    QCoreApplication::processEvents();
  }
  // Picking the entry already shown, refused: nothing changes.
  notifier.Expect("Please Log in, first", "ERROR", MsgIcon::Error);
  ChooseEntry(zone, zone->findText("+5.5"));
  EXPECT_EQ(zone->currentText(), "+5.5");
  // The next conversion uses the zone still shown.
  Ctl<QComboBox>(dlg, IDC_LOG_COMBO)->setEditText("20130325/10_20_30.TES");
  ChooseFormat(8);  // CSV, local times
  Click(dlg, IDC_TRANSFER);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"CSV_20130325155030.csv"});
}

TEST_F(TransferTab, ATypedZoneIsTheZoneOfTheNextConversion) {
  Start({{"20130325/10_20_30.TES", LogBytes(2)}});
  Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE)->setEditText("+5.5");
  EXPECT_EQ(g_strZoneText, "+5.5");  // tool windows read the same setting
  Ctl<QComboBox>(dlg, IDC_LOG_COMBO)->setEditText("20130325/10_20_30.TES");
  ChooseFormat(8);  // CSV, local times
  Click(dlg, IDC_TRANSFER);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"CSV_20130325155030.csv"});
  EXPECT_DOUBLE_EQ(g_dZoneHours, 5.5);
  // A short-lived main window object refreshes from the main window's combo, not its own.
  CKrvToolDlg temporary;
  temporary.UpdateZoneOffset();
  EXPECT_DOUBLE_EQ(g_dZoneHours, 5.5);
  EXPECT_EQ(g_strZoneSuffix, "+05:30");
}

// Each time the program shows a zone (device access at start, a language switch, the device read
// again), Up and Down move from the entry shown to its neighbour and that zone goes to the device.
TEST_F(TransferTab, ZoneKeysMoveFromTheZoneShown) {
  enum class Then { Nothing, Language, ReadAgain };
  const struct {
    Then then;
    int deviceZone;  // hundredths at start
    int readAgain;   // hundredths on the device when it is read again
    int key;
    const char* shown;  // after the key
    int stored;         // SYS.BIN after the key
  } cases[] = {
      {Then::Nothing, 800, 0, Qt::Key_Down, "+7.5", 750},       {Then::Nothing, 800, 0, Qt::Key_Up, "+8.5", 850},
      {Then::Nothing, -575, 0, Qt::Key_Up, "-5.5", -550},       {Then::Nothing, -575, 0, Qt::Key_Down, "-6", -600},
      {Then::Nothing, 1400, 0, Qt::Key_Down, "+13.5", 1350},    {Then::Nothing, 0, 0, Qt::Key_Down, "-0.5", -50},
      {Then::Language, 800, 0, Qt::Key_Down, "+7.5", 750},      {Then::Language, -350, 0, Qt::Key_Up, "-3", -300},
      {Then::ReadAgain, 800, -300, Qt::Key_Down, "-3.5", -350}, {Then::ReadAgain, 800, 550, Qt::Key_Up, "+6", 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.deviceZone << " then " << static_cast<int>(c.then) << " key "
                                    << c.key);
    Start({}, c.deviceZone);
    auto* zone = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE);
    if (c.then == Then::Language) {
      dlg.MenuAction(ID_LANG_GERMAN)->trigger();
      dlg.MenuAction(ID_LANG_ENGLISH)->trigger();
    } else if (c.then == Then::ReadAgain) {
      SetZone(c.readAgain);
      ASSERT_TRUE(dlg.ReadParamFile(PARAM_SYS));
      ASSERT_TRUE(dlg.AccessDevice());
    }
    QCoreApplication::processEvents();
    notifier.Expect("Reference Zone Setting OK.", "Success", MsgIcon::Information);
    TypeKey(zone->lineEdit(), c.key);
    EXPECT_EQ(zone->currentText().toStdString(), c.shown);
    EXPECT_EQ(StoredZone(), c.stored);
  }
}

// A zone the list does not hold shows with no current entry; Up and Down (Page Up and Down, the
// wheel) go from it to the nearest entry above or below it in value.
TEST_F(TransferTab, ZoneKeysFromAZoneWithoutAnEntry) {
  // Typed: typed, then the field left: refused, so the keys go from the device's zone (-3).
  enum class From { Device, ReadAgain, Typing, Typed };
  constexpr int kWheelUp = -1, kWheelDown = -2;
  const struct {
    From from;
    int zone;  // hundredths, the device's or typed
    int key;
    const char* shown;  // after the key
    int stored;         // SYS.BIN after the key
  } cases[] = {
      {From::Device, 575, Qt::Key_Down, "+5.5", 550},       {From::Device, 575, Qt::Key_Up, "+6", 600},
      {From::Device, 875, Qt::Key_Down, "+8.5", 850},       {From::Device, 875, Qt::Key_PageUp, "+9", 900},
      {From::Device, 1275, Qt::Key_Up, "+13", 1300},        {From::Device, 1275, kWheelDown, "+12.5", 1250},
      {From::Typing, 1425, Qt::Key_Up, "+14.25", -300},     {From::Typing, 1425, Qt::Key_Down, "+14", 1400},
      {From::Typed, -1450, Qt::Key_PageDown, "-3.5", -350}, {From::Typed, -1450, kWheelUp, "-2.5", -250},
      {From::ReadAgain, 825, Qt::Key_Down, "+8", 800},      {From::ReadAgain, 825, Qt::Key_Up, "+8.5", 850},
      {From::Typing, 825, Qt::Key_Down, "+8", 800},         {From::Typed, 825, Qt::Key_Up, "-2.5", -250},
      {From::Typed, 575, Qt::Key_Down, "-3.5", -350},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << " from " << static_cast<int>(c.from) << " key " << c.key);
    const bool typed = c.from == From::Typing || c.from == From::Typed;
    const int before = typed ? -300 : c.zone;  // SYS.BIN before the key
    Start({}, c.from == From::ReadAgain ? -300 : before);
    ShowTransferTabAsAUser();
    auto* zone = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE);
    const QString text = QString::fromStdString(Format(c.zone >= 0 ? "+%g" : "%g", c.zone / 100.0));
    if (c.from == From::ReadAgain) {
      SetZone(c.zone);
      ASSERT_TRUE(dlg.ReadParamFile(PARAM_SYS));
      ASSERT_TRUE(dlg.AccessDevice());
    } else if (typed) {
      TypeZone(text);
      if (c.from == From::Typed) {
        notifier.Expect(kZoneRangeMessage, "Error!", MsgIcon::Error);
        TypeKey(zone->lineEdit(), Qt::Key_Tab);
        ClickIn(zone->lineEdit());
      }
    }
    QCoreApplication::processEvents();
    if (c.from == From::Typed) {
      EXPECT_EQ(zone->currentText(), "-3");
      EXPECT_EQ(g_strZoneText, "-3");
    } else {
      EXPECT_EQ(zone->currentText(), text);
    }
    if (c.from == From::Device || c.from == From::ReadAgain) {
      EXPECT_EQ(zone->currentIndex(), -1);
    }
    EXPECT_EQ(StoredZone(), before);
    if (c.stored != before) notifier.Expect("Reference Zone Setting OK.", "Success", MsgIcon::Information);
    if (c.key == kWheelUp || c.key == kWheelDown) {
      TurnWheel(zone, c.key == kWheelUp ? 1 : -1);
    } else {
      TypeKey(zone->lineEdit(), c.key);
    }
    EXPECT_EQ(zone->currentText().toStdString(), c.shown);
    EXPECT_EQ(StoredZone(), c.stored);
    notifier.Verify();
  }
}

// Text typed into the zone field is never completed to another entry. When the field is left
// (Tab) or Enter is pressed, a text equal in value to an entry chooses that entry, written to the
// device as a pick from the list; any other text is refused and the device's zone shown again.
TEST_F(TransferTab, ByUserATypedZoneChoosesTheEntryOfItsValueAndNoOther) {
  static const std::string beyondADouble = "18" + std::string(307, '0');
  const struct {
    const char* typed;
    int key;               // Tab leaves the field; Enter stays in it
    const char* shown;     // afterwards
    int stored;            // SYS.BIN afterwards; -300 before
    bool refused = false;  // with the zone's range message
  } cases[] = {
      {"+1", Qt::Key_Tab, "+1", 100},
      {"+5", Qt::Key_Tab, "+5", 500},
      {"+3", Qt::Key_Return, "+3", 300},
      {"+0", Qt::Key_Tab, "+0", 0},
      {"8", Qt::Key_Tab, "+8", 800},
      {"+8", Qt::Key_Enter, "+8", 800},
      {"8.0", Qt::Key_Return, "+8", 800},
      {"-5.75", Qt::Key_Tab, "-5.75", -575},
      {"-3", Qt::Key_Tab, "-3", -300},
      {"5,5", Qt::Key_Tab, "+5.5", 550},  // a decimal comma
      // Refused: the device's zone again.
      {"+8.25", Qt::Key_Tab, "-3", -300, true},
      {"+5.75", Qt::Key_Return, "-3", -300, true},
      {"+1h", Qt::Key_Tab, "-3", -300, true},
      {"abc", Qt::Key_Return, "-3", -300, true},
      {"-3.0", Qt::Key_Tab, "-3", -300},                       // the device's zone itself, chosen again
      {beyondADouble.c_str(), Qt::Key_Tab, "-3", -300, true},  // no zone, not +0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " key " << c.key);
    Start({}, -300);
    ShowTransferTabAsAUser();
    auto* zone = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE);
    TypeZone(c.typed);
    if (!c.refused) notifier.Expect("Reference Zone Setting OK.", "Success", MsgIcon::Information);
    if (c.refused) notifier.Expect(kZoneRangeMessage, "Error!", MsgIcon::Error);
    TypeKey(zone->lineEdit(), c.key);
    EXPECT_EQ(zone->hasFocus(), c.key != Qt::Key_Tab);
    EXPECT_EQ(zone->currentText().toStdString(), c.shown);
    EXPECT_EQ(zone->currentIndex(), zone->findText(c.shown));
    EXPECT_EQ(StoredZone(), c.stored);
    EXPECT_EQ(g_strZoneText, c.shown);  // the zone of the next conversion
    notifier.Verify();
    // Leaving the field after Enter, or coming back and leaving without typing, chooses nothing more.
    if (c.key != Qt::Key_Tab) TypeKey(zone->lineEdit(), Qt::Key_Tab);
    ClickIn(zone->lineEdit());
    TypeKey(zone->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(zone->currentText().toStdString(), c.shown);
    EXPECT_EQ(StoredZone(), c.stored);
  }
}

// A typed zone that names no entry never reaches a conversion: refused with the range message
// when the field is left, or when Transfer is pressed while it is typed; the device's zone is
// shown and converts, and SYS.BIN stays as it was.
TEST_F(TransferTab, ByUserATypedZoneNamingNoEntryIsRefusedAndTheDevicesZoneConverts) {
  enum class End { Tab, ClickTransfer };
  const struct {
    const char* typed;
    End end;
  } cases[] = {{"abc", End::Tab}, {"abc", End::ClickTransfer}, {"+8.25", End::Tab}, {"+1h", End::ClickTransfer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " end " << static_cast<int>(c.end));
    Start({{"20130325/10_20_30.TES", LogBytes(2)}}, 800);
    const std::string sysBefore = ReadFile(SysBinPath());
    ShowTransferTabAsAUser();
    auto* format = Ctl<QComboBox>(dlg, IDC_TARGET_FORMAT);
    format->setFocus();
    TypeKey(format, Qt::Key_Home);
    for (int i = 0; i < 8; ++i) TypeKey(format, Qt::Key_Down);  // "9. Excel (*.csv)"
    ASSERT_EQ(format->currentIndex(), 8);
    auto* zone = Ctl<QComboBox>(dlg, IDC_REFERENCE_ZONE);
    TypeZone(c.typed);
    EXPECT_EQ(g_strZoneText, "+8");  // what the tool windows read meanwhile
    notifier.Expect(kZoneRangeMessage, "Error!", MsgIcon::Error);
    auto* transfer = Ctl<QAbstractButton>(dlg, IDC_TRANSFER);
    if (c.end == End::Tab)
      TypeKey(zone->lineEdit(), Qt::Key_Tab);
    else
      ClickButton(transfer);  // the field loses the focus to the button, then the click converts
    notifier.Verify();
    EXPECT_EQ(zone->currentText(), "+8");
    EXPECT_EQ(g_strZoneText, "+8");
    EXPECT_EQ(ReadFile(SysBinPath()), sysBefore);
    if (c.end != End::ClickTransfer) ClickButton(transfer);
    ASSERT_EQ(Rows(List()), std::vector<std::string>{"CSV_20130325182030.csv"});  // 10:20:30 UTC at +8
    const std::string csv = ReadFile(Out() / "CSV_20130325182030.csv");
    EXPECT_NE(csv.find(" 06:20:30 PM"), std::string::npos) << csv;
    fs::remove_all(Out());
  }
}

TEST_F(TransferTab, UnitChangeIsWrittenToTheDeviceOrTakenBack) {
  Start();
  QTabBar* tabs = dlg.Tabs()->tabBar();
  const auto openTab = [tabs](int tab) {
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
  };
  ShowTransferTabAsAUser();
  auto* units = Ctl<QComboBox>(dlg, IDC_REFERENCE_UNIT);
  const std::string before = ReadFile(SysBinPath());
  EXPECT_EQ(units->currentIndex(), 0);
  ChooseEntry(units, 0);  // the same unit: nothing written, nothing shown
  EXPECT_EQ(ReadFile(SysBinPath()), before);
  auto* logType = Ctl<QComboBox>(dlg, IDC_LOG_TYPE);
  for (int tab = 0; tab < dlg.Tabs()->count(); ++tab)
    if (dlg.Tabs()->widget(tab)->isAncestorOf(logType)) openTab(tab);
  ChooseEntry(logType, 0);  // user-defined LOG mode
  openTab(1);
  notifier.Expect("Change reference unit success!", "Success", MsgIcon::Information);
  ChooseEntry(units, 1);
  notifier.Verify();
  EXPECT_TRUE(g_bImperial);
  EXPECT_EQ(ReadFile(SysBinPath())[144], 1);
  // The user-defined LOG values and the GPS values are shown again, in feet and miles.
  EXPECT_EQ(Ctl<QLineEdit>(dlg, 1019)->text().toStdString(),
            std::to_string(static_cast<int>(LogParams.distanceMetres() * 3.28084)));
  EXPECT_EQ(Ctl<QLineEdit>(dlg, 1022)->text().toStdString(),
            std::to_string(static_cast<int>(LogParams.highestSpeed() / 1.60934)));
  EXPECT_EQ(Ctl<QLineEdit>(dlg, 1171)->text().toStdString(), Format("%.2f", g_ubxEdit.fixedAlt() / 100.0 * 3.28084));
  EXPECT_EQ(Ctl<QLineEdit>(dlg, 1185)->text().toStdString(),
            std::to_string(static_cast<int>(g_ubxEdit.pAcc() * 3.28084)));
  // A failed write: both messages, the unit and the combo go back.
  fs::rename(DeviceDir() / "SYS", DeviceDir() / "SYS.gone");
  notifier.Expect("Write Parameter failrd (1:open)\n please plug out the device and than re-try again.", "ERROR",
                  MsgIcon::Error);
  notifier.Expect("Change reference unit fail!", "Fail", MsgIcon::Error);
  ChooseEntry(units, 0);
  notifier.Verify();
  EXPECT_TRUE(g_bImperial);
  EXPECT_EQ(SysParams.units(), 1);
  EXPECT_EQ(units->currentIndex(), 1);
}

TEST_F(TransferTab, TransferChecksTheLogFileBeforeConverting) {
  Start({{"20130325/10_20_30.TES", LogBytes(3)}});
  fs::create_directories(DeviceDir() / "20130330" / "folder.TES");
  WriteLogRow("20130331/short.TES", std::string(15, 'x'));
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "Select a LOG file (*.tes) first."},
      {"20990101/00_00_00.TES", "That LOG file not exist."},
      {"20130330/folder.TES", "That LOG file not exist."},
      {"20130331/short.TES", "This track not record any points!"},
  };
  for (const auto& c : cases) {
    Ctl<QComboBox>(dlg, IDC_LOG_COMBO)->setEditText(c.typed);
    notifier.Expect(c.message, "NOTE", MsgIcon::Warning);
    Click(dlg, IDC_TRANSFER);
    notifier.Verify();
    EXPECT_TRUE(g_strLogPath.empty());
  }
  EXPECT_EQ(krvtest::ListFiles(Out()), std::vector<std::string>{});
  EXPECT_TRUE(g_bFirstConversion);
}

TEST_F(TransferTab, TransferConvertsWholeRecordsOnlyAndListsTheResult) {
  Start();
  const std::string two = LogBytes(2, 2013, 3, 25, 1, 0, 0);
  const struct {
    const char* row;
    std::string bytes;
    size_t points;
  } cases[] = {
      {"20130325/01_00_00.TES", two.substr(0, 16), 1},
      {"20130325/02_00_00.TES", LogBytes(1, 2013, 3, 25, 2, 0, 0) + std::string(15, 'x'), 1},
      {"20130325/03_00_00.TES", LogBytes(2, 2013, 3, 25, 3, 0, 0) + std::string(8, 'x'), 2},
  };
  ChooseFormat(6);  // GPX
  for (const auto& c : cases) {
    WriteLogRow(c.row, c.bytes);
    Ctl<QComboBox>(dlg, IDC_LOG_COMBO)->setEditText(c.row);
    Click(dlg, IDC_TRANSFER);
    const std::string name = "sGPX_20130325" + std::string(c.row).substr(9, 2) + "0000.gpx";
    EXPECT_EQ(Count(ReadFile(Out() / name), "<trkpt"), c.points) << c.row;
    EXPECT_TRUE(g_strLogPath.empty());
    EXPECT_EQ(g_nLogPoints, 0);
    EXPECT_EQ(Status(), "");
  }
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{"sGPX_20130325010000.gpx", "sGPX_20130325020000.gpx",
                                                    "sGPX_20130325030000.gpx"}));
  // A typed name in another case than the device shows is found as the device's names are.
  Ctl<QComboBox>(dlg, IDC_LOG_COMBO)->setEditText("20130325/03_00_00.tes");
  Click(dlg, IDC_TRANSFER);
  EXPECT_EQ(Status(), "");
}

TEST_F(TransferTab, FormatIndexOutsideTheListConvertsToAGoogleMapsPage) {
  Start({{"20130325/10_20_30.TES", LogBytes(3)}});
  ClickTab(1);
  dlg.Ctl<QComboBox>(IDC_TARGET_FORMAT)->setCurrentIndex(-1);
  Click(dlg, IDC_TRANSFER);
  EXPECT_EQ(dlg.Ctl<QComboBox>(IDC_TARGET_FORMAT)->currentIndex(), 0);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"GM_20130325182030.html"});  // zone +8
  EXPECT_TRUE(fs::exists(Out() / "GM_20130325182030.zip"));
}

TEST_F(TransferTab, OnlyTheFirstConversionShowsTheBusyWindowAndAFailureSaysWhy) {
  Start({{"20130325/10_20_30.TES", LogBytes(3)}});
  ClickTab(1);
  ChooseFormat(8);
  const std::string out = g_strOutputDir;
  g_strOutputDir = (tmp / "no" / "such" / "folder").string() + "/";
  struct Seen {
    bool busy;
    std::string caption, status;
  };
  std::vector<Seen> seen;
  ObservingNotifier observer(notifier, [&] {
    seen.push_back({g_pConvertingDlg != nullptr, g_pConvertingDlg ? g_pConvertingDlg->windowTitle().toStdString() : "",
                    Status().toStdString()});
  });
  SetNotifier(&observer);
  for (int i = 0; i < 2; ++i) {
    notifier.Expect("Open target file fail, please try again!", "ERROR", MsgIcon::Error);
    Click(dlg, IDC_TRANSFER);
    EXPECT_EQ(Status(), "Convert Failed!");
    EXPECT_EQ(g_pConvertingDlg, nullptr);
  }
  SetNotifier(&notifier);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].busy);
  EXPECT_EQ(seen[0].caption, "KRV_Tool Converting LOG Data............");
  EXPECT_EQ(seen[0].status, "Convert Failed!");
  EXPECT_FALSE(seen[1].busy);
  EXPECT_EQ(seen[1].status, "Convert Failed!");
  EXPECT_TRUE(Rows(List()).empty());  // a failure does not refresh the list
  g_strOutputDir = out;
  Click(dlg, IDC_TRANSFER);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"CSV_20130325182030.csv"});
}

// While the box with a conversion's failure is up, the status line says the conversion failed,
// not that it is still converting.
TEST_F(TransferTab, TheStatusLineSaysTheFailureWhileItsBoxIsUp) {
  Start({{"20130325/10_20_30.TES", LogBytes(3)}});
  ClickTab(1);
  ChooseFormat(8);
  const std::string out = g_strOutputDir;
  const std::string fifo = out + "CSV_20130325182030.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string folder, message;
  } cases[] = {
      {"no folder", (tmp / "no" / "such" / "folder").string() + "/", "Open target file fail, please try again!"},
      {"a FIFO at the output's name", out,
       "Open target file fail, please try again!\n\n" + fifo + "\nis not a regular file: it is not replaced."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_strOutputDir = c.folder;
    std::string statusWhileUp = "(no box)";
    notifier.Expect(c.message, "ERROR", MsgIcon::Error);
    notifier.WhileUp([&] { statusWhileUp = Status().toStdString(); });
    Click(dlg, IDC_TRANSFER);
    notifier.Verify();
    EXPECT_EQ(statusWhileUp, "Convert Failed!");
    EXPECT_EQ(Status(), "Convert Failed!");
  }
  g_strOutputDir = out;
}

// The conversion runs off the user-interface thread: while it lasts the window and the busy
// window still repaint, and a second Transfer (a real mouse click or the command itself) is
// refused, not queued; when it ends the result shows as before.
TEST_F(TransferTab, DuringALongConversionTheWindowRepaintsAndASecondTransferIsRefused) {
  Start({{"20130325/10_20_30.TES", LogBytes(3)}});
  ClickTab(1);
  ChooseFormat(8);
  dlg.show();
  std::atomic<int> conversions{0};
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  bool looked = false;
  // Runs inside the conversion's event loop, posted by the worker once it holds the conversion.
  auto look = [&] {
    if (looked) return;
    looked = true;
    struct Release {
      std::promise<void>& promise;
      ~Release() { promise.set_value(); }  // on every way out: the worker goes on
    } releaseOnReturn{release};
    EXPECT_TRUE(ConversionRunning());
    ASSERT_NE(g_pConvertingDlg, nullptr);
    EXPECT_TRUE(g_pConvertingDlg->isVisible());
    // The busy window is a caption only (no client area to paint); the main window repaints.
    PaintCounter mainPaints, statusPaints;
    auto* status = Ctl<QLabel>(dlg, IDC_STATUS_LINE);
    dlg.installEventFilter(&mainPaints);
    status->installEventFilter(&statusPaints);
    dlg.update();
    status->update();
    // The paint the status text asked for before the conversion is still queued, at low priority
    // behind this call, and a loop nested in this call does not reach it: hand it on here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    WaitFor([&] { return mainPaints.paints > 0 && statusPaints.paints > 0; });
    EXPECT_GT(mainPaints.paints, 0) << "the main window repaints during the conversion";
    EXPECT_GT(statusPaints.paints, 0) << "the status line repaints during the conversion";
    dlg.removeEventFilter(&mainPaints);
    status->removeEventFilter(&statusPaints);
    if (const char* shot = std::getenv("KRV_SHOT_DIR")) dlg.grab().save(QString(shot) + "/converting.png");

    auto* button = Ctl<QPushButton>(dlg, IDC_TRANSFER);
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &up);
    Click(dlg, IDC_TRANSFER);
    dlg.OnTimer(kStartTimerId);  // nor does the start-up conversion start meanwhile
    QApplication::processEvents();
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(Status(), "Converting...");
  };
  SetConversionWorkHookForTest([&] {
    ++conversions;
    QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    released.wait_for(std::chrono::minutes(2));  // the ceiling only stops a hang
  });
  Click(dlg, IDC_TRANSFER);
  SetConversionWorkHookForTest(nullptr);
  EXPECT_TRUE(looked);
  EXPECT_FALSE(ConversionRunning());
  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(g_pConvertingDlg, nullptr);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"CSV_20130325182030.csv"});
  QApplication::processEvents();  // a refused click must not turn up late
  EXPECT_EQ(conversions, 1);
}

TEST_F(TransferTab, FirstTickConvertsTheNewestLogToAGoogleMapsPageAndOpensIt) {
  FixtureDevice device;
  device.files = {{"20130325/10_20_30.TES", LogBytes(3)}, {"20130402/09_00_00.TES", LogBytes(3, 2013, 4, 2, 9, 0, 0)}};
  MakeDevice(StartDir(), device);
  SetZone(800);
  ASSERT_TRUE(dlg.OnInitDialog());
  ChooseFormat(6);                            // the page is made whatever is chosen
  shell.result = ShellOpenResult::NoProgram;  // no browser: the page is there, and that is said
  notifier.Expect("This file could not be opened:\n" + g_strOutputDir + kPage2, "NOTE", MsgIcon::Warning);
  dlg.OnTimer(kStartTimerId);
  EXPECT_EQ(shell.opened, std::vector<std::string>{g_strOutputDir + kPage2});
  EXPECT_TRUE(fs::exists(g_strOutputDir + kPage2));
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kPage2});
  EXPECT_FALSE(g_bFirstConversion);
  EXPECT_EQ(g_pConvertingDlg, nullptr);
  EXPECT_TRUE(g_strLogPath.empty());
  EXPECT_EQ(g_nLogPoints, 0);
  EXPECT_TRUE(g_bWatcherStarted);
}

TEST_F(TransferTab, FirstTickWithoutAUsableLogSaysSoAndStillStartsTheDriveWatch) {
  const struct {
    const char* what;
    const char* message;
  } cases[] = {
      {"none", "NO LOG Data!"},
      {"missing", "That LOG file not exist."},
      {"short", "The last track not record any points!"},
  };
  for (const auto& c : cases) {
    ResetGlobals();
    fs::remove_all(DeviceDir());
    FixtureDevice device;
    if (std::string(c.what) != "none") device.files = {{"20130325/10_20_30.TES", LogBytes(3)}};
    MakeDevice(StartDir(), device);
    CKrvToolDlg main;
    ASSERT_TRUE(main.OnInitDialog());
    if (std::string(c.what) == "missing") fs::remove(DeviceDir() / "20130325" / "10_20_30.TES");
    if (std::string(c.what) == "short") WriteFile(DeviceDir() / "20130325" / "10_20_30.TES", "0123456789");
    notifier.Expect(c.message, "NOTE", MsgIcon::Warning);
    main.OnTimer(kStartTimerId);
    notifier.Verify();
    EXPECT_TRUE(shell.opened.empty()) << c.what;
    EXPECT_TRUE(g_bWatcherStarted) << c.what;
    EXPECT_TRUE(g_bFirstConversion) << c.what;
  }
}

// The built program: one second after start it watches the drive, converts the newest LOG file and
// asks for the page to be opened (printed by the test script instead of reaching xdg-open).
TEST(TransferProgram, StartUpConvertsTheNewestLogAndOpensItsPage) {
  using namespace std::chrono_literals;
  krvtest::TempDir tmp;
  FixtureDevice device;
  device.files = {{"20130325/10_20_30.TES", LogBytes(3)}, {"20130402/09_00_00.TES", LogBytes(3, 2013, 4, 2, 9, 0, 0)}};
  MakeDevice(tmp / "dev", device);
  const fs::path sysBin = tmp / "dev" / "KRV505" / "SYS" / "SYS.BIN";
  std::string sys = ReadFile(sysBin);
  sys[141] = static_cast<char>(800 & 0xff);  // zone +8
  sys[142] = static_cast<char>(800 >> 8);
  WriteFile(sysBin, sys);
  WriteFile(tmp / "script.txt", "");
  ChildProcess child({ToolBinary()}, ProgramEnvironment(tmp.path(), tmp / "script.txt"), tmp / "dev");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForLine("[event] start-up tick done", std::chrono::minutes(3))) << child.Stderr();
  EXPECT_TRUE(child.WaitForLine("[event] drive watch started", 0ms)) << child.Stderr();
  const fs::path page = tmp / "home" / "Documents" / "KRV505" / kPage2;
  EXPECT_TRUE(fs::exists(page));
  EXPECT_TRUE(child.WaitForLine("[open] " + page.string(), 0ms)) << child.Stderr();
  EXPECT_FALSE(child.WaitForLine("[message]", 0ms)) << child.Stderr();
}

// ---- as a user: a click on the tab, keys on the format combo, clicks on rows, the popups ----

TEST_F(TransferTab, ByUserEveryOutputListCommandActsOnTheRowsTheUserClicked) {
  using Names = std::vector<std::string>;
  const Names gpx = {"sGPX_20130325022030.gpx", "sGPX_20130326080000.gpx", "sGPX_20130327090000.gpx"};
  const Names page = {kPage, "GTK_20130325102030_0.xml", "GTK_20130325102030_1.xml", "GPH_20130325102030.xml",
                      "GM_20130325102030.zip"};
  const Names page2 = {kPage2, "GTK_20130402170000_0.xml", "GM_20130402170000.zip"};
  const Names others = {"GE_20130325102030.kmz", "OZI_20130325022030.plt"};
  Names all;
  for (const Names* group : {&gpx, &page, &page2, &others}) all.insert(all.end(), group->begin(), group->end());
  std::sort(all.begin(), all.end());
  const auto without = [&](const Names& gone) {
    Names left;
    for (const std::string& n : all)
      if (std::find(gone.begin(), gone.end(), n) == gone.end()) left.push_back(n);
    return left;
  };
  // The format chosen as by keys: End and Home (so the list is read again), then Down to the index.
  const auto format = [&](int index) {
    auto* combo = Ctl<QComboBox>(dlg, IDC_TARGET_FORMAT);
    combo->setFocus();
    TypeKey(combo, Qt::Key_End);
    TypeKey(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) TypeKey(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index);
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    Names listed, left;  // the list and the output folder afterwards
    std::function<void()> check;
  };
  const Case cases[] = {
      {"GPX: Control-click the first and last, Delete...",
       [&] {
         format(6);
         ClickRows(List(), {0, 2});
         ChooseFromPopup(List(), 0, "Delete...");
       },
       {gpx[1]},
       without({gpx[0], gpx[2]}),
       nullptr},
      {"GPX: a click on the middle one, the Delete key",
       [&] {
         format(6);
         ClickRow(List(), 1);
         TypeKey(List(), Qt::Key_Delete);
       },
       {gpx[0], gpx[2]},
       without({gpx[1]}),
       nullptr},
      {"GPX: Shift-click a range, Copy to...: the first dialog cancelled, the second confirmed",
       [&] {
         format(6);
         ClickRow(List(), 0);
         ClickRow(List(), 1, Qt::ShiftModifier);
         dialogs.CancelSave();
         dialogs.AnswerSave(Pc("copy.gpx").string());
         ChooseFromPopup(List(), 1, "Copy to...");
       },
       gpx, all, [&] { EXPECT_EQ(ReadFile(Pc("copy.gpx")), "content of " + gpx[1]); }},
      {"map pages: a click on the first, Delete... takes its data, push file and archive",
       [&] {
         format(0);
         ClickRow(List(), 0);
         ChooseFromPopup(List(), 0, "Delete...");
       },
       {kPage2},
       without(page),
       nullptr},
      {"map pages: a click on the second, Copy to...(zip)",
       [&] {
         format(0);
         ClickRow(List(), 1);
         dialogs.AnswerSave(Pc("page.zip").string());
         ChooseFromPopup(List(), 1, "Copy to...(zip)");
       },
       {kPage, kPage2},
       all,
       [&] { EXPECT_EQ(ReadFile(Pc("page.zip")), "content of GM_20130402170000.zip"); }},
      {"KMZ: a double click opens the file",
       [&] {
         format(1);
         DoubleClickRow(List(), 0);
       },
       {others[0]},
       all,
       [&] { EXPECT_EQ(shell.opened, Names{(Out() / others[0]).string()}); }},
      {"F4 in the list shows the device label",
       [&] {
         format(4);
         EXPECT_TRUE(dlg.Ctl(IDC_INFO_LABEL)->isHidden());
         TypeKey(List(), Qt::Key_F4);
         EXPECT_FALSE(dlg.Ctl(IDC_INFO_LABEL)->isHidden());
       },
       {others[1]},
       all,
       nullptr},
  };
  Start();
  dlg.show();
  dlg.activateWindow();
  QTabBar* tabs = dlg.Tabs()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
  ASSERT_EQ(dlg.Tabs()->currentIndex(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(Out()))
      if (e.is_regular_file()) fs::remove(e.path());
    fs::remove_all(Pc());
    Outputs(all);
    shell.opened.clear();
    c.act();
    EXPECT_EQ(Rows(List()), c.listed);
    EXPECT_EQ(krvtest::ListFiles(Out()), c.left);
    if (c.check) c.check();
    notifier.Verify();
    dialogs.Verify();
  }
}

TEST_F(TransferTab, ByUserEveryCopyDialogOfTheOutputListIsOwnedByTheMainWindow) {
  const struct {
    int format;
    const char* entry;
    const char* chosen;
    const char* landed;  // in the chosen folder
  } cases[] = {
      {6, "Copy to...", "one.gpx", "one.gpx"},
      {6, "Copy all to... ", "any.gpx", "sGPX_1.gpx"},
      {0, "Copy to...(zip)", "page.zip", "page.zip"},
      {0, "Copy to...(html)", "page.html", "GM_20130325102030/GM_20130325102030.html"},
  };
  Start();
  Outputs({"sGPX_1.gpx", kPage, "GM_20130325102030.zip"});
  dlg.show();
  dlg.activateWindow();
  ClickTab(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ChooseFormat(c.format);
    ClickRow(List(), 0);
    dialogs.AnswerSave(Pc(c.chosen).string());
    ChooseFromPopup(List(), 0, c.entry);
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_EQ(dialogs.Requests().back().owner, &dlg);
    EXPECT_TRUE(fs::exists(Pc() / c.landed));
    dialogs.Verify();
  }
}

// Passes every dialog on to the test's script, running `during` first, once: what comes while the
// first dialog is open.
class DialogsWithAnEvent : public FileDialogs {
 public:
  DialogsWithAnEvent(FileDialogs& inner, std::function<void()> during)
      : m_inner(inner), m_during(std::move(during)), m_before(SetFileDialogs(this)) {}
  ~DialogsWithAnEvent() override { SetFileDialogs(m_before); }
  FileDialogResult GetOpenFileName(const FileDialogRequest& request) override {
    Happen();
    return m_inner.GetOpenFileName(request);
  }
  FileDialogResult GetSaveFileName(const FileDialogRequest& request) override {
    Happen();
    return m_inner.GetSaveFileName(request);
  }

 private:
  void Happen() {
    if (auto during = std::exchange(m_during, nullptr)) during();
  }
  FileDialogs& m_inner;
  std::function<void()> m_during;
  FileDialogs* m_before;
};

// A copy runs on a worker once its dialog is answered: meanwhile the user's clicks are refused and
// the window system's close is kept, carried out once the copy is whole. A copy whose worker cannot
// start says it failed and leaves the chosen folder as it was.
TEST_F(TransferTab, ByUserACopyRunsOnAWorkerAndKeepsACloseUntilItIsWhole) {
  const struct {
    const char* what;
    int tab;
    int format;  // of the Transfer tab's list
    const char* entry;
    const char* chosen;
    const char* landed;
    const char* failed;
  } cases[] = {
      {"a map page", 1, 0, "Copy to...(html)", "page.html", "GM_20130325102030/GM_20130325102030.html",
       "Copy File failed."},
      {"a LOG file", 0, -1, "Copy LOG data to...", "trip.TES", "trip.TES", "Save LOG File failed."},
  };
  Start({{"20130325/10_20_30.TES", LogBytes(3)}});
  Outputs({kPage});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Pc());
    const auto list = [&] { return c.tab == 0 ? dlg.Ctl<QListWidget>(IDC_LOG_LIST) : List(); };
    const auto open = [&] {
      ClickTab(c.tab);
      if (c.format >= 0) ChooseFormat(c.format);
      ClickRow(list(), 0);
      dialogs.AnswerSave(Pc(c.chosen).string());
    };
    open();
    const fs::path landed = Pc(c.landed);
    const LookAtClose atClose(&dlg, [&] { return fs::exists(landed); });
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> there{true};
    bool asked = false, openDuringStep = false;
    SetLongStepWorkHookForTest([&] {
      there = fs::exists(landed);
      QMetaObject::invokeMethod(
          qApp,
          [&] {
            struct Release {
              std::promise<void>& promise;
              ~Release() { promise.set_value(); }  // on every way out: the worker goes on
            } releaseOnReturn{release};
            asked = true;
            QTabBar* tabs = dlg.Tabs()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1 - c.tab).center());
            ClickCloseButton(&dlg);
            QApplication::processEvents();
            openDuringStep = dlg.isVisible() && LongStepRunning();
          },
          Qt::QueuedConnection);
      released.wait_for(std::chrono::minutes(2));  // the ceiling only stops a hang
    });
    ChooseFromPopup(list(), 0, c.entry);
    SetLongStepWorkHookForTest(nullptr);
    ASSERT_TRUE(asked) << "the copy ran on no worker";
    EXPECT_FALSE(there) << "copied before the step";
    EXPECT_TRUE(openDuringStep) << "closed under the copy";
    EXPECT_EQ(dlg.Tabs()->currentIndex(), c.tab) << "a click reached the window during the copy";
    ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
    EXPECT_TRUE(atClose.held) << "closed before the copy was whole";
    EXPECT_TRUE(fs::exists(landed));

    fs::remove_all(Pc());
    open();
    const std::vector<std::string> before = krvtest::ListFiles(Pc());
    notifier.Expect(c.failed, "Error", MsgIcon::Error);
    {
      const NoNewThreads noThreads;
      ChooseFromPopup(list(), 0, c.entry);
    }
    notifier.Verify();
    EXPECT_EQ(krvtest::ListFiles(Pc()), before);
    dialogs.Verify();
  }
}

// A conversion that ends while a copy dialog is open (the start-up tick's) lists its file anew;
// the command still copies the rows as they were when the user chose it.
TEST_F(TransferTab, ByUserACopyCopiesTheRowsChosenThoughTheListIsRefilledMeanwhile) {
  Start();
  dlg.show();
  dlg.activateWindow();
  ClickTab(1);
  const auto refill = [this] {
    WriteFile(Out() / "sGPX_1.gpx", "content of sGPX_1.gpx");
    dlg.ListOutputFiles(FMT_GPX);
  };
  {
    Outputs({"sGPX_2.gpx", "sGPX_3.gpx"});
    ChooseFormat(6);
    ClickRows(List(), {0, 1});
    DialogsWithAnEvent during(dialogs, refill);
    dialogs.CancelSave();
    dialogs.AnswerSave(Pc("copy.gpx").string());
    ChooseFromPopup(List(), 1, "Copy to...");
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].initialName, "sGPX_3.gpx");
    EXPECT_EQ(ReadFile(Pc("copy.gpx")), "content of sGPX_3.gpx");
    dialogs.Verify();
  }
  {
    fs::remove(Out() / "sGPX_1.gpx");
    fs::remove_all(Pc());
    ChooseFormat(6);
    DialogsWithAnEvent during(dialogs, refill);
    dialogs.AnswerSave(Pc("any.gpx").string());
    ChooseFromPopup(List(), 0, "Copy all to... ");
    EXPECT_EQ(krvtest::ListFiles(Pc()), (std::vector<std::string>{"sGPX_2.gpx", "sGPX_3.gpx"}));
    dialogs.Verify();
  }
}

// The popups keep their texts whatever the language: the entries of each, in order.
TEST_F(TransferTab, ByUserThePopupsShowTheSameEntriesInEveryLanguage) {
  using Entries = std::vector<std::string>;
  const Entries log = {"Copy LOG data to...",  "Copy all LOG data to...", "",
                       "Delete this LOG data", "Delete all LOG data",     "",
                       "Copy LOG data from..."};
  const Entries pages = {"Copy to...(zip)", "Copy to...(html)", "", "Delete...", "Delete all...", "", "Mail to friend"};
  const Entries files = {"Copy to...", "Copy all to... ", "", "Delete...", "Delete all..."};
  Start();  // no LOG files, no outputs: "Delete all" does nothing
  dlg.show();
  dlg.activateWindow();
  for (int command : {ID_LANG_ZH_TW, ID_LANG_ZH_CN, ID_LANG_GERMAN, ID_LANG_JAPANESE, ID_LANG_ENGLISH}) {
    SCOPED_TRACE(command);
    dlg.MenuAction(command)->trigger();
    ClickTab(0);
    EXPECT_EQ(ChooseFromPopup(dlg.Ctl<QListWidget>(IDC_LOG_LIST), -1, "Delete all LOG data"), log);
    ClickTab(1);
    ChooseFormat(0);
    EXPECT_EQ(ChooseFromPopup(List(), -1, "Delete all..."), pages);
    ChooseFormat(6);
    EXPECT_EQ(ChooseFromPopup(List(), -1, "Delete all..."), files);
  }
}

TEST_F(TransferTab, CopyToHtmlAfterAShorterRemakeCopiesExactlyWhatThePageNames) {
  using Names = std::vector<std::string>;
  const std::string& S = kStamp;
  MakeAPageThenAShorterRemake();
  ASSERT_FALSE(HasFatalFailure());
  const std::string page = "GM_" + S + ".html";

  const Names package = {page,
                         "GM_" + S + ".zip",
                         "GTK_" + S + "_0.xml",
                         "GTK_" + S + "_0.xml.js",
                         "GTK_" + S + "_1.xml",
                         "GTK_" + S + "_1.xml.js"};
  EXPECT_EQ(krvtest::ListFiles(Out(), "G"), package);
  EXPECT_EQ(krvtest::ListFiles(Trash() / "files"),
            (Names{"GPH_" + S + ".xml", "GPH_" + S + ".xml.js", "GTK_" + S + "_2.xml", "GTK_" + S + "_2.xml.js",
                   "GTK_" + S + "_3.xml", "GTK_" + S + "_3.xml.js"}));

  ClickRow(List(), 0);
  dialogs.AnswerSave(Pc("trip.html").string());
  ChooseFromPopup(List(), 0, "Copy to...(html)");
  const fs::path copied = Pc("GM_" + S);
  const Names named = NamedByPage(page, ReadFile(Out() / page));
  EXPECT_EQ(named.size(), 5u);
  EXPECT_EQ(krvtest::ListFiles(copied), named);
  for (const std::string& name : named) EXPECT_EQ(ReadFile(copied / name), ReadFile(Out() / name)) << name;
  notifier.Verify();
  dialogs.Verify();
}

// A re-make killed while it retires the earlier make's higher-numbered files leaves some of them
// beside the new page: the copy takes the page and what it names, and none of them.
TEST_F(TransferTab, CopyToHtmlBesideLeftoversOfAnEarlierMakeCopiesOnlyWhatThePageNames) {
  using Names = std::vector<std::string>;
  const std::string& S = kStamp;
  const std::string page = "GM_" + S + ".html";
  MakeAPageThenAShorterRemake();
  ASSERT_FALSE(HasFatalFailure());
  const Names named = NamedByPage(page, ReadFile(Out() / page));
  ASSERT_EQ(named.size(), 5u);
  const Names leftoverCases[] = {
      {"GTK_" + S + "_2.xml"},
      {"GTK_" + S + "_2.xml", "GTK_" + S + "_2.xml.js", "GTK_" + S + "_3.xml", "GTK_" + S + "_3.xml.js"},
      {"GPH_" + S + ".xml", "GPH_" + S + ".xml.js", "GTK_" + S + "_3.xml"},
  };
  for (const Names& leftovers : leftoverCases) {
    SCOPED_TRACE(leftovers.front() + ", " + std::to_string(leftovers.size()) + " files left over");
    for (const std::string& name : leftovers) WriteFile(Out() / name, "an earlier make's " + name);
    for (const bool folder : {true, false}) {  // into the page's folder; beside the chosen path
      fs::remove_all(Pc());
      const fs::path copied = Pc("GM_" + S);
      if (!folder) WriteFile(copied, "a file in the way");
      ClickRow(List(), 0);
      dialogs.AnswerSave(Pc("trip.html").string());
      ChooseFromPopup(List(), 0, "Copy to...(html)");
      Names expected = named;
      if (!folder) {
        std::replace(expected.begin(), expected.end(), page, std::string("trip.html"));
        expected.push_back(copied.filename().string());
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(krvtest::ListFiles(folder ? copied : Pc()), expected) << (folder ? "folder" : "beside");
      dialogs.Verify();
    }
    for (const std::string& name : leftovers) fs::remove(Out() / name);
  }
  notifier.Verify();
}
