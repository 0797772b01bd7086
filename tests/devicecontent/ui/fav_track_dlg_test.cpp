// The favourite-track window on the demo device (two tracks): rows, copies to the PC (byte-equal,
// names kept inside the chosen folder), delete with the slot and reference shifts, re-reading on
// re-open, installs from a track file or a GPX file with every message, and the rename dialog,
// all through the list's popup, keys and typed text. Then every popup command once more on the
// rows a user clicked among three tracks.
#include <unistd.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <fstream>

#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "demo/DemoDevice.h"
#include "devicecontent/GpxImport.h"
#include "devicecontent/MftFiles.h"
#include "devicecontent/ui/FavTrackDlg.h"
#include "devicecontent/ui/MftRenameDlg.h"
#include "platform/AtomicFile.h"
#include "support/UnusableFiles.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

using Names = std::vector<std::string>;

// A GPX track "Lake walk" of n points 0.0001 degrees of latitude (about 11 m) apart.
std::string Gpx(int n = 5, const char* name = "Lake walk") {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk>";
  if (name) text += std::string("<name>") + name + "</name>";
  text += "<trkseg>";
  for (int i = 0; i < n; ++i)
    text += "<trkpt lat=\"" + std::to_string(25.0 + i * 0.0001) + "\" lon=\"121.5\"><ele>" + std::to_string(10 + i) +
            "</ele></trkpt>";
  return text + "</trkseg></trk></gpx>\n";
}

std::string Utf16(const std::string& utf8) {
  const std::u16string units = QString::fromStdString(utf8).toStdU16String();
  std::string bytes = "\xFF\xFE";
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

class FavTrackDlgTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    LoadMainTexts(kLangEn);  // the main window's texts, as at start-up
    fs::create_directories(Out());
    g_strOutputDir = g_strWorkDir = g_strListDir = Out().string() + "/";
    ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
    fs::create_directories(Pc());
  }
  void TearDown() override {
    delete g_pFavTrackDlg;
    UiTest::TearDown();
  }
  fs::path Out() const { return Documents() / "KRV505"; }
  fs::path Mft() const { return DeviceDir() / "MFT"; }
  fs::path Pc() const { return tmp.path() / "pc"; }
  DLG_QFT& Open() {
    delete g_pFavTrackDlg;
    g_pFavTrackDlg = new DLG_QFT(nullptr);
    g_pFavTrackDlg->Create(IDD_FAV_TRACK, nullptr);
    g_pFavTrackDlg->show();
    g_bFavTrackDlgOpen = true;
    return *g_pFavTrackDlg;
  }
  DLG_QFT& Dlg() { return *g_pFavTrackDlg; }
  QListWidget* List() { return Ctl<QListWidget>(Dlg(), IDC_QFT_LIST); }
  // The track list's popup, by a right click on the row (-1: below the rows), and its entry.
  void Popup(int row, const char* action) { ChooseFromPopup(List(), row, action); }
  std::string Index() { return ReadFile(Mft() / "HEADER.MFT"); }
  std::string Slot(int k) { return Index().substr(6 + 8 * k, 8); }
  std::string SystemBin() { return ReadFile(DeviceDir() / "SYS" / "SYSTEM.BIN"); }
  // Writes a new name straight into a track file's name field, as another program might.
  void SetStoredName(const std::string& file, const std::string& name) {
    std::string bytes = ReadFile(Mft() / file);
    std::string field(kMftNameSize, '\0');
    field.replace(0, name.size(), name);
    bytes.replace(0, kMftNameSize, field);
    WriteFile(Mft() / file, bytes);
  }
  // Runs "Copy from...(GPX)" on a file holding `bytes`.
  void ImportGpx(const std::string& fileName, const std::string& bytes) {
    WriteFile(Pc() / fileName, bytes);
    dialogs.AnswerOpen((Pc() / fileName).string());
    Popup(-1, "Copy from...(GPX)");
  }
  // "ReName" from the popup of the row; the rename dialog is driven by typing `text` and pressing
  // Complete; then, if it is still open (the entry was rejected), the edit's text is recorded and
  // the dialog cancelled.
  void Rename(int row, const QString& text, QString* shownAfter = nullptr) {
    OnModal([text, shownAfter](KrvDialog& d) {
      d.show();
      auto* edit = Ctl<QLineEdit>(d, IDC_MFT_RENAME_EDIT);
      TypeInto(edit, text);
      ClickButton(Ctl<QPushButton>(d, IDOK));
      if (d.result() == QDialog::Accepted) return static_cast<int>(QDialog::Accepted);
      if (shownAfter) *shownAfter = edit->text();
      return static_cast<int>(QDialog::Rejected);
    });
    Popup(row, "ReName");
  }
};

TEST_F(FavTrackDlgTest, DemoDeviceRowsAndTexts) {
  Open();
  EXPECT_EQ(Dlg().windowTitle().toStdString(), kFavTrackCaption);
  EXPECT_EQ(Rows(List()), (Names{"Harbour loop", "Tea hills"}));
  EXPECT_EQ(List()->selectionMode(), QAbstractItemView::SingleSelection);
  auto* filter = Ctl<QComboBox>(Dlg(), IDC_QFT_FILTER);
  ASSERT_EQ(filter->count(), 11);
  EXPECT_EQ(filter->itemText(0), " Non ");
  EXPECT_EQ(filter->itemText(10), " < 100 ");
  EXPECT_EQ(filter->currentIndex(), 0);
  EXPECT_EQ(Ctl<QLabel>(Dlg(), IDC_QFT_HEADING)->text(),
            "My Favorite Track Manage (Click the right mouse button to open the menu)");

  std::unique_ptr<QMenu> menu(Dlg().BuildListMenu(nullptr));
  std::vector<std::pair<int, std::string>> items;
  for (QAction* a : menu->actions())
    items.push_back({a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString()});
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{ID_QFT_COPY_TO, "Copy to..."},
                                                             {ID_QFT_COPY_ALL_TO, "Copy all to... "},
                                                             {0, ""},
                                                             {ID_QFT_COPY_FROM_MFT, "Copy from...(MFT)"},
                                                             {ID_QFT_COPY_FROM_GPX, "Copy from...(GPX)"},
                                                             {0, ""},
                                                             {ID_QFT_DELETE, "Delete..."},
                                                             {ID_QFT_DELETE_ALL, "Delete all..."},
                                                             {0, ""},
                                                             {ID_QFT_RENAME, "ReName"}}));

  // German and Japanese show English; the Chinese languages their own texts.
  const std::pair<int, const char*> headings[] = {
      {1, "我的最愛軌跡管理 (點擊滑鼠右鍵開啟選單)"},
      {2, "我的最爱轨迹管理 (点击鼠标右键开启选单)"},
      {3, "My Favorite Track Manage (Click the right mouse button to open the menu)"}};
  for (auto [language, heading] : headings) {
    Dlg().ApplyLanguage(language);
    EXPECT_EQ(Ctl<QLabel>(Dlg(), IDC_QFT_HEADING)->text().toStdString(), heading) << language;
  }
  EXPECT_EQ(Ctl<QGroupBox>(Dlg(), IDC_QFT_GPX_GROUP)->title(),
            "Add MFT file from GPX format file, filter parameter (m)");
}

TEST_F(FavTrackDlgTest, CopiesToThePcAreByteEqualAndStayInsideTheChosenFolder) {
  Open();
  dialogs.AnswerSave((Pc() / "whatever.MFT").string());
  Popup(-1, "Copy all to... ");
  EXPECT_EQ(dialogs.Requests().back().title, "Select Save Path only (save file name the same as origin file)...");
  EXPECT_EQ(dialogs.Requests().back().initialName, "Harbour loop");
  EXPECT_EQ(ReadFile(Pc() / "Harbour loop.MFT"), ReadFile(Mft() / "00000000.MFT"));
  EXPECT_EQ(ReadFile(Pc() / "Tea hills.MFT"), ReadFile(Mft() / "00000001.MFT"));
  EXPECT_FALSE(fs::exists(Pc() / "whatever.MFT"));

  // Copy to: cancelled nothing; confirmed, the selected track.
  dialogs.CancelSave();
  Popup(1, "Copy to...");
  dialogs.AnswerSave((Pc() / "one.MFT").string());
  Popup(1, "Copy to...");
  EXPECT_EQ(dialogs.Requests().back().initialName, "Tea hills");
  EXPECT_EQ(dialogs.Requests().back().defaultExtension, "MFT");
  EXPECT_EQ(ReadFile(Pc() / "one.MFT"), ReadFile(Mft() / "00000001.MFT"));

  // A name that reads as a path ends up as a plain file in the chosen folder.
  SetStoredName("00000000.MFT", "../evil");
  Open();
  ASSERT_EQ(Rows(List())[0], "../evil");
  fs::create_directories(Pc() / "inner");
  dialogs.AnswerSave((Pc() / "inner" / "x.MFT").string());
  Popup(1, "Copy all to... ");
  EXPECT_EQ(dialogs.Requests().back().initialName, ".._evil");
  EXPECT_EQ(ReadFile(Pc() / "inner" / ".._evil.MFT"), ReadFile(Mft() / "00000000.MFT"));
  EXPECT_FALSE(fs::exists(Pc() / "evil.MFT"));
  dialogs.CancelSave();
  Popup(0, "Copy to...");
  EXPECT_EQ(dialogs.Requests().back().initialName, ".._evil");

  // A failed copy says so.
  dialogs.AnswerSave((Pc() / "no such folder" / "x.MFT").string());
  notifier.Expect("Save My Favorite Track failed.", "Error", MsgIcon::Error);
  Popup(-1, "Copy all to... ");
}

TEST_F(FavTrackDlgTest, DeleteAsksThenShiftsSlotsAndReferences) {
  Open();
  const std::string slot1 = Slot(1);
  ASSERT_EQ(static_cast<uint8_t>(SystemBin()[84]), 1);  // the device refers to "Tea hills"

  notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::No);
  Popup(0, "Delete...");
  EXPECT_EQ(List()->count(), 2);

  notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes);
  notifier.Expect("Please select file first.", "NOTE", MsgIcon::Warning);
  Popup(-1, "Delete...");  // a click beside the rows selects none
  EXPECT_EQ(List()->count(), 2);

  ClickRow(List(), 0);
  notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes);
  TypeKey(List(), Qt::Key_Delete);
  EXPECT_EQ(Rows(List()), Names{"Tea hills"});
  EXPECT_FALSE(fs::exists(Mft() / "00000000.MFT"));
  EXPECT_EQ(Index()[0], 1);
  EXPECT_EQ(Index()[1], 1);
  EXPECT_EQ(Slot(0), slot1);
  EXPECT_EQ(Slot(1), std::string(8, '\xFF'));
  const std::string sys = SystemBin();
  EXPECT_EQ(static_cast<uint8_t>(sys[84]), 0);  // still "Tea hills", one place down
  EXPECT_EQ(static_cast<uint8_t>(sys[86]), 255);
  EXPECT_EQ(sys[0], 0);

  notifier.ExpectQuestion("Are you sure to delete all My Favorite Track? ", "Delete all My Favorite Track",
                          MsgAnswer::Yes);
  Popup(0, "Delete all...");
  EXPECT_EQ(List()->count(), 0);
  EXPECT_EQ(Index()[0], 0);
  EXPECT_EQ(static_cast<uint8_t>(SystemBin()[84]), 255);
  EXPECT_EQ(SystemBin()[37] & 0x20, 0);
  Popup(-1, "Delete all...");  // empty: no question
}

TEST_F(FavTrackDlgTest, ClosingAndReopeningRereadsTheDeviceFiles) {
  Open();
  ClickCloseButton(&Dlg());
  EXPECT_FALSE(g_bFavTrackDlgOpen);
  SetStoredName("00000001.MFT", "Renamed elsewhere");
  std::string sys = SystemBin();
  sys[84] = 0;
  WriteFile(DeviceDir() / "SYS" / "SYSTEM.BIN", sys);
  Open();
  EXPECT_EQ(Rows(List()), (Names{"Harbour loop", "Renamed elsewhere"}));
  EXPECT_EQ(TheMftStore().systemBin.trackRefA(), 0);
}

TEST_F(FavTrackDlgTest, CopyFromMftInstallsOnlyWholeTrackFiles) {
  Open();
  const std::string before = Index();
  // Not a track file: a message, and the device is not touched.
  const std::string damaged = ReadFile(Mft() / "00000000.MFT");
  for (const std::string& bytes : {std::string("<gpx/>"), damaged.substr(0, damaged.size() - 3), damaged + "xx"}) {
    WriteFile(Pc() / "bad.MFT", bytes);
    dialogs.AnswerOpen((Pc() / "bad.MFT").string());
    notifier.Expect(kMftNotTrackFileText, "Error", MsgIcon::Error);
    Popup(-1, "Copy from...(MFT)");
  }
  EXPECT_EQ(Index(), before);
  EXPECT_FALSE(fs::exists(Mft() / "00000002.MFT"));
  EXPECT_EQ(List()->count(), 2);

  dialogs.CancelOpen();
  Popup(-1, "Copy from...(MFT)");  // silent

  WriteFile(Pc() / "good.MFT", damaged);
  dialogs.AnswerOpen((Pc() / "good.MFT").string());
  Popup(-1, "Copy from...(MFT)");
  EXPECT_EQ(dialogs.Requests().back().title, "Open...");
  EXPECT_EQ(dialogs.Requests().back().filters[0].label, "My Faviate Track (*.MFT)");
  EXPECT_EQ(Rows(List()), (Names{"Harbour loop", "Tea hills", "Harbour loop"}));
  ASSERT_EQ(Index()[0], 3);
  EXPECT_EQ(ReadFile(Mft() / (Slot(2) + ".MFT")), damaged);
}

TEST_F(FavTrackDlgTest, GpxImportAddsARowWithTheCoresBytes) {
  Open();
  struct Case {
    const char* fileName;
    std::string bytes;
  };
  const Case cases[] = {{"walk.gpx", Gpx()}, {"WALK.GPX", Gpx()}, {"walk16.gpx", Utf16(Gpx(7, "Lake walk 16"))}};
  Names expected = Rows(List());
  for (const Case& c : cases) {
    const size_t rows = static_cast<size_t>(List()->count());
    const GpxImportOutcome core = BuildMftFromGpx(c.bytes, 0, rows);
    ASSERT_EQ(core.result, GpxImportResult::Ok) << c.fileName;
    ImportGpx(c.fileName, c.bytes);
    expected.push_back(core.name);
    EXPECT_EQ(Rows(List()), expected) << c.fileName;
    EXPECT_EQ(ReadFile(Mft() / (Slot(static_cast<int>(rows)) + ".MFT")), core.trackFile) << c.fileName;
    EXPECT_EQ(ReadFile(Out() / kGpxTempFileName), core.trackFile);
  }
  EXPECT_EQ(expected[2], "Lake walk");
  EXPECT_EQ(expected[4], "Lake walk 16");
  EXPECT_EQ(dialogs.Requests().back().filters[0].label, "GPX File (*.GPX)");

  // Without a name: GPX_MFT and the number of rows; the filter's chosen entry counts, typed text not.
  auto* filter = Ctl<QComboBox>(Dlg(), IDC_QFT_FILTER);
  TypeInto(filter->lineEdit(), " < 100 ");
  ImportGpx("noname.gpx", Gpx(20, nullptr));
  EXPECT_EQ(Rows(List()).back(), "GPX_MFT05");
  EXPECT_EQ(ReadFile(Mft() / (Slot(5) + ".MFT")), BuildMftFromGpx(Gpx(20, nullptr), 0, 5).trackFile);
  ChooseEntry(filter, 2);  // < 20 m: every second point of 11 m steps
  ImportGpx("thin.gpx", Gpx(20, "Thin"));
  const std::string thin = ReadFile(Mft() / (Slot(6) + ".MFT"));
  EXPECT_EQ(thin, BuildMftFromGpx(Gpx(20, "Thin"), 2, 6).trackFile);
  EXPECT_LT(thin.size(), BuildMftFromGpx(Gpx(20, "Thin"), 0, 6).trackFile.size());
}

TEST_F(FavTrackDlgTest, WhatTheTrackLeavesOfTheFileIsToldAfterTheInstall) {
  std::string segments = Gpx(3, "Three parts");
  const std::string seg =
      segments.substr(segments.find("<trkseg>"), segments.find("</trk>") - segments.find("<trkseg>"));
  segments.insert(segments.find("</trk>"), seg + seg);
  const struct {
    const char* what;
    std::string bytes;
    const char* message;  // null: nothing is left out
    size_t points;
  } cases[] = {
      {"6000 points", Gpx(6000, "Long walk"),
       "The track holds 4810 of the 6000 track points of the file.\n"
       "Left out: 1190 points of its segment (the device holds at most 4810 points).",
       4810},
      {"three segments", segments,
       "The track holds 3 of the 9 track points of the file.\n"
       "Left out: 6 points of other track segments (only one segment is taken).",
       3},
      {"one whole segment", Gpx(7, "Short"), nullptr, 7},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int rows = List()->count();
    if (c.message) notifier.Expect(c.message, "NOTE", MsgIcon::Information);
    ImportGpx("walk.gpx", c.bytes);
    notifier.Verify();
    ASSERT_EQ(List()->count(), rows + 1);
    const std::string installed = ReadFile(Mft() / (Slot(static_cast<size_t>(rows)) + ".MFT"));
    EXPECT_EQ(installed.size(), kMftTrackHeaderSize + c.points * kMftPointSize);
  }
}

TEST_F(FavTrackDlgTest, EveryGpxFailureShowsItsMessageAndLeavesTheDevice) {
  Open();
  const std::string before = Index();
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    const char* caption;
    MsgIcon icon;
  };
  const Case cases[] = {
      {"binary", std::string("<gpx>\0\0\0", 8) + std::string(200, 'x'),
       "Error converting file to string (may contain binary data)", "ERROR", MsgIcon::Error},
      {"not xml", "this is no xml", "Unable parse this GPX file.(1)", "ERROR", MsgIcon::Error},
      {"no gpx", "<Gpx><trk/></Gpx>", "Unable parse this GPX file.(No <gpx>)", "ERROR", MsgIcon::Error},
      {"no trk", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>", "Unable parse this GPX file.(No <trk>)", "ERROR",
       MsgIcon::Error},
      {"no trkseg", "<gpx><trk><name>x</name></trk></gpx>", "Unable parse this GPX file.(No <trkseg>)", "ERROR",
       MsgIcon::Error},
      {"no trkpt", "<gpx><trk><trkseg></trkseg></trk></gpx>", "No Track point in this GPX file.", "NOTE",
       MsgIcon::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    notifier.Expect(c.message, c.caption, c.icon);
    ImportGpx("bad.gpx", c.bytes);
    notifier.Verify();
  }
  // Unreadable, not a file, temporary file not creatable.
  for (const fs::path& unreadable : {Pc() / "missing.gpx", Pc()}) {
    dialogs.AnswerOpen(unreadable.string());
    notifier.Expect("unable to open file!", "ERROR", MsgIcon::Error);
    Popup(-1, "Copy from...(GPX)");
  }
  g_strOutputDir = (tmp.path() / "no output folder").string() + "/";
  notifier.Expect("Creat Temp_MFT file failed.", "ERROR", MsgIcon::Error);
  ImportGpx("walk.gpx", Gpx());
  EXPECT_EQ(Index(), before);
  EXPECT_EQ(List()->count(), 2);
  dialogs.CancelOpen();
  Popup(-1, "Copy from...(GPX)");  // silent

  // A full index: the install's own message.
  g_strOutputDir = Out().string() + "/";
  std::string full = Index();
  full[0] = full[1] = 20;
  WriteFile(Mft() / "HEADER.MFT", full);
  Open();
  notifier.Expect("My Favorite Track is full, please delete the old one first.", "NOTE", MsgIcon::Warning);
  ImportGpx("walk.gpx", Gpx());
}

TEST_F(FavTrackDlgTest, GpxFilesOfAnySizeImport) {
  // 5000 points and then blank lines up to 129 MiB: the import takes the first 4810 points.
  const std::string gpx = Gpx(5000, "Long walk");
  {
    std::ofstream out(Pc() / "big.gpx", std::ios::binary);
    out << gpx;
    const std::string blanks(1 << 20, '\n');
    for (int i = 0; i < 129; ++i) out << blanks;
    ASSERT_TRUE(out.good());
  }
  ASSERT_GT(fs::file_size(Pc() / "big.gpx"), 128u << 20);
  Open();
  dialogs.AnswerOpen((Pc() / "big.gpx").string());
  notifier.Expect(
      "The track holds 4810 of the 5000 track points of the file.\n"
      "Left out: 190 points of its segment (the device holds at most 4810 points).",
      "NOTE", MsgIcon::Information);
  Popup(-1, "Copy from...(GPX)");
  ASSERT_EQ(List()->count(), 3);
  EXPECT_EQ(Rows(List()).back(), "Long walk");
  const std::string installed = ReadFile(Mft() / (Slot(2) + ".MFT"));
  EXPECT_EQ(installed.size(), kMftTrackHeaderSize + kGpxImportMaxPoints * kMftPointSize);
  EXPECT_EQ(installed, BuildMftFromGpx(gpx, 0, 2).trackFile);
}

TEST_F(FavTrackDlgTest, OpeningTheWindowRemovesOurStaleTemporariesInMft) {
  // What a kill in the middle of a write leaves (another process's temporaries), beside files of
  // the user's with similar names and one of this process, which would be a writer at work.
  const long other = 999999990;  // above any pid_max: a writer that is gone
  const std::string stale[] = {OwnTempName("HEADER.MFT", other, 3, 0xdeadbeef),
                               OwnTempName("00000002.MFT", other + 1, 0, 0x12345678)};
  const std::string kept[] = {".HEADER.MFT.tmp", "00000002.MFT.tmp", ".HEADER.MFT.4242.3.deadbeef.tmp.bak",
                              OwnTempName("HEADER.MFT", ::getpid(), 0, 0xabcdef01)};
  for (const std::string& name : stale) WriteFile(Mft() / name, "half");
  for (const std::string& name : kept) WriteFile(Mft() / name, "mine");
  Open();
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(Mft() / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFile(Mft() / name), "mine") << name;
  EXPECT_EQ(List()->count(), 2);
}

TEST_F(FavTrackDlgTest, RenameChecksTheNameAndRewritesOnlyTheNameField) {
  Open();
  notifier.Expect("Please select one file first.", "NOTE", MsgIcon::Warning);
  Popup(-1, "ReName");

  const std::string original = ReadFile(Mft() / "00000001.MFT");
  Rename(1, "Lake 2013-06 Hi!");  // 16 characters
  EXPECT_EQ(Rows(List())[1], "Lake 2013-06 Hi!");
  std::string renamed = ReadFile(Mft() / "00000001.MFT");
  EXPECT_EQ(renamed.substr(0, kMftNameSize), std::string("Lake 2013-06 Hi!") + std::string(4, '\0'));
  EXPECT_EQ(renamed.substr(kMftNameSize), original.substr(kMftNameSize));

  struct Rejected {
    const char* typed;
    const char* message;
    const char* caption;
  };
  const Rejected rejected[] = {
      {"Lake:2", "MFT File Name must make up of:\n'A'~'Z', 'a'~'z', '0'~'9',\nand ' ', ',', '.', '-', '!', '?', '='",
       "ERROR"},
      {"Lake/2", "MFT File Name must make up of:\n'A'~'Z', 'a'~'z', '0'~'9',\nand ' ', ',', '.', '-', '!', '?', '='",
       "ERROR"},
      {"Seeblick \xC3\xBC",
       "MFT File Name must make up of:\n'A'~'Z', 'a'~'z', '0'~'9',\nand ' ', ',', '.', '-', '!', '?', '='", "ERROR"},
      {"", "MFT File Name length min: 1 character", "Error"},
  };
  for (const Rejected& r : rejected) {
    SCOPED_TRACE(r.typed);
    QString shown;
    notifier.Expect(r.message, r.caption, MsgIcon::Error);
    Rename(1, QString::fromUtf8(r.typed), &shown);
    EXPECT_EQ(shown, "Lake 2013-06 Hi!");  // the previous name is back
    EXPECT_EQ(ReadFile(Mft() / "00000001.MFT"), renamed);
  }

  Rename(1, "ABCDEFGHIJ,.-!?=12");  // exactly 18
  EXPECT_EQ(Rows(List())[1], "ABCDEFGHIJ,.-!?=12");
  EXPECT_EQ(ReadFile(Mft() / "00000001.MFT").substr(0, kMftNameSize), std::string("ABCDEFGHIJ,.-!?=12\0\0", 20));

  // Nineteen typed characters cannot get in: the edit holds 18.
  CDLG_MFT_RENAME dlg("x");
  dlg.show();
  TypeInto(Ctl<QLineEdit>(dlg, IDC_MFT_RENAME_EDIT), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(Ctl<QLineEdit>(dlg, IDC_MFT_RENAME_EDIT)->text().size(), 18);
  EXPECT_EQ(Ctl<QPushButton>(dlg, IDOK)->text(), "Complete");
  EXPECT_EQ(Ctl<QLabel>(dlg, IDC_MFT_RENAME_LABEL)->text(), "New File Name");

  // A track file shorter than its header: the numbered message, the file unchanged.
  WriteFile(Mft() / "00000000.MFT", "short");
  notifier.Expect("Can't access the selected My Favorite Track file.(2)", "ERROR", MsgIcon::Error);
  Rename(0, "New");
  EXPECT_EQ(ReadFile(Mft() / "00000000.MFT"), "short");
}

// ---- as a user: clicks on rows, the popup, the Delete key ----

// Three tracks whose file numbers are not their slots, and SYSTEM.BIN referring to slots 2 (A)
// and 1 (B), so a delete shows which tracks moved and which reference went.
class FavTrackDlgByUser : public FavTrackDlgTest {
 protected:
  // The device as above, an empty PC folder and the window opened on them (`beforeOpen` changes
  // the device first).
  void Fresh(const std::function<void()>& beforeOpen = {}) {
    fs::remove_all(Pc());
    fs::create_directories(Pc());
    fs::remove_all(Mft());
    fs::create_directories(Mft());
    MftIndex index;
    index.ClearSlots();
    index.trackCount = index.nextSlot = 3;
    index.nextNumber = 8;
    for (size_t k = 0; k < 3; ++k) {
      index.SetSlot(k, kNumbers[k]);
      MftTrackHeader header;
      header.name = EncodeMftName(kNames[k]);
      std::vector<MftPoint> points;
      for (int i = 0; i <= static_cast<int>(k) + 2; ++i)
        points.push_back({250000000 + i * 1000 + static_cast<int>(k), 1215000000, static_cast<int16_t>(10 + i)});
      header.lastLatitude = points.back().latitude;
      header.lastLongitude = points.back().longitude;
      tracks[k] = BuildMftTrackFile(header, points);
      WriteFile(Mft() / TrackFile(k), tracks[k]);
    }
    const auto bytes = index.Serialize();
    WriteFile(Mft() / "HEADER.MFT", std::string(bytes.begin(), bytes.end()));
    std::string sys = SystemBin();
    sys[84] = 2;  // reference A: slot 2
    sys[85] = 1;
    sys[86] = 1;  // reference B: slot 1
    sys[37] = static_cast<char>(sys[37] | 0x21);
    WriteFile(DeviceDir() / "SYS" / "SYSTEM.BIN", sys);
    systemBin = sys;
    if (beforeOpen) beforeOpen();
    Open();
    Dlg().activateWindow();
  }
  static std::string TrackFile(size_t k) { return Format8(kNumbers[k]) + ".MFT"; }
  static std::string Format8(uint32_t n) {
    std::string digits = std::to_string(n);
    return std::string(8 - digits.size(), '0') + digits;
  }
  // The MFT folder as file name -> bytes.
  std::map<std::string, std::string> MftFolder() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(Mft())) files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  }
  // What HEADER.MFT must hold with the given tracks (of the three) left in this order.
  std::string IndexOf(const std::vector<size_t>& kept) {
    MftIndex index;
    index.ClearSlots();
    index.trackCount = index.nextSlot = static_cast<uint8_t>(kept.size());
    index.nextNumber = 8;
    for (size_t i = 0; i < kept.size(); ++i) index.SetSlot(i, kNumbers[kept[i]]);
    const auto bytes = index.Serialize();
    return std::string(bytes.begin(), bytes.end());
  }
  // The device's MFT folder with the given tracks left, byte for byte.
  std::map<std::string, std::string> FolderOf(const std::vector<size_t>& kept) {
    std::map<std::string, std::string> files{{"HEADER.MFT", IndexOf(kept)}};
    for (size_t k : kept) files[TrackFile(k)] = tracks[k];
    return files;
  }
  // SYSTEM.BIN as written after the change: byte 0 is 0, the references as given.
  std::string SystemBinWith(uint8_t refA, uint8_t refAState, uint8_t refB, bool refBOn) {
    std::string sys = systemBin;
    sys[0] = 0;
    sys[84] = static_cast<char>(refA);
    sys[85] = static_cast<char>(refAState);
    sys[86] = static_cast<char>(refB);
    sys[37] = static_cast<char>(refBOn ? sys[37] | 0x20 : sys[37] & ~0x20);
    return sys;
  }

  static constexpr uint32_t kNumbers[3] = {4, 7, 2};
  static constexpr const char* kNames[3] = {"North ridge", "Middle lake", "South bay"};
  std::string tracks[3];
  std::string systemBin;
};

TEST_F(FavTrackDlgByUser, EveryPopupCommandActsOnTheRowsTheUserClicked) {
  using Folder = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    std::vector<int> clicks;  // rows clicked before (a plain click, then Control-clicks)
    int popupRow;             // where the right click goes (-1: below the rows)
    const char* action;       // popup entry; nullptr: the Delete key in the list
    std::function<void()> script;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"Delete... on the middle row deletes only that track",
       {1},
       1,
       "Delete...",
       [&] { notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes); },
       [&] {
         EXPECT_EQ(Rows(List()), (Names{"North ridge", "South bay"}));
         EXPECT_EQ(MftFolder(), FolderOf({0, 2}));
         // A (slot 2) moves down with its track; B named the deleted slot and is released.
         EXPECT_EQ(SystemBin(), SystemBinWith(1, 1, 255, false));
       }},
      {"the Delete key on the first row",
       {0},
       -1,
       nullptr,
       [&] { notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes); },
       [&] {
         EXPECT_EQ(Rows(List()), (Names{"Middle lake", "South bay"}));
         EXPECT_EQ(MftFolder(), FolderOf({1, 2}));
         EXPECT_EQ(SystemBin(), SystemBinWith(1, 1, 0, true));
       }},
      {"Delete... on the last row, answered No",
       {2},
       2,
       "Delete...",
       [&] { notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::No); },
       [&] {
         EXPECT_EQ(MftFolder(), FolderOf({0, 1, 2}));
         EXPECT_EQ(SystemBin(), systemBin);
       }},
      {"Delete all...",
       {},
       0,
       "Delete all...",
       [&] {
         notifier.ExpectQuestion("Are you sure to delete all My Favorite Track? ", "Delete all My Favorite Track",
                                 MsgAnswer::Yes);
       },
       [&] {
         EXPECT_EQ(List()->count(), 0);
         Folder folder = MftFolder();
         EXPECT_EQ(folder.size(), 1u);
         EXPECT_EQ(static_cast<uint8_t>(folder["HEADER.MFT"][0]), 0);
         EXPECT_EQ(SystemBin(), SystemBinWith(255, 0, 255, false));
       }},
      {"Copy to... on the last row",
       {2},
       2,
       "Copy to...",
       [&] { dialogs.AnswerSave((Pc() / "copy.MFT").string()); },
       [&] {
         EXPECT_EQ(dialogs.Requests().back().initialName, "South bay");
         EXPECT_EQ(krvtest::ListFiles(Pc()), Names{"copy.MFT"});
         EXPECT_EQ(ReadFile(Pc() / "copy.MFT"), tracks[2]);
         EXPECT_EQ(MftFolder(), FolderOf({0, 1, 2}));
       }},
      {"Copy all to... from the popup of the first row",
       {},
       0,
       "Copy all to... ",
       [&] { dialogs.AnswerSave((Pc() / "any name.MFT").string()); },
       [&] {
         EXPECT_EQ(krvtest::ListFiles(Pc()), (Names{"Middle lake.MFT", "North ridge.MFT", "South bay.MFT"}));
         EXPECT_EQ(ReadFile(Pc() / "North ridge.MFT"), tracks[0]);
         EXPECT_EQ(ReadFile(Pc() / "South bay.MFT"), tracks[2]);
       }},
      {"Copy from...(MFT) from below the rows",
       {},
       -1,
       "Copy from...(MFT)",
       [&] {
         WriteFile(Pc() / "in.MFT", tracks[0]);
         dialogs.AnswerOpen((Pc() / "in.MFT").string());
       },
       [&] {
         EXPECT_EQ(Rows(List()), (Names{"North ridge", "Middle lake", "South bay", "North ridge"}));
         Folder expected = FolderOf({0, 1, 2});
         expected.erase("HEADER.MFT");
         expected["00000008.MFT"] = tracks[0];
         Folder folder = MftFolder();
         EXPECT_EQ(folder["HEADER.MFT"].substr(6 + 3 * 8, 8), "00000008");
         folder.erase("HEADER.MFT");
         EXPECT_EQ(folder, expected);
       }},
      {"ReName on the middle row, typed in the rename dialog",
       {1},
       1,
       "ReName",
       [&] {
         OnModal([](KrvDialog& d) {
           d.show();
           auto* edit = Ctl<QLineEdit>(d, IDC_MFT_RENAME_EDIT);
           edit->setFocus();
           edit->selectAll();
           TypeText(edit, "Lake 2");
           ClickButton(Ctl<QPushButton>(d, IDOK));
           return d.result();
         });
       },
       [&] {
         EXPECT_EQ(Rows(List()), (Names{"North ridge", "Lake 2", "South bay"}));
         Folder expected = FolderOf({0, 1, 2});
         expected[TrackFile(1)].replace(0, kMftNameSize, std::string("Lake 2") + std::string(14, '\0'));
         EXPECT_EQ(MftFolder(), expected);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    ClickRows(List(), c.clicks);
    c.script();
    if (c.action) {
      ChooseFromPopup(List(), c.popupRow, c.action);
    } else {
      TypeKey(List(), Qt::Key_Delete);
    }
    c.check();
    notifier.Verify();
    dialogs.Verify();
  }
}

// A device file a command would read or change that is another user's link, a FIFO or a folder,
// whether there when the window opened or put there since: the command says that the file cannot
// be used, naming it, and nothing changes on the device or in the file a link names. Before, an
// index that was another user's link made the install say the store was full, and a delete went
// on without a SYSTEM.BIN it could not read, its references left naming the wrong slots.
TEST_F(FavTrackDlgByUser, AFileThatCannotBeUsedIsNamedAndNothingChanges) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user is made by root";
  enum class Command { Install, Delete, DeleteAll, Rename, CopyTo };
  const struct {
    Command command;
    const char* file;  // under KRV505
    bool atOpen;       // there when the window opened
  } cases[] = {
      {Command::Install, "MFT/HEADER.MFT", true},   {Command::Install, "MFT/00000008.MFT", false},
      {Command::Delete, "SYS/SYSTEM.BIN", true},    {Command::Delete, "SYS/SYSTEM.BIN", false},
      {Command::Delete, "MFT/HEADER.MFT", false},   {Command::Delete, "MFT/00000007.MFT", false},
      {Command::DeleteAll, "SYS/SYSTEM.BIN", true}, {Command::DeleteAll, "MFT/00000002.MFT", false},
      {Command::Rename, "MFT/00000007.MFT", false}, {Command::CopyTo, "MFT/00000007.MFT", false},
  };
  for (const auto& c : cases) {
    for (const krvtest::Unusable u : krvtest::kUnusableKinds) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.command) << " " << c.file << " as "
                                      << krvtest::UnusableName(u) << (c.atOpen ? " at the open" : ""));
      const fs::path at = DeviceDir() / c.file;
      const fs::path chosen = tmp.path() / "chosen" / at.filename();
      std::string chosenBytes;
      const auto plant = [&] {
        fs::remove_all(chosen.parent_path());
        fs::create_directories(chosen.parent_path());
        WriteFile(chosen, fs::exists(at) ? ReadFile(at) : std::string("a file of that user's"));
        chosenBytes = ReadFile(chosen);
        ASSERT_TRUE(krvtest::PlantUnusable(at, u, chosen));
      };
      if (c.atOpen) {
        Fresh(plant);
      } else {
        Fresh();
        plant();
      }
      const std::map<std::string, std::string> mftBefore = krvtest::ReadFolder(Mft());
      const std::map<std::string, std::string> sysBefore = krvtest::ReadFolder(DeviceDir() / "SYS");
      const int row = c.atOpen && c.command == Command::Install ? -1 : 1;
      const char* action = nullptr;
      switch (c.command) {
        case Command::Install:
          action = "Copy from...(MFT)";
          break;
        case Command::Delete:
          action = "Delete...";
          notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes);
          break;
        case Command::DeleteAll:
          action = "Delete all...";
          notifier.ExpectQuestion("Are you sure to delete all My Favorite Track? ", "Delete all My Favorite Track",
                                  MsgAnswer::Yes);
          break;
        case Command::Rename:
          action = "ReName";
          OnModal([](KrvDialog& d) {
            d.show();
            auto* edit = Ctl<QLineEdit>(d, IDC_MFT_RENAME_EDIT);
            edit->setFocus();
            edit->selectAll();
            TypeText(edit, "Lake 2");
            ClickButton(Ctl<QPushButton>(d, IDOK));
            return d.result();
          });
          break;
        case Command::CopyTo:
          action = "Copy to...";
          dialogs.AnswerSave((Pc() / "copy.MFT").string());
          break;
      }
      notifier.Expect(krvtest::UnusableMessage(at, u), "ERROR", MsgIcon::Error);
      if (c.command == Command::CopyTo) notifier.Expect("Save My Favorite Track failed.", "Error", MsgIcon::Error);
      if (row >= 0) ClickRows(List(), {row});
      ChooseFromPopup(List(), row, action);
      notifier.Verify();
      dialogs.Verify();
      EXPECT_EQ(krvtest::ReadFolder(Mft()), mftBefore);
      EXPECT_EQ(krvtest::ReadFolder(DeviceDir() / "SYS"), sysBefore);
      EXPECT_EQ(ReadFile(chosen), chosenBytes);
      EXPECT_EQ(krvtest::ListFiles(chosen.parent_path()), Names{at.filename().string()});
      EXPECT_EQ(krvtest::ListFiles(Pc()), Names{});
      fs::remove_all(at);
    }
  }
}

// A close asked while a dialog of the window is up (a compositor sends it whatever the toolkit's
// modal state) is refused, and the command goes on; a window that goes all the same (hidden by
// the program) has the dialog's answer dropped, so nothing it started reaches the device.
TEST_F(FavTrackDlgByUser, NoCloseWhileItsDialogIsUpAndNoWriteAfterItWent) {
  const fs::path gpx = Pc() / "walk.gpx";
  const auto closeWindow = [&] { ClickCloseButton(&Dlg()); };
  const auto hideWindow = [&] { Dlg().hide(); };
  struct Case {
    const char* what;
    std::vector<int> clicks;
    int popupRow;
    const char* action;
    bool fileDialog;  // else the question box
    std::function<void()> meanwhile;
    bool stays;  // the window stays open and the command does its work
  };
  const Case cases[] = {
      {"closed while the GPX open dialog is up", {}, -1, "Copy from...(GPX)", true, closeWindow, true},
      {"hidden while the GPX open dialog is up", {}, -1, "Copy from...(GPX)", true, hideWindow, false},
      {"closed while Delete asks", {1}, 1, "Delete...", false, closeWindow, true},
      {"hidden while Delete asks", {1}, 1, "Delete...", false, hideWindow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    WriteFile(gpx, Gpx());
    ClickRows(List(), c.clicks);
    if (c.fileDialog) {
      dialogs.WhileUp(c.meanwhile);
      dialogs.AnswerOpen(gpx.string());
    } else {
      notifier.WhileUp(c.meanwhile);
      notifier.ExpectQuestion("Are you sure?", "Delete My Favorite Track", MsgAnswer::Yes);
    }
    ChooseFromPopup(List(), c.popupRow, c.action);
    notifier.Verify();
    dialogs.Verify();
    EXPECT_EQ(Dlg().isVisible(), c.stays);
    if (c.stays) {
      EXPECT_TRUE(g_bFavTrackDlgOpen);
    }
    if (!c.stays) {
      EXPECT_EQ(MftFolder(), FolderOf({0, 1, 2}));
      EXPECT_EQ(SystemBin(), systemBin);
    } else if (c.fileDialog) {
      EXPECT_EQ(Rows(List()), (Names{"North ridge", "Middle lake", "South bay", "Lake walk"}));
      EXPECT_EQ(MftFolder().size(), 5u);
    } else {
      EXPECT_EQ(MftFolder(), FolderOf({0, 2}));
    }
  }
}

}  // namespace
