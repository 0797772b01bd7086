// The LOG Data Manage tab driven through the main window: the LOG list built from a fixture
// device, and the copy, delete and import commands with their dialogs and messages; then those
// commands once more as a user gives them (clicks on rows and buttons, the popup, the Delete key).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "app/KrvToolDlg.h"
#include "common/Settings.h"
#include "device/LogStore.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

// Row names as the list shows them: a day folder and a time-named .TES file, relative to the
// device folder. kA to kD sort in that order, and kA and kB share the day folder 20130325, so
// deleting both empties that folder.
const std::string kA = "20130325/10_20_30.TES";
const std::string kB = "20130325/12_00_00.TES";
const std::string kC = "20130326/23_40_00.TES";
const std::string kD = "20130402/09_00_00.TES";

// Each test gets its own main window. SetUp points g_szStartDir at the start folder before any
// device is made there, so the list and the LOG commands work on the device the test builds under
// it.
class LogManageTab : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
  }
  // Writes the given files into a device under the start folder and rebuilds the list. The list
  // does not follow later changes on its own, so tests that change the device by hand call
  // RefreshLogList again. An empty map still leaves the SYS folder, as the refused-import test
  // shows.
  void Make(const std::map<std::string, std::string>& files) {
    FixtureDevice device;
    device.files = files;
    MakeDevice(StartDir(), device);
    dlg.RefreshLogList();
  }
  QListWidget* List() { return Ctl<QListWidget>(dlg, IDC_LOG_LIST); }
  // Creates tmp/pc on every call, so a test can write or save there without making the folder
  // first. The returned file need not exist.
  fs::path Pc(const std::string& name) {
    fs::create_directories(tmp / "pc");
    return tmp / "pc" / name;
  }
  CKrvToolDlg dlg;
};

// A file the test process cannot delete: immutable as root, else in a read-only folder.
class Undeletable {
 public:
  // As root, folder permissions do not stop a delete, so the immutable flag is added to the flags
  // read first; the comma expression sets it only after the read succeeded. Otherwise the parent
  // folder loses its write bits, which blocks unlinking any file in it. m_ok reports whether the
  // chosen way worked.
  explicit Undeletable(const fs::path& file) : m_file(file) {
    if (geteuid() == 0) {
      m_fd = open(file.c_str(), O_RDONLY);
      int flags = 0;
      m_ok = m_fd >= 0 && ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 &&
             (flags |= FS_IMMUTABLE_FL, ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0);
    } else {
      m_ok = chmod(file.parent_path().c_str(), 0555) == 0;
    }
  }
  // Undoes whichever way was used: clears the immutable flag through the descriptor kept open for
  // this, or gives the folder its write bit back, so the temporary tree can be removed afterwards.
  ~Undeletable() {
    if (m_fd >= 0) {
      int flags = 0;
      if (ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
      }
      close(m_fd);
    } else {
      chmod(m_file.parent_path().c_str(), 0755);
    }
  }
  bool ok() const { return m_ok; }

 private:
  fs::path m_file;
  // Stays -1 when no descriptor was opened; the destructor then takes the folder branch.
  int m_fd = -1;
  bool m_ok = false;
};

}  // namespace

// Rows are only *.TES files in day folders, sorted by name, so kC comes after kA although it is
// written first. Files of 10 and 15 bytes are removed, along with a day folder they leave empty.
// Other files, the MFT and SYS folders and a .TES file directly in the device folder are kept and
// not listed.
TEST_F(LogManageTab, ListShowsDayFolderRowsNewestLastAndClearsShortFiles) {
  FixtureDevice device;
  device.files = {
      {kC, LogBytes(10, 2013, 3, 26, 23, 40, 0)},  // the later day, written first
      {kA, LogBytes(10)},
      {"20130325/11_00_00.TES", std::string(10, 'x')},  // no whole record: deleted
      {"20130327/01_00_00.TES", std::string(15, 'x')},  // the day's only file: the day goes too
      {"20130328/notes.txt", "not a LOG file"},         // no LOG file: not touched
      {"20130329/12_00_00.tes", LogBytes(1)},           // "*.TES" ignores case
      {"MFT/HEADER.MFT", "marks"},
      {"loose.TES", LogBytes(2)},  // a file in the device folder itself is no day folder
  };
  MakeDevice(StartDir(), device);
  // A directory whose name ends in .TES must not be taken for a LOG file; it gives no row.
  fs::create_directories(DeviceDir() / "20130330" / "sub.TES");  // a folder named like a LOG file
  dlg.RefreshLogList();
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{kA, kC, "20130329/12_00_00.tes"}));
  // The newest LOG is the last row, here the lower-case .tes file of the latest day.
  EXPECT_EQ(g_strNewestLog, "20130329/12_00_00.tes");
  EXPECT_FALSE(fs::exists(DeviceDir() / "20130325" / "11_00_00.TES"));
  EXPECT_FALSE(fs::exists(DeviceDir() / "20130327"));
  EXPECT_TRUE(fs::exists(DeviceDir() / "20130328" / "notes.txt"));
  EXPECT_TRUE(fs::exists(DeviceDir() / "MFT" / "HEADER.MFT"));
  EXPECT_TRUE(fs::exists(DeviceDir() / "SYS" / "SYS.BIN"));
  EXPECT_TRUE(fs::exists(DeviceDir() / "loose.TES"));
}

// Renames the device folder to an all-lower-case name; the rebuilt list still finds kA inside it.
TEST_F(LogManageTab, DeviceFolderIsFoundWhateverItsCase) {
  Make({{kA, LogBytes(3)}});
  fs::rename(DeviceDir(), StartDir() / "krv505");
  dlg.RefreshLogList();
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kA});
}

// A rebuild that yields no rows leaves g_strNewestLog as it was, both for an empty device and for
// a device folder that no longer exists.
TEST_F(LogManageTab, RebuildWithoutRowsKeepsTheNewestLog) {
  Make({});
  g_strNewestLog = kA;
  dlg.RefreshLogList();
  EXPECT_TRUE(Rows(List()).empty());
  EXPECT_EQ(g_strNewestLog, kA);
  fs::remove_all(DeviceDir());  // unreadable device folder: empty list, newest kept
  dlg.RefreshLogList();
  EXPECT_TRUE(Rows(List()).empty());
  EXPECT_EQ(g_strNewestLog, kA);
}

// Both file lists of the main window: Arial 14 in pure blue; only the output names are underlined.
TEST_F(LogManageTab, FileListsAreArialInBlueAndOnlyOutputNamesUnderlined) {
  // Each pair is a list's control id and whether its font must be underlined.
  const std::pair<int, bool> lists[] = {{IDC_LOG_LIST, false}, {IDC_OUTPUT_LIST, true}};
  for (auto [id, underlined] : lists) {
    const QListWidget* list = Ctl<QListWidget>(dlg, id);
    EXPECT_EQ(list->font().family(), "Arial") << id;
    EXPECT_EQ(list->font().pixelSize(), 14) << id;
    EXPECT_EQ(list->font().underline(), underlined) << id;
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0, 0, 255)) << id;
  }
}

// The caller owns the built menu; unique_ptr deletes it. Each action is recorded as its command id
// from data() with its text. A separator is recorded as 0, so separators match the {0, ""}
// entries.
TEST_F(LogManageTab, PopupMenuOffersTheFiveCommandsInOrder) {
  std::unique_ptr<QMenu> menu(dlg.BuildLogListMenu(nullptr));
  std::vector<std::pair<int, std::string>> items;
  for (QAction* a : menu->actions())
    items.push_back({a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString()});
  const std::vector<std::pair<int, std::string>> expected = {
      {ID_LOG_COPY_TO, "Copy LOG data to..."},    {ID_LOG_COPY_ALL_TO, "Copy all LOG data to..."}, {0, ""},
      {ID_LOG_DELETE, "Delete this LOG data"},    {ID_LOG_DELETE_ALL, "Delete all LOG data"},      {0, ""},
      {ID_LOG_COPY_FROM, "Copy LOG data from..."}};
  EXPECT_EQ(items, expected);
}

// Asks once per selected row in row order until a save succeeds. The first dialog is cancelled,
// the second answered, and kC is never asked for. The proposed name is the row name with '/'
// turned into '_', e.g. 20130325/10_20_30.TES becomes 20130325_10_20_30.TES.
TEST_F(LogManageTab, CopyToAsksForEachSelectedRowUntilOneIsSaved) {
  Make({{kA, LogBytes(3)}, {kB, LogBytes(4, 2013, 3, 25, 12, 0, 0)}, {kC, LogBytes(5, 2013, 3, 26, 23, 40, 0)}});
  SelectRows(List(), {kA, kB, kC});
  // Queued answers are used in order: a cancel for kA, then a file name for kB.
  dialogs.CancelSave();
  dialogs.AnswerSave(Pc("second.TES").string());
  dlg.OnCommand(ID_LOG_COPY_TO);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].title, "Save As...");
  EXPECT_EQ(dialogs.Requests()[0].initialName, "20130325_10_20_30.TES");
  EXPECT_EQ(dialogs.Requests()[1].initialName, "20130325_12_00_00.TES");
  EXPECT_EQ(dialogs.Requests()[0].defaultExtension, "TES");
  ASSERT_EQ(dialogs.Requests()[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].filters[0].label, "KRV-505 LOG File (*.TES)");
  EXPECT_TRUE(dialogs.Requests()[0].overwritePrompt);
  EXPECT_EQ(ReadFile(Pc("second.TES")), ReadFile(DeviceDir() / kB));
  EXPECT_EQ(krvtest::ListFiles(tmp / "pc"), std::vector<std::string>{"second.TES"});
}

// A save into a folder that does not exist fails the copy and shows the error message.
TEST_F(LogManageTab, CopyToWithoutSelectionShowsNothingAndAFailedCopySaysSo) {
  Make({{kA, LogBytes(3)}});
  dlg.OnCommand(ID_LOG_COPY_TO);  // nothing selected: no dialog
  SelectRows(List(), {kA});
  dialogs.AnswerSave((tmp / "no" / "such" / "folder.TES").string());
  notifier.Expect("Save LOG File failed.", "Error", MsgIcon::Error);
  dlg.OnCommand(ID_LOG_COPY_TO);
}

// One dialog for all rows, proposing the first row's name. Only the folder of the answer is used:
// each LOG file is saved there under its own row name, and anything.TES is never written.
TEST_F(LogManageTab, CopyAllUsesOnlyTheFolderOfTheChosenName) {
  Make({{kA, LogBytes(3)}, {kD, LogBytes(4, 2013, 4, 2, 9, 0, 0)}});
  fs::create_directories(tmp / "backup");
  dialogs.AnswerSave((tmp / "backup" / "anything.TES").string());
  Click(dlg, IDC_COPY_ALL_LOG);
  EXPECT_EQ(dialogs.Requests().at(0).title, "Select Save Path only (save file name the same as origin file)...");
  EXPECT_EQ(dialogs.Requests().at(0).initialName, "20130325_10_20_30.TES");
  EXPECT_EQ(krvtest::ListFiles(tmp / "backup"),
            (std::vector<std::string>{"20130325_10_20_30.TES", "20130402_09_00_00.TES"}));
  EXPECT_EQ(ReadFile(tmp / "backup" / "20130402_09_00_00.TES"), ReadFile(DeviceDir() / kD));
}

// With two rows and a missing target folder, the copy stops at the first failure, so the error is
// shown once.
TEST_F(LogManageTab, CopyAllStopsAtTheFirstFailureAndDoesNothingOnAnEmptyList) {
  Make({});
  Click(dlg, IDC_COPY_ALL_LOG);  // no rows: no dialog
  Make({{kA, LogBytes(3)}, {kD, LogBytes(4, 2013, 4, 2, 9, 0, 0)}});
  dialogs.AnswerSave((tmp / "missing" / "x.TES").string());
  notifier.Expect("Save LOG File failed.", "Error", MsgIcon::Error);  // once, not per row
  dlg.OnCommand(ID_LOG_COPY_ALL_TO);
}

// kA and kB were the only files of 20130325, so that folder goes. photo.jpg keeps 20130326 alive
// after kC is deleted. kD is then the newest and only row.
TEST_F(LogManageTab, DeleteRemovesTheSelectedRowsAndEmptiedDayFolders) {
  Make({{kA, LogBytes(3)},
        {kB, LogBytes(3, 2013, 3, 25, 12, 0, 0)},
        {kC, LogBytes(3, 2013, 3, 26, 23, 40, 0)},
        {"20130326/photo.jpg", "kept"},
        {kD, LogBytes(3, 2013, 4, 2, 9, 0, 0)}});
  SelectRows(List(), {kA, kB, kC});
  notifier.ExpectQuestion("Are you sure?", "Delete LOG file", MsgAnswer::Yes);
  dlg.OnCommand(ID_LOG_DELETE);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kD});
  EXPECT_FALSE(fs::exists(DeviceDir() / "20130325"));
  EXPECT_TRUE(fs::exists(DeviceDir() / "20130326" / "photo.jpg"));
  EXPECT_EQ(g_strNewestLog, kD);
}

// Answering No keeps kA. With the selection cleared, the question is still asked, and the warning
// comes after a Yes, so both are queued.
TEST_F(LogManageTab, DeleteAnsweredNoOrWithoutSelectionDeletesNothing) {
  Make({{kA, LogBytes(3)}});
  SelectRows(List(), {kA});
  notifier.ExpectQuestion("Are you sure?", "Delete LOG file", MsgAnswer::No);
  dlg.OnCommand(ID_LOG_DELETE);
  List()->clearSelection();
  notifier.ExpectQuestion("Are you sure?", "Delete LOG file", MsgAnswer::Yes);
  notifier.Expect("Please select file first.", "NOTE", MsgIcon::Warning);
  PressKey(List(), Qt::Key_Delete);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kA});
  EXPECT_TRUE(fs::exists(DeviceDir() / kA));
}

// After the list is cleared, the Delete key asks nothing. The window was never shown, and the key
// must not show it.
TEST_F(LogManageTab, DeleteKeyDeletesTheSelectionAndDoesNothingOnAnEmptyList) {
  Make({{kA, LogBytes(3)}, {kD, LogBytes(3, 2013, 4, 2, 9, 0, 0)}});
  SelectRows(List(), {kD});
  notifier.ExpectQuestion("Are you sure?", "Delete LOG file", MsgAnswer::Yes);
  PressKey(List(), Qt::Key_Delete);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kA});
  List()->clear();
  PressKey(List(), Qt::Key_Delete);  // empty list: no question
  EXPECT_TRUE(dlg.isHidden());       // and Enter/Esc reach no default action
}

// A day folder that is another user's link (to a folder of files of the same names) is no
// folder of the device's: a delete removes nothing through it, as root neither. The user's own
// link is a day folder like any.
TEST_F(LogManageTab, DeleteRemovesNothingThroughAnotherUsersDayFolderLink) {
  // lchown to another user's id needs root. Owner 1000 stands for another user, 0 for the user
  // running the test.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  for (const uid_t owner : {1000u, 0u}) {
    SCOPED_TRACE(owner);
    // Starts each pass from a fresh device, so the previous pass's link and files do not carry
    // over.
    fs::remove_all(DeviceDir());
    Make({{kA, LogBytes(3)}, {kD, LogBytes(3, 2013, 4, 2, 9, 0, 0)}});
    const fs::path elsewhere = tmp / ("elsewhere" + std::to_string(owner));
    // Moves the real day folder away and puts a symlink with the same name in its place, so the
    // row kA reads through the link.
    fs::rename(DeviceDir() / "20130325", elsewhere);
    ASSERT_EQ(symlink(elsewhere.c_str(), (DeviceDir() / "20130325").c_str()), 0);
    ASSERT_EQ(lchown((DeviceDir() / "20130325").c_str(), owner, owner), 0);
    dlg.RefreshLogList();
    SelectRows(List(), {kA});
    notifier.ExpectQuestion("Are you sure?", "Delete LOG file", MsgAnswer::Yes);
    PressKey(List(), Qt::Key_Delete);
    // Through another user's link the file must survive; through root's own link it is deleted
    // like any day-folder file. kD is checked both times.
    EXPECT_EQ(fs::exists(elsewhere / "10_20_30.TES"), owner == 1000u);
    EXPECT_TRUE(fs::exists(DeviceDir() / kD));
  }
}

// An empty list asks nothing. Answering No keeps all three rows. With kC made undeletable, Yes
// removes the rest and rebuilds the list, which still shows kC.
TEST_F(LogManageTab, DeleteAllAsksOnceAndRebuildsTheList) {
  Make({});
  Click(dlg, IDC_CLEAR_ALL_LOG);  // empty list: no question
  Make({{kA, LogBytes(3)}, {kC, LogBytes(3, 2013, 3, 26, 23, 40, 0)}, {kD, LogBytes(3, 2013, 4, 2, 9, 0, 0)}});
  notifier.ExpectQuestion("Are you sure to delete all LOG data? ", "Delete all LOG data", MsgAnswer::No);
  Click(dlg, IDC_CLEAR_ALL_LOG);
  EXPECT_EQ(Rows(List()).size(), 3u);
  {
    // The inner scope ends the guard before the final checks. The guard also lifts its block when
    // the test skips.
    Undeletable stuck(DeviceDir() / kC);
    if (!stuck.ok()) GTEST_SKIP() << "cannot make a file undeletable here";
    notifier.ExpectQuestion("Are you sure to delete all LOG data? ", "Delete all LOG data", MsgAnswer::Yes);
    dlg.OnCommand(ID_LOG_DELETE_ALL);
    // The file that could not be deleted stays visible.
    EXPECT_EQ(Rows(List()), std::vector<std::string>{kC});
  }
  // The day folders of the deleted files are gone; 20130326 is not checked because it still held
  // kC.
  EXPECT_FALSE(fs::exists(DeviceDir() / "20130325"));
  EXPECT_FALSE(fs::exists(DeviceDir() / "20130402"));
}

// The PC file name is ignored: the row comes from the first record's time 2013-03-25 23:59:58. It
// sorts after kA and becomes the newest. The number given with an answer is the chosen filter: 1
// for .TES, 2 for .tk2, as the refused cases below show.
TEST_F(LogManageTab, ImportedTesFileIsListedUnderItsFirstRecordsTime) {
  Make({{kA, LogBytes(3)}});
  const std::string bytes = LogBytes(20, 2013, 3, 25, 23, 59, 58);
  WriteFile(Pc("track.TES"), bytes);
  dialogs.AnswerOpen(Pc("track.TES").string(), 1);
  Click(dlg, IDC_ADD_LOG);
  const auto& req = dialogs.Requests().at(0);
  EXPECT_EQ(req.title, "Open...");
  ASSERT_EQ(req.filters.size(), 2u);
  EXPECT_EQ(req.filters[1].label, "VYL_TK2 LOG File (*.tk2)");
  EXPECT_EQ(req.filters[1].pattern, "*.tk2");
  EXPECT_EQ(req.initialFilter, 1);
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{kA, "20130325/23_59_58.TES"}));
  EXPECT_EQ(g_strNewestLog, "20130325/23_59_58.TES");
  // Again with the same content: replaced without a question.
  dialogs.AnswerOpen(Pc("track.TES").string(), 1);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  EXPECT_EQ(ReadFile(DeviceDir() / "20130325" / "23_59_58.TES"), bytes);
}

// A .tk2 file is a 1024-byte header and then records. The header byte at offset 460 holds the
// record count, here 100 to match LogBytes(100). The device file gets only the records, named
// after the first record's time.
TEST_F(LogManageTab, ImportedTk2FileBecomesALogFile) {
  Make({});
  std::string header(1024, '\0');
  header[460] = 100;
  const std::string records = LogBytes(100, 2014, 1, 2, 3, 4, 5);
  WriteFile(Pc("trip.tk2"), header + records);
  dialogs.AnswerOpen(Pc("trip.tk2").string(), 2);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"20140102/03_04_05.TES"});
  EXPECT_EQ(ReadFile(DeviceDir() / "20140102" / "03_04_05.TES"), records);
}

// Upper- and lower-case extensions are accepted under their matching filters. Header byte 460 is
// set to 2, matching two records.
TEST_F(LogManageTab, ExtensionsInAnyCaseImportAsTheDialogListsThem) {
  Make({});
  WriteFile(Pc("lower.tes"), LogBytes(3, 2014, 1, 2, 3, 4, 5));
  dialogs.AnswerOpen(Pc("lower.tes").string(), 1);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  std::string header(1024, '\0');
  header[460] = 2;
  WriteFile(Pc("UPPER.TK2"), header + LogBytes(2, 2014, 1, 2, 4, 0, 0));
  dialogs.AnswerOpen(Pc("UPPER.TK2").string(), 2);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{"20140102/03_04_05.TES", "20140102/04_00_00.TES"}));
}

// Same row name, different bytes: No keeps the old file, and Yes replaces it with the new content.
TEST_F(LogManageTab, ADifferentLogFileIsReplacedOnlyAfterYes) {
  const std::string old = LogBytes(3, 2013, 3, 25, 23, 59, 58);
  Make({{"20130325/23_59_58.TES", old}});
  const std::string bytes = LogBytes(30, 2013, 3, 25, 23, 59, 58);
  WriteFile(Pc("new.TES"), bytes);
  const std::string question = "The device already holds a different LOG file 20130325/23_59_58.TES.\nReplace it?";
  dialogs.AnswerOpen(Pc("new.TES").string(), 1);
  notifier.ExpectQuestion(question, "NOTE", MsgAnswer::No);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  EXPECT_EQ(ReadFile(DeviceDir() / "20130325" / "23_59_58.TES"), old);
  dialogs.AnswerOpen(Pc("new.TES").string(), 1);
  notifier.ExpectQuestion(question, "NOTE", MsgAnswer::Yes);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  EXPECT_EQ(ReadFile(DeviceDir() / "20130325" / "23_59_58.TES"), bytes);
}

// Each refused import shows its error and leaves the device as it was: only 20130325 with kA's
// file, plus SYS.
TEST_F(LogManageTab, RefusedImportsShowTheirMessageAndChangeNothing) {
  Make({{kA, LogBytes(3)}});
  std::string zeroTime = LogBytes(3);
  // Zeroes the four bytes at offsets 2 to 5, a change that must be refused like a file too short
  // to hold a record.
  zeroTime.replace(2, 4, std::string(4, '\0'));
  std::string shortTk2(1024, '\0');
  // The header claims 101 records while only 100 follow, which gives the TK2_3 failure.
  shortTk2[460] = 101;
  shortTk2 += LogBytes(100);
  const struct {
    const char* name;
    std::string bytes;
    int filter;
    const char* message;
  } cases[] = {
      {"a.tk2", LogBytes(3), 1, "Invalid LOG File type."},
      {"a.TES", LogBytes(3), 2, "Invalid LOG File type."},
      {"short.TES", "0123456789", 1, "Copy LOG File to device failed.(2)"},
      {"zero.TES", zeroTime, 1, "Copy LOG File to device failed.(2)"},
      {"short.tk2", shortTk2, 2, "Copy LOG File to device failed.(TK2_3)"},
  };
  // Each case writes its file, answers the open dialog with it and its filter, and queues the
  // expected error before the command runs.
  for (const auto& c : cases) {
    WriteFile(Pc(c.name), c.bytes);
    dialogs.AnswerOpen(Pc(c.name).string(), c.filter);
    notifier.Expect(c.message, "Error", MsgIcon::Error);
    dlg.OnCommand(ID_LOG_COPY_FROM);
  }
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kA});
  EXPECT_EQ(krvtest::ListFiles(DeviceDir()), (std::vector<std::string>{"20130325", "SYS"}));
  EXPECT_EQ(krvtest::ListFiles(DeviceDir() / "20130325"), std::vector<std::string>{"10_20_30.TES"});
}

// Choosing the device's own kA as the source leaves its bytes and the rows unchanged, and so does
// a cancelled open dialog.
TEST_F(LogManageTab, ImportingALogFileOntoItselfOrCancellingDoesNothing) {
  Make({{kA, LogBytes(3)}});
  const std::string before = ReadFile(DeviceDir() / kA);
  dialogs.AnswerOpen((DeviceDir() / kA).string(), 1);
  dlg.OnCommand(ID_LOG_COPY_FROM);
  dialogs.CancelOpen();
  dlg.OnCommand(ID_LOG_COPY_FROM);
  EXPECT_EQ(ReadFile(DeviceDir() / kA), before);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{kA});
}

// Four dialogs record four start folders in order. Both opens start at Home, because the cancelled
// one chose no folder. The copy-all save starts at tmp/pc, where the import came from, and the
// last open at backup, where the save went.
TEST_F(LogManageTab, LogDialogsStartWhereTheLastLogDialogEnded) {
  Make({{kA, LogBytes(3)}});
  WriteFile(Pc("track.TES"), LogBytes(20, 2013, 3, 25, 23, 59, 58));
  fs::create_directories(tmp / "backup");
  dialogs.CancelOpen();  // a cancelled dialog chose no folder
  Click(dlg, IDC_ADD_LOG);
  dialogs.AnswerOpen(Pc("track.TES").string(), 1);
  Click(dlg, IDC_ADD_LOG);
  dialogs.AnswerSave((tmp / "backup" / "x.TES").string());
  Click(dlg, IDC_COPY_ALL_LOG);  // saving LOG files: the folder they were imported from
  dialogs.CancelOpen();
  Click(dlg, IDC_ADD_LOG);  // and importing again: where they were saved
  EXPECT_EQ(dialogs.StartFolders(), (std::vector<std::string>{Home().string(), Home().string(), (tmp / "pc").string(),
                                                              (tmp / "backup").string()}));
  // The copy-all saved the imported row under its '_' name in the folder it was given.
  EXPECT_TRUE(fs::exists(tmp / "backup" / "20130325_23_59_58.TES"));
}

// ---- as a user: clicks on rows and buttons, the popup, the Delete key ----

TEST_F(LogManageTab, ByUserEveryCommandActsOnTheRowsTheUserClicked) {
  using Names = std::vector<std::string>;
  // Every case starts from these four files; the checks compare copies against these bytes.
  const std::map<std::string, std::string> logs = {{kA, LogBytes(3)},
                                                   {kB, LogBytes(4, 2013, 3, 25, 12, 0, 0)},
                                                   {kC, LogBytes(5, 2013, 3, 26, 23, 40, 0)},
                                                   {kD, LogBytes(6, 2013, 4, 2, 9, 0, 0)}};
  const Names all = {kA, kB, kC, kD};
  // The LOG files left on the device, as rows.
  const auto onDevice = [&] {
    Names rows;
    for (const auto& e : fs::recursive_directory_iterator(DeviceDir()))
      if (e.path().extension() == ".TES") rows.push_back(fs::relative(e.path(), DeviceDir()).string());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // The Yes answer must be queued before the action that asks the question.
  const auto deleteQuestion = [&] { notifier.ExpectQuestion("Are you sure?", "Delete LOG file", MsgAnswer::Yes); };
  const fs::path pc = tmp / "pc";
  // left is checked both against the rows and against the files on the device; check holds any
  // extra checks for the case.
  struct Case {
    const char* what;
    std::function<void()> act;
    Names left;  // the rows listed and the LOG files on the device afterwards
    std::function<void()> check;
  };
  const Case cases[] = {
      {"Control-click two rows, Delete this LOG data",
       [&] {
         // Selects rows 0 and 2, kA and kC. The popup opens on row 2, which is already selected,
         // so both rows are deleted and kB and kD remain.
         ClickRows(List(), {0, 2});
         deleteQuestion();
         ChooseFromPopup(List(), 2, "Delete this LOG data");
       },
       {kB, kD},
       nullptr},
      {"Shift-click a range, the Delete key",
       [&] {
         // Row 1 and then shift on row 3 select kB through kD, so the Delete key leaves kA.
         ClickRow(List(), 1);
         ClickRow(List(), 3, Qt::ShiftModifier);
         deleteQuestion();
         TypeKey(List(), Qt::Key_Delete);
       },
       {kA},
       nullptr},
      {"a right click on an unselected row deletes that row",
       [&] {
         // kA is selected, but the popup opens on row 3, so only kD is deleted.
         ClickRow(List(), 0);
         deleteQuestion();
         ChooseFromPopup(List(), 3, "Delete this LOG data");
       },
       {kA, kB, kC},
       nullptr},
      {"Delete all LOG data from below the rows",
       [&] {
         notifier.ExpectQuestion("Are you sure to delete all LOG data? ", "Delete all LOG data", MsgAnswer::Yes);
         // Row -1 opens the popup below the last row, on no row; delete-all still applies to every
         // row.
         ChooseFromPopup(List(), -1, "Delete all LOG data");
       },
       {},
       nullptr},
      {"a click, Copy LOG data to...",
       [&] {
         // Row 2 is kC, so one.TES must hold kC's bytes.
         ClickRow(List(), 2);
         dialogs.AnswerSave((pc / "one.TES").string());
         ChooseFromPopup(List(), 2, "Copy LOG data to...");
       },
       all,
       [&] {
         EXPECT_EQ(krvtest::ListFiles(pc), Names{"one.TES"});
         EXPECT_EQ(ReadFile(pc / "one.TES"), logs.at(kC));
       }},
      {"the copy-all button",
       [&] {
         dialogs.AnswerSave((pc / "x.TES").string());
         ClickButton(Ctl<QPushButton>(dlg, IDC_COPY_ALL_LOG));
       },
       all,
       [&] {
         EXPECT_EQ(krvtest::ListFiles(pc), (Names{"20130325_10_20_30.TES", "20130325_12_00_00.TES",
                                                  "20130326_23_40_00.TES", "20130402_09_00_00.TES"}));
         EXPECT_EQ(ReadFile(pc / "20130402_09_00_00.TES"), logs.at(kD));
       }},
      {"Copy LOG data from... adds a LOG file",
       [&] {
         // The 2014 file sorts after all four rows, so it is listed last.
         WriteFile(pc / "in.TES", LogBytes(7, 2014, 1, 2, 3, 4, 5));
         dialogs.AnswerOpen((pc / "in.TES").string(), 1);
         ChooseFromPopup(List(), 1, "Copy LOG data from...");
       },
       {kA, kB, kC, kD, "20140102/03_04_05.TES"},
       [&] { EXPECT_EQ(ReadFile(DeviceDir() / "20140102" / "03_04_05.TES"), LogBytes(7, 2014, 1, 2, 3, 4, 5)); }},
  };
  // The window stays shown and active across all cases. Each case resets only the device and the
  // pc folder.
  dlg.show();
  dlg.activateWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes everything in the device folder except SYS, then rebuilds the four logs. The assert
    // guarantees every case starts from all four rows.
    if (fs::exists(DeviceDir()))
      for (const auto& e : fs::directory_iterator(DeviceDir()))
        if (e.path().filename() != "SYS") fs::remove_all(e.path());
    fs::remove_all(pc);
    fs::create_directories(pc);
    Make(logs);
    ASSERT_EQ(Rows(List()), all);
    c.act();
    EXPECT_EQ(Rows(List()), c.left);
    EXPECT_EQ(onDevice(), c.left);
    if (c.check) c.check();
    // Each case's queued messages and dialogs must be used up before the next case starts, so a
    // leftover is reported under this case's trace.
    notifier.Verify();
    dialogs.Verify();
  }
}

// Each copy command's save dialog must have the main window as owner. Copy-to lands under the
// answered name, while both copy-all routes ignore that name and save under the row's '_' name.
TEST_F(LogManageTab, ByUserEveryCopyDialogIsOwnedByTheMainWindow) {
  const fs::path pc = tmp / "pc";
  const struct {
    const char* what;
    std::function<void()> act;
    const char* landed;
  } cases[] = {
      {"Copy LOG data to...", [&] { ChooseFromPopup(List(), 0, "Copy LOG data to..."); }, "one.TES"},
      {"Copy all LOG data to...", [&] { ChooseFromPopup(List(), 0, "Copy all LOG data to..."); },
       "20130325_10_20_30.TES"},
      {"the copy-all button", [&] { ClickButton(Ctl<QPushButton>(dlg, IDC_COPY_ALL_LOG)); }, "20130325_10_20_30.TES"},
  };
  Make({{kA, LogBytes(3)}});
  dlg.show();
  dlg.activateWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied each time, so the landed check sees only this case's file.
    fs::remove_all(pc);
    fs::create_directories(pc);
    // Selects kA before each case; every case gets the same save answer.
    ClickRow(List(), 0);
    dialogs.AnswerSave((pc / "one.TES").string());
    c.act();
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_EQ(dialogs.Requests().back().owner, &dlg);
    EXPECT_TRUE(fs::exists(pc / c.landed));
    dialogs.Verify();
  }
}
