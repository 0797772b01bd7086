// The shapefile tool window on the demo device and on small fixture devices: the section scan
// (order, cuts at the new-section flag, short LOG files, restores), the archive list by kind, the
// Transfer read back by ogrinfo, the list commands with their dialogs and messages, languages; then
// the commands once more as a user gives them: keys on the type combo, clicks on rows, the popup.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <atomic>
#include <chrono>
#include <future>

#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "demo/DemoDevice.h"
#include "device/TesRecord.h"
#include "platform/qt/QtPlatform.h"
#include "sections/TrackSection.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

using namespace krvui;
using krvtest::ReadFile;
using krvtest::WriteFile;

namespace {

// A LOG file of n records whose new-section flag is set at the given records.
std::string FlaggedLog(int n, std::initializer_list<int> flagged, int hour = 10) {
  std::string bytes = LogBytes(n, 2013, 3, 25, hour, 20, 30);
  for (int i : flagged) bytes[static_cast<size_t>(i) * kTesRecordSize] |= TES_FLAG_NEW_TRACK;
  return bytes;
}

// Section names a LOG file gives: one per record that starts a section, named by its local time.
std::vector<std::string> ExpectedSections(const std::string& log) {
  RefreshZoneOffset();
  std::vector<std::string> names;
  for (size_t i = 0; i + kTesRecordSize <= log.size(); i += kTesRecordSize) {
    const TesRecord r = ReadTesRecord(reinterpret_cast<const unsigned char*>(log.data()) + i);
    if (i != 0 && !(r.flags & TES_FLAG_NEW_TRACK)) continue;
    names.push_back(SectionFileName(WithFullYear(DecodeTesTime(r.time)), ".tap"));
  }
  return names;
}

class ShapefileDlgTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_szStartDir = StartDir().string();
    fs::create_directories(Out());
    g_strOutputDir = g_strWorkDir = g_strListDir = Out().string() + "/";
  }
  void TearDown() override {
    delete g_pShapefileDlg;
    UiTest::TearDown();
  }
  fs::path Out() const { return Documents() / "KRV505"; }
  // Opens the window as the menu command does (busy window first).
  CSHPDLG& Open() {
    g_pShapefileAnalyzeDlg = new CDLGANAL(nullptr);
    g_pShapefileAnalyzeDlg->Create();
    g_pShapefileDlg = new CSHPDLG(nullptr);
    g_pShapefileDlg->Create(IDD_SHAPEFILE, nullptr);
    g_pShapefileDlg->show();
    g_bShapefileDlgOpen = true;
    return *g_pShapefileDlg;
  }
  QComboBox* Sections() { return Ctl<QComboBox>(*g_pShapefileDlg, IDC_SHP_SECTION); }
  std::vector<std::string> SectionItems() {
    std::vector<std::string> items;
    for (int i = 0; i < Sections()->count(); ++i) items.push_back(Sections()->itemText(i).toStdString());
    return items;
  }
  QString Field(int id) { return Ctl<QLineEdit>(*g_pShapefileDlg, id)->text(); }
  QListWidget* List() { return Ctl<QListWidget>(*g_pShapefileDlg, IDC_SHP_LIST); }
  void ChooseType(int index) {
    auto* type = Ctl<QComboBox>(*g_pShapefileDlg, IDC_SHP_TYPE);
    type->setCurrentIndex(index);
    emit type->activated(index);
  }
  void Archives(const std::vector<std::string>& names) {
    for (const std::string& n : names) WriteFile(Out() / n, "zip bytes of " + n);
  }
};

TEST_F(ShapefileDlgTest, DemoDeviceListsTheSectionsOfEveryLogFileInOrderWithTheLastSelected) {
  ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
  std::vector<std::string> expected;
  for (const std::string& row : ListSectionLogRows()) {
    const auto names = ExpectedSections(ReadFile(DeviceDir() / row));
    expected.insert(expected.end(), names.begin(), names.end());
  }
  ASSERT_GT(expected.size(), 2u);
  Open();
  EXPECT_EQ(g_pShapefileAnalyzeDlg, nullptr);  // the busy window went with the initialisation
  EXPECT_EQ(g_pShapefileDlg->windowTitle().toStdString(), kShapefileCaption);
  EXPECT_EQ(SectionItems(), expected);
  EXPECT_EQ(Sections()->currentIndex(), Sections()->count() - 1);
  EXPECT_TRUE(Sections()->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*g_pShapefileDlg, IDC_SHP_TRANSFER)->isEnabled());
  // The fields show the selected section's header.
  TrackFileHeader header;
  ASSERT_EQ(ReadTrackFileHeader(Out() / expected.back(), header), TrackFileHeaderRead::Ok);
  EXPECT_EQ(Field(IDC_SHP_TOTAL), QString::number(header.pointCount));
  EXPECT_EQ(Field(IDC_SHP_FIRST_TIME).toStdString(), header.startText);
  EXPECT_EQ(Field(IDC_SHP_LAST_TIME).toStdString(), header.endText);
  // Radio buttons stay hidden for the line type; the list stays empty until a kind is chosen.
  EXPECT_FALSE(Ctl<QRadioButton>(*g_pShapefileDlg, IDC_SHP_PUSH_ONLY)->isVisibleTo(g_pShapefileDlg));
  EXPECT_EQ(List()->count(), 0);
}

TEST_F(ShapefileDlgTest, NewSectionFlagsCutTheLogAndShortLogsAddNothing) {
  FixtureDevice device;
  device.files["20130325/10_20_30.TES"] = FlaggedLog(150, {0, 100, 101});
  device.files["20130325/11_00_00.TES"] = std::string(10, '\x01');  // shorter than one record
  MakeDevice(StartDir(), device);
  Open();
  const auto names = ExpectedSections(device.files["20130325/10_20_30.TES"]);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(SectionItems(), names);
  const size_t counts[] = {100, 1, 49};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(fs::file_size(Out() / names[i]), kTrackFileHeaderSize + counts[i] * kTesRecordSize) << names[i];
  EXPECT_EQ(Field(IDC_SHP_TOTAL), "49");
  EXPECT_TRUE(fs::exists(DeviceDir() / "20130325/11_00_00.TES"));  // stays on the device

  // Choosing another section shows its header.
  Sections()->setCurrentIndex(1);
  emit Sections()->activated(1);
  EXPECT_EQ(Field(IDC_SHP_TOTAL), "1");
}

// A LOG file whose size cannot be read (a link to nothing) is named; the others are cut as ever.
TEST_F(ShapefileDlgTest, AnUnreadableLogFileIsNamedAndTheOthersAreCut) {
  FixtureDevice device;
  device.files["20130325/10_20_30.TES"] = FlaggedLog(20, {0});
  MakeDevice(StartDir(), device);
  const fs::path gone = DeviceDir() / "20130325/11_00_00.TES";
  fs::create_symlink(DeviceDir() / "20130325/missing", gone);
  notifier.Expect("Can't access LOG data!\n\n" + gone.string() + "\ncannot be read.", "NOTE", MsgIcon::Warning);
  Open();
  notifier.Verify();
  EXPECT_EQ(SectionItems(), ExpectedSections(device.files["20130325/10_20_30.TES"]));
}

TEST_F(ShapefileDlgTest, NoLogFileLeavesTheSectionComboAndTransferOff) {
  MakeDevice(StartDir(), FixtureDevice{});
  Open();
  EXPECT_EQ(Sections()->count(), 0);
  EXPECT_FALSE(Sections()->isEnabled());
  EXPECT_FALSE(Ctl<QPushButton>(*g_pShapefileDlg, IDC_SHP_TRANSFER)->isEnabled());
}

TEST_F(ShapefileDlgTest, RestoringFromMinimisedRescansWithoutDuplicates) {
  FixtureDevice device;
  device.files["20130325/10_20_30.TES"] = FlaggedLog(20, {0, 10});
  MakeDevice(StartDir(), device);
  Open();
  const auto before = SectionItems();
  ASSERT_EQ(before.size(), 2u);
  // A LOG file that arrived meanwhile shows after the restore.
  fs::create_directories(DeviceDir() / "20130326");
  WriteFile(DeviceDir() / "20130326/08_00_00.TES", LogBytes(5, 2013, 3, 26, 8, 0, 0));
  for (int restore = 0; restore < 2; ++restore) {
    g_pShapefileDlg->showMinimized();
    g_pShapefileDlg->showNormal();
  }
  auto after = SectionItems();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 2), before);
  EXPECT_EQ(Field(IDC_SHP_TOTAL), "5");
  EXPECT_EQ(g_pShapefileAnalyzeDlg, nullptr);
}

TEST_F(ShapefileDlgTest, ArchiveListFollowsTheTypeAndThePointKind) {
  MakeDevice(StartDir(), FixtureDevice{});
  Archives({"SH_POLYLINE_20130325102030.zip", "SH_POINT_ALL_20130325102030.zip", "SH_POINT_PUSH_20130325102030.zip",
            "SH_POINT_PUSH_20130326080000.zip", "SH_POINT_SHAKE_20130325102030.zip", "other.zip"});
  Open();
  ChooseType(1);
  EXPECT_TRUE(Ctl<QRadioButton>(*g_pShapefileDlg, IDC_SHP_ALL_POINTS)->isVisibleTo(g_pShapefileDlg));
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"SH_POINT_ALL_20130325102030.zip"});
  Click(*g_pShapefileDlg, IDC_SHP_PUSH_ONLY);
  EXPECT_EQ(Rows(List()),
            (std::vector<std::string>{"SH_POINT_PUSH_20130325102030.zip", "SH_POINT_PUSH_20130326080000.zip"}));
  // Back to the line type and then to points again: the checked button still counts.
  ChooseType(0);
  EXPECT_FALSE(Ctl<QRadioButton>(*g_pShapefileDlg, IDC_SHP_ALL_POINTS)->isVisibleTo(g_pShapefileDlg));
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"SH_POLYLINE_20130325102030.zip"});
  ChooseType(1);
  EXPECT_EQ(Rows(List()),
            (std::vector<std::string>{"SH_POINT_PUSH_20130325102030.zip", "SH_POINT_PUSH_20130326080000.zip"}));
  Click(*g_pShapefileDlg, IDC_SHP_SHAKE_ONLY);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"SH_POINT_SHAKE_20130325102030.zip"});
}

TEST_F(ShapefileDlgTest, TransferWritesArchivesThatOgrinfoReads) {
  ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
  Open();
  const std::string points = Field(IDC_SHP_TOTAL).toStdString();
  ASSERT_GT(std::stoi(points), 1);
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);  // line type
  ASSERT_EQ(List()->count(), 1);
  const std::string line = List()->item(0)->text().toStdString();
  EXPECT_EQ(line.rfind("SH_POLYLINE_", 0), 0u) << line;
  EXPECT_TRUE(Ctl<QLabel>(*g_pShapefileDlg, IDC_SHP_STATUS)->text().isEmpty());

  ChooseType(1);
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);  // all points
  ASSERT_EQ(List()->count(), 1);
  const std::string all = List()->item(0)->text().toStdString();
  EXPECT_EQ(all.rfind("SH_POINT_ALL_", 0), 0u) << all;

  if (!krvtest::HaveTool("ogrinfo")) GTEST_SKIP() << "ogrinfo missing";
  const auto lineInfo = krvtest::RunTool({"ogrinfo", "-ro", "-al", "-so", "/vsizip/" + (Out() / line).string()});
  EXPECT_EQ(lineInfo.exitCode, 0) << lineInfo.err;
  EXPECT_NE(lineInfo.out.find("Geometry: Line String"), std::string::npos) << lineInfo.out;
  EXPECT_NE(lineInfo.out.find("Feature Count: 1\n"), std::string::npos) << lineInfo.out;
  const auto pointInfo = krvtest::RunTool({"ogrinfo", "-ro", "-al", "/vsizip/" + (Out() / all).string()});
  EXPECT_EQ(pointInfo.exitCode, 0) << pointInfo.err;
  EXPECT_NE(pointInfo.out.find("Geometry: Point"), std::string::npos);
  EXPECT_NE(pointInfo.out.find("Feature Count: " + points + "\n"), std::string::npos);
}

// The window system's close that comes while a Transfer writes its archive (queued before it
// starts) is carried out once the archive is written and listed, not in the middle of it.
TEST_F(ShapefileDlgTest, ACloseThatComesDuringATransferIsCarriedOutOnceItIsListed) {
  ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
  Open();
  const LookAtClose atClose(g_pShapefileDlg, [&] { return List()->count() == 1; });
  QueueWindowSystemClose(g_pShapefileDlg);
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the archive was listed";
  EXPECT_FALSE(g_pShapefileDlg->isVisible());
}

// The Transfer's work runs on a worker under the busy pointer: the status line says what runs,
// the user's keys and clicks meanwhile are refused, and the window system's close is kept until
// the archive is written and listed.
TEST_F(ShapefileDlgTest, ATransferRunsOnAWorkerRefusesInputAndKeepsACloseUntilItIsListed) {
  ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
  Open();
  auto* type = Ctl<QComboBox>(*g_pShapefileDlg, IDC_SHP_TYPE);
  const LookAtClose atClose(g_pShapefileDlg, [&] { return List()->count() == 1; });
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  bool asked = false, busyPointer = false, openDuringStep = false;
  QString status;
  SetLongStepWorkHookForTest([&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          struct Release {
            std::promise<void>& promise;
            ~Release() { promise.set_value(); }  // on every way out: the worker goes on
          } releaseOnReturn{release};
          asked = true;
          busyPointer = QGuiApplication::overrideCursor() != nullptr;
          status = Ctl<QLabel>(*g_pShapefileDlg, IDC_SHP_STATUS)->text();
          TypeKey(type, Qt::Key_Down);  // would choose "2. Point"
          ClickButton(Ctl<QPushButton>(*g_pShapefileDlg, IDC_SHP_TRANSFER));
          ClickCloseButton(g_pShapefileDlg);
          QApplication::processEvents();
          openDuringStep = g_pShapefileDlg->isVisible() && LongStepRunning();
        },
        Qt::QueuedConnection);
    released.wait_for(std::chrono::minutes(2));  // the ceiling only stops a hang
  });
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(asked) << "the Transfer ran on no worker";
  EXPECT_TRUE(busyPointer);
  EXPECT_EQ(status.toStdString(), "Transfer LOG data to Shap File (PolyLine type)...");
  EXPECT_TRUE(openDuringStep) << "closed under the Transfer";
  EXPECT_EQ(type->currentIndex(), 0) << "a key reached the window during the Transfer";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the archive was listed";
  EXPECT_FALSE(g_pShapefileDlg->isVisible());
  const std::vector<std::string> archives = krvtest::ListFiles(Out(), "SH_");
  ASSERT_EQ(archives.size(), 1u);  // one Transfer, the click during it refused
  EXPECT_EQ(archives[0].rfind("SH_POLYLINE_", 0), 0u) << archives[0];
  EXPECT_EQ(krvtest::RunTool({"unzip", "-tq", (Out() / archives[0]).string()}).exitCode, 0);
}

// A Transfer whose worker the system will not start says it failed and writes nothing; the next
// one runs as ever.
TEST_F(ShapefileDlgTest, ATransferWithoutAWorkerSaysItFailedAndTheNextRuns) {
  ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
  Open();
  ChooseType(1);
  notifier.Expect("Create Shapefile failed! (Point)", "Error", MsgIcon::Error);
  {
    const NoNewThreads limit;
    Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  }
  notifier.Verify();
  EXPECT_EQ(List()->count(), 0);
  EXPECT_TRUE(Ctl<QLabel>(*g_pShapefileDlg, IDC_SHP_STATUS)->text().isEmpty());
  EXPECT_EQ(krvtest::ListFiles(Out(), "SH_"), std::vector<std::string>{});
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  EXPECT_EQ(List()->count(), 1);
}

// No worker to be had for the section scan: the window says it cannot read the LOG data and opens
// without sections; a restore once threads are to be had scans as ever.
TEST_F(ShapefileDlgTest, AScanWithoutAWorkerSaysTheLogDataCannotBeRead) {
  ASSERT_EQ(WriteDemoDevice(StartDir().string(), DemoDeviceOptions{}), "");
  notifier.Expect("Can't access LOG data!", "NOTE", MsgIcon::Warning);
  {
    const NoNewThreads limit;
    Open();
  }
  notifier.Verify();
  EXPECT_EQ(g_pShapefileAnalyzeDlg, nullptr);
  EXPECT_TRUE(SectionItems().empty());
  EXPECT_FALSE(Ctl<QPushButton>(*g_pShapefileDlg, IDC_SHP_TRANSFER)->isEnabled());
  g_pShapefileDlg->showMinimized();
  g_pShapefileDlg->showNormal();
  EXPECT_TRUE(WaitFor([&] { return !SectionItems().empty(); })) << "the restore scanned nothing";
}

TEST_F(ShapefileDlgTest, TransferFailuresShowTheirMessage) {
  FixtureDevice device;
  device.files["20130325/10_20_30.TES"] = LogBytes(1);
  MakeDevice(StartDir(), device);
  Open();
  notifier.Expect("Record points too less!\n At least 2 points.", "Error", MsgIcon::Error);
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  ChooseType(1);
  Click(*g_pShapefileDlg, IDC_SHP_PUSH_ONLY);
  notifier.Expect("No push points!", "Error", MsgIcon::Error);
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  // A section file gone from the output folder: named, with why.
  const std::string section = Sections()->currentText().toStdString();
  fs::remove(Out() / section);
  notifier.Expect("Decode Log file (*.tap) failed!\n\n" + Out().string() + "/" + section + "\ncannot be opened.",
                  "Error", MsgIcon::Error);
  Click(*g_pShapefileDlg, IDC_SHP_TRANSFER);
  EXPECT_EQ(List()->count(), 0);
}

TEST_F(ShapefileDlgTest, CopyToCopiesTheFirstConfirmedSelectionOnly) {
  MakeDevice(StartDir(), FixtureDevice{});
  const std::vector<std::string> names = {"SH_POLYLINE_20130325102030.zip", "SH_POLYLINE_20130326080000.zip",
                                          "SH_POLYLINE_20130327090000.zip"};
  Archives(names);
  Open();
  ChooseType(0);
  SelectRows(List(), names);
  fs::create_directories(tmp / "pc");
  dialogs.CancelSave();
  dialogs.AnswerSave((tmp / "pc" / "copy.zip").string());
  g_pShapefileDlg->OnCommand(ID_SHP_COPY_TO);
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].initialName, names[0]);
  EXPECT_EQ(dialogs.Requests()[1].initialName, names[1]);
  EXPECT_EQ(dialogs.Requests()[1].title, "Save As...");
  EXPECT_EQ(dialogs.Requests()[1].defaultExtension, "zip");
  EXPECT_EQ(ReadFile(tmp / "pc" / "copy.zip"), ReadFile(Out() / names[1]));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "pc"), fs::directory_iterator()), 1);

  // Copy all: every listed archive under its own name in the chosen folder.
  dialogs.AnswerSave((tmp / "pc" / "ignored.zip").string());
  g_pShapefileDlg->OnCommand(ID_SHP_COPY_ALL_TO);
  EXPECT_EQ(dialogs.Requests().back().title, "Select Save Path only (save file name the same as origin file)...");
  for (const std::string& n : names) EXPECT_EQ(ReadFile(tmp / "pc" / n), ReadFile(Out() / n)) << n;
  EXPECT_FALSE(fs::exists(tmp / "pc" / "ignored.zip"));

  // A copy onto the archive itself fails and keeps it.
  const std::string before = ReadFile(Out() / names[0]);
  SelectRows(List(), {names[0]});
  dialogs.AnswerSave((Out() / names[0]).string());
  notifier.Expect("Copy File failed.", "Error", MsgIcon::Error);
  g_pShapefileDlg->OnCommand(ID_SHP_COPY_TO);
  EXPECT_EQ(ReadFile(Out() / names[0]), before);
}

// A copy of the archive list runs on a worker once its dialog is answered: a key meanwhile is
// refused and the window system's close is kept until every copy is whole. Without a worker the
// copy says it failed and leaves the chosen folder as it was.
TEST_F(ShapefileDlgTest, ACopyRunsOnAWorkerAndKeepsACloseUntilItIsWhole) {
  const std::vector<std::string> names = {"SH_POLYLINE_20130325102030.zip", "SH_POLYLINE_20130326080000.zip"};
  const fs::path pc = tmp / "pc";
  const struct {
    const char* entry;
    int row;  // right-clicked (-1: below the rows)
    std::vector<std::string> landed;
  } cases[] = {
      {"Copy to...", 1, {"copy.zip"}},
      {"Copy all to... ", -1, names},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove_all(pc);
    fs::create_directories(pc);
    MakeDevice(StartDir(), FixtureDevice{});
    Archives(names);
    delete g_pShapefileDlg;
    Open();
    ChooseType(0);
    ASSERT_EQ(Rows(List()), names);
    if (c.row >= 0) ClickRow(List(), c.row);

    WriteFile(pc / "kept.txt", "kept");
    dialogs.AnswerSave((pc / "copy.zip").string());
    notifier.Expect("Copy File failed.", "Error", MsgIcon::Error);
    {
      const NoNewThreads noThreads;
      ChooseFromPopup(List(), c.row, c.entry);
    }
    notifier.Verify();
    EXPECT_EQ(krvtest::ListFiles(pc), std::vector<std::string>{"kept.txt"});
    fs::remove(pc / "kept.txt");

    const auto whole = [&] {
      for (const std::string& name : c.landed)
        if (!fs::exists(pc / name)) return false;
      return true;
    };
    auto* type = Ctl<QComboBox>(*g_pShapefileDlg, IDC_SHP_TYPE);
    const LookAtClose atClose(g_pShapefileDlg, whole);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> there{true};
    bool asked = false, openDuringStep = false;
    SetLongStepWorkHookForTest([&] {
      there = !krvtest::ListFiles(pc).empty();
      QMetaObject::invokeMethod(
          qApp,
          [&] {
            struct Release {
              std::promise<void>& promise;
              ~Release() { promise.set_value(); }  // on every way out: the worker goes on
            } releaseOnReturn{release};
            asked = true;
            TypeKey(type, Qt::Key_Down);  // would choose "2. Point"
            ClickCloseButton(g_pShapefileDlg);
            QApplication::processEvents();
            openDuringStep = g_pShapefileDlg->isVisible() && LongStepRunning();
          },
          Qt::QueuedConnection);
      released.wait_for(std::chrono::minutes(2));  // the ceiling only stops a hang
    });
    dialogs.AnswerSave((pc / "copy.zip").string());
    ChooseFromPopup(List(), c.row, c.entry);
    SetLongStepWorkHookForTest(nullptr);
    ASSERT_TRUE(asked) << "the copy ran on no worker";
    EXPECT_FALSE(there) << "copied before the step";
    EXPECT_TRUE(openDuringStep) << "closed under the copy";
    EXPECT_EQ(type->currentIndex(), 0) << "a key reached the window during the copy";
    ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
    EXPECT_TRUE(atClose.held) << "closed before the copy was whole";
    EXPECT_EQ(krvtest::ListFiles(pc), c.landed);
    dialogs.Verify();
  }
}

TEST_F(ShapefileDlgTest, DeleteNeedsASelectionAndDeleteAllAsksFirst) {
  MakeDevice(StartDir(), FixtureDevice{});
  Archives({"SH_POLYLINE_1.zip", "SH_POLYLINE_2.zip", "SH_POLYLINE_3.zip", "SH_POINT_ALL_1.zip"});
  Open();
  ChooseType(0);
  List()->clearSelection();
  notifier.Expect("Please select file first.", "NOTE", MsgIcon::Warning);
  g_pShapefileDlg->OnCommand(ID_SHP_DELETE);
  EXPECT_EQ(List()->count(), 3);

  SelectRows(List(), {"SH_POLYLINE_2.zip"});
  PressKey(List(), Qt::Key_Delete);
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{"SH_POLYLINE_1.zip", "SH_POLYLINE_3.zip"}));
  EXPECT_FALSE(fs::exists(Out() / "SH_POLYLINE_2.zip"));

  notifier.ExpectQuestion("Are you sure to delete all Shapefile? ", "Delete all Shapefile", MsgAnswer::No);
  g_pShapefileDlg->OnCommand(ID_SHP_DELETE_ALL);
  EXPECT_EQ(List()->count(), 2);
  EXPECT_TRUE(fs::exists(Out() / "SH_POLYLINE_1.zip"));
  notifier.ExpectQuestion("Are you sure to delete all Shapefile? ", "Delete all Shapefile", MsgAnswer::Yes);
  g_pShapefileDlg->OnCommand(ID_SHP_DELETE_ALL);
  EXPECT_EQ(List()->count(), 0);
  EXPECT_FALSE(fs::exists(Out() / "SH_POLYLINE_1.zip"));
  EXPECT_TRUE(fs::exists(Out() / "SH_POINT_ALL_1.zip"));  // another kind stays
  g_pShapefileDlg->OnCommand(ID_SHP_DELETE_ALL);          // empty list: no question
}

TEST_F(ShapefileDlgTest, PopupMenuAndLanguages) {
  MakeDevice(StartDir(), FixtureDevice{});
  Open();
  std::unique_ptr<QMenu> menu(g_pShapefileDlg->BuildListMenu(nullptr));
  std::vector<std::pair<int, std::string>> items;
  for (QAction* a : menu->actions())
    items.push_back({a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString()});
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{ID_SHP_COPY_TO, "Copy to..."},
                                                             {ID_SHP_COPY_ALL_TO, "Copy all to... "},
                                                             {0, ""},
                                                             {ID_SHP_DELETE, "Delete..."},
                                                             {ID_SHP_DELETE_ALL, "Delete all..."}}));

  ChooseType(1);
  struct Case {
    int language;
    const char* section;
    const char* transfer;
  };
  for (const Case& c :
       {Case{1, "選擇軌跡", "轉換"}, Case{2, "选择轨迹", "转换"}, Case{3, "Selected LOG Section", "Transfer"},
        Case{4, "Selected LOG Section", "Transfer"}, Case{0, "Selected LOG Section", "Transfer"}}) {
    g_bShapefileLangChanged = true;
    g_pShapefileDlg->ApplyLanguage(c.language);
    EXPECT_EQ(Ctl<QLabel>(*g_pShapefileDlg, IDC_SHP_SECTION_LABEL)->text().toStdString(), c.section) << c.language;
    EXPECT_EQ(Ctl<QPushButton>(*g_pShapefileDlg, IDC_SHP_TRANSFER)->text().toStdString(), c.transfer);
    EXPECT_EQ(Ctl<QComboBox>(*g_pShapefileDlg, IDC_SHP_TYPE)->currentIndex(), 1);  // kept while refilled
    EXPECT_FALSE(g_bShapefileLangChanged);
  }
}

// ---- as a user: keys on the type combo, clicks on rows and buttons, the popup ----

TEST_F(ShapefileDlgTest, ByUserEveryCommandActsOnTheRowsTheUserClicked) {
  using Names = std::vector<std::string>;
  const Names lines = {"SH_POLYLINE_20130325102030.zip", "SH_POLYLINE_20130326080000.zip",
                       "SH_POLYLINE_20130327090000.zip"};
  const std::string other = "SH_POINT_ALL_20130325102030.zip";
  const auto onDisk = [&] {
    Names names;
    for (const auto& e : fs::directory_iterator(Out()))
      if (e.path().extension() == ".zip") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const fs::path pc = tmp.path() / "pc";
  // The list and the archives in the output folder afterwards.
  const auto shows = [&](Names listed, Names left) {
    return [&, listed, left] {
      EXPECT_EQ(Rows(List()), listed);
      EXPECT_EQ(onDisk(), left);
    };
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"Control-click the first and last, Delete...",
       [&] {
         ClickRows(List(), {0, 2});
         ChooseFromPopup(List(), 2, "Delete...");
       },
       shows({lines[1]}, {other, lines[1]})},
      {"click the middle one, the Delete key",
       [&] {
         ClickRow(List(), 1);
         TypeKey(List(), Qt::Key_Delete);
       },
       shows({lines[0], lines[2]}, {other, lines[0], lines[2]})},
      {"Shift-click a range of two, Copy to...: the first dialog cancelled, the second confirmed",
       [&] {
         ClickRow(List(), 1);
         ClickRow(List(), 2, Qt::ShiftModifier);
         dialogs.CancelSave();
         dialogs.AnswerSave((pc / "copy.zip").string());
         ChooseFromPopup(List(), 1, "Copy to...");
         EXPECT_EQ(krvtest::ListFiles(pc), Names{"copy.zip"});
         EXPECT_EQ(ReadFile(pc / "copy.zip"), ReadFile(Out() / lines[2]));
       },
       shows(lines, {other, lines[0], lines[1], lines[2]})},
      {"Copy all to... from below the rows",
       [&] {
         dialogs.AnswerSave((pc / "ignored.zip").string());
         ChooseFromPopup(List(), -1, "Copy all to... ");
         EXPECT_EQ(krvtest::ListFiles(pc), lines);
       },
       shows(lines, {other, lines[0], lines[1], lines[2]})},
      {"Delete all...",
       [&] {
         notifier.ExpectQuestion("Are you sure to delete all Shapefile? ", "Delete all Shapefile", MsgAnswer::Yes);
         ChooseFromPopup(List(), 0, "Delete all...");
       },
       shows({}, {other})},
      {"Transfer adds the section's line archive",
       [&] { ClickButton(Ctl<QPushButton>(*g_pShapefileDlg, IDC_SHP_TRANSFER)); },
       [&] {
         const Names names = Rows(List());
         Names added;
         std::set_difference(names.begin(), names.end(), lines.begin(), lines.end(), std::back_inserter(added));
         ASSERT_EQ(added.size(), 1u);
         EXPECT_EQ(added[0].rfind("SH_POLYLINE_", 0), 0u) << added[0];
         EXPECT_EQ(names.size(), 4u);
         EXPECT_GT(fs::file_size(Out() / added[0]), 100u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    fs::create_directories(Out());
    fs::remove_all(pc);
    fs::create_directories(pc);
    FixtureDevice device;
    device.files["20130328/10_00_00.TES"] = LogBytes(5, 2013, 3, 28, 10, 0, 0);
    MakeDevice(StartDir(), device);
    Archives(lines);
    Archives({other});
    delete g_pShapefileDlg;
    Open();
    g_pShapefileDlg->activateWindow();
    // The list fills once the type changes: to "2. Point" and back, by keys.
    auto* type = Ctl<QComboBox>(*g_pShapefileDlg, IDC_SHP_TYPE);
    type->setFocus();
    TypeKey(type, Qt::Key_Down);
    EXPECT_EQ(Rows(List()), Names{other});
    TypeKey(type, Qt::Key_Up);
    ASSERT_EQ(Rows(List()), lines);
    c.act();
    c.check();
    notifier.Verify();
    dialogs.Verify();
  }
}

// A transfer that ends while a copy dialog is open lists its archive anew, above the others; the
// command still copies the rows as they were when the user chose it.
TEST_F(ShapefileDlgTest, ByUserACopyCopiesTheRowsChosenThoughTheListIsRefilledMeanwhile) {
  using Names = std::vector<std::string>;
  const Names lines = {"SH_POLYLINE_20130325102030.zip", "SH_POLYLINE_20130326080000.zip",
                       "SH_POLYLINE_20130327090000.zip"};
  const std::string added = "SH_POLYLINE_20120101000000.zip";
  const fs::path pc = tmp.path() / "pc";
  const auto refill = [&] {
    Archives({added});
    g_pShapefileDlg->RefreshShapefileList(1);
  };
  QtFileDialogs qt;
  SetFileDialogs(&qt);
  struct Case {
    const char* what;
    std::function<void()> act;
    Names copied;
  };
  const Case cases[] = {
      {"a click on the second row, Copy to...",
       [&] {
         ClickRow(List(), 1);
         const auto turn = AnswerNextFileDialog((pc / "copy.zip").string(), refill);
         ChooseFromPopup(List(), 1, "Copy to...");
         EXPECT_TRUE(turn->taken);
         EXPECT_EQ(ReadFile(pc / "copy.zip"), ReadFile(Out() / lines[1]));
       },
       {"copy.zip"}},
      {"Copy all to...",
       [&] {
         const auto turn = AnswerNextFileDialog((pc / "any.zip").string(), refill);
         ChooseFromPopup(List(), -1, "Copy all to... ");
         EXPECT_TRUE(turn->taken);
       },
       lines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    fs::create_directories(Out());
    fs::remove_all(pc);
    fs::create_directories(pc);
    MakeDevice(StartDir(), FixtureDevice{});
    Archives(lines);
    delete g_pShapefileDlg;
    Open();
    g_pShapefileDlg->activateWindow();
    ChooseType(0);
    ASSERT_EQ(Rows(List()), lines);
    c.act();
    EXPECT_EQ(Rows(List()).front(), added);  // the list did change
    EXPECT_EQ(krvtest::ListFiles(pc), c.copied);
    notifier.Verify();
  }
  SetFileDialogs(&dialogs);
}

}  // namespace
