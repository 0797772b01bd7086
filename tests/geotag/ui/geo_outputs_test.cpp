// The geotagging window's output part on a window that carries its controls by id: the
// generated-files list per map type with its popup commands, keys and double click, the option
// controls the map type switches, and the "Photo Map", "Photo-Track Map" and shapefile commands
// through to their files and messages.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <atomic>

#include "app/base/LongStep.h"
#include "common/Settings.h"
#include "geotag/ui/GeoDlgGenerated.h"
#include "geotag/ui/GeoDlgOutputIds.h"
#include "geotag/ui/GeoDlgOutputs.h"
#include "platform/qt/QtPlatform.h"
#include "support/ui/UiTestSupport.h"
#include "support/ui/UserInput.h"

namespace {

using namespace krvui;
namespace ids = geoout;

// Test window that builds every control the outputs code looks up by id, registers each in the
// control table and stacks them one per grid row. The files panel and GeoDlgOutputs are made last,
// after all ids exist.
class OutputWindow : public KrvDialog {
 public:
  OutputWindow() {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // The lambda captures row by reference, so each call takes the next row in column 0: the map
    // type combo lands on row 0, the list on row 1, and so on.
    auto place = [&](QWidget* w) { grid->addWidget(w, row++, 0); };
    auto* type = new QComboBox(this);
    // Index 0 is the KMZ type and index 1 the HTML type; the fixture's MapType(0) and MapType(1)
    // depend on this order.
    type->addItems({"GoogleEarth(KMZ)", "GoogleMaps(HTML)"});
    m_ctl.Add(ids::kMapType, type);
    place(type);
    auto* list = new QListWidget(this);
    m_ctl.Add(ids::kGeneratedList, list);
    place(list);
    for (int id : {ids::k3dTrack, ids::kHybridMap, ids::kTimeFilter}) {
      auto* box = new QCheckBox(this);
      m_ctl.Add(id, box);
      place(box);
    }
    // The time filter starts checked, while its box is hidden further down until the advanced
    // options are revealed.
    Ctl<QCheckBox>(ids::kTimeFilter)->setChecked(true);
    // Every label starts with empty text; tests compare Status() to "" to show that a command
    // leaves no message in the status label.
    for (int id : {ids::kOpacityLabel, ids::kApiKeyLabel, ids::kUrlIconLabel, ids::kStatus}) place(AddLabel(id, ""));
    for (int id : {ids::kApiKey, ids::kUrlIcon}) place(AddEdit(id));
    for (int id : {ids::kRed, ids::kGreen, ids::kBlue, ids::kOpacity}) {
      auto* s = new QSlider(Qt::Horizontal, this);
      // Each colour and the opacity run from 0 to 255. Only green and opacity are moved below, so
      // red and blue stay at 0.
      s->setRange(0, 255);
      m_ctl.Add(id, s);
      place(s);
    }
    Ctl<QSlider>(ids::kGreen)->setValue(255);
    Ctl<QSlider>(ids::kOpacity)->setValue(255);
    auto* size = new QComboBox(this);
    size->addItems({"720", "600", "560", "480", "400", "320", "240", "180"});
    // Index 5 selects "320" as the starting size.
    size->setCurrentIndex(5);
    m_ctl.Add(ids::kMaxSize, size);
    place(size);
    auto* width = new QComboBox(this);
    width->addItems({"1", "2", "3", "4", "5"});
    // Index 4 selects "5" as the starting width.
    width->setCurrentIndex(4);
    m_ctl.Add(ids::kWidth, width);
    place(width);
    place(AddButton(ids::kPhotoMap, "Photo Map"));
    place(AddButton(ids::kPhotoTrackMap, "Photo-Track Map"));
    // The initial state of the window: KMZ options shown, the others hidden.
    Controls().SetVisible(
        {ids::kApiKeyLabel, ids::kApiKey, ids::kHybridMap, ids::kUrlIconLabel, ids::kUrlIcon, ids::kTimeFilter}, false);
    // The panel holds the window by reference, and GeoDlgOutputs holds both the window and the
    // panel.
    generated = std::make_unique<GeneratedFilesPanel>(*this);
    GeoDlgOutputs::Sources sources;
    // The sources read the window's public fields when they are called. A test can therefore
    // change photos, urls or section after construction, and the next command sees the change.
    sources.photos = [this] { return photos; };
    sources.urls = [this] { return urls; };
    // Copies the section out and reports one only when it has a file name. With the default empty
    // name, the outputs code treats the log as absent.
    sources.section = [this](LogSection& s) {
      s = section;
      return !section.fileName.empty();
    };
    outputs = std::make_unique<GeoDlgOutputs>(*this, *generated, sources);
  }
  // Photo rows, URL rows and the log section that the sources above hand to GeoDlgOutputs on each
  // command.
  std::vector<PhotoRow> photos;
  std::vector<UrlRow> urls;
  LogSection section;
  // Declared before outputs, so it is destroyed after it: members go in reverse order, and
  // outputs, which refers to *generated, is torn down first.
  std::unique_ptr<GeneratedFilesPanel> generated;
  std::unique_ptr<GeoDlgOutputs> outputs;
};

// Fixture giving each test a fresh window and an empty work folder under the temporary directory.
class GeoOutputsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    work = tmp.path() / "work";
    fs::create_directories(work);
    // The trailing slash is required because expectations build paths as g_strWorkDir + name, such
    // as the opened paths in the double-click test.
    g_strWorkDir = work.string() + "/";
    win = std::make_unique<OutputWindow>();
    win->show();
  }
  void TearDown() override {
    // The window is released before the base teardown, so it is gone before the support objects it
    // used are cleaned up.
    win.reset();
    UiTest::TearDown();
  }
  // Each file holds "content of " plus its name, so a copy shows which source arrived:
  // PGM_URL2.zip holds "content of PGM_URL2.zip".
  void Files(std::initializer_list<const char*> names) {
    for (const char* n : names) krvtest::WriteFile(work / n, std::string("content of ") + n);
  }
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
  // is emitted by hand to run the window's map type handler.
  void MapType(int index) {
    auto* type = win->Ctl<QComboBox>(ids::kMapType);
    type->setCurrentIndex(index);
    emit type->activated(index);
  }
  QListWidget* List() const { return win->Ctl<QListWidget>(ids::kGeneratedList); }
  // isVisible is true only when the widget is not hidden and the window is shown, which SetUp
  // does.
  bool Visible(int id) const { return win->Ctl(id)->isVisible(); }
  std::string Status() const { return win->Ctl<QLabel>(ids::kStatus)->text().toStdString(); }
  std::unique_ptr<OutputWindow> win;
  fs::path work;
};

// Of the seven files, HTML mode lists only the PGM/PTGM pages and KMZ mode only the PGE/PTGE
// archives. Zips, Plan.html and Other.kmz never appear.
TEST_F(GeoOutputsTest, MapTypeListsItsKindAndSwitchesTheOptions) {
  Files({"PGE_Photo1.kmz", "PTGE_20130325102030.kmz", "PGM_Photo1.html", "PGM_Photo1.zip", "PTGM_20130325102030.html",
         "Plan.html", "Other.kmz"});
  MapType(1);
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{"PGM_Photo1.html", "PTGM_20130325102030.html"}));
  EXPECT_FALSE(Visible(ids::k3dTrack));
  EXPECT_FALSE(Visible(ids::kOpacity));
  EXPECT_TRUE(Visible(ids::kApiKey));
  EXPECT_TRUE(Visible(ids::kHybridMap));
  EXPECT_FALSE(Visible(ids::kUrlIcon));
  // In HTML mode the list is drawn underlined in pure blue.
  EXPECT_TRUE(List()->font().underline());
  EXPECT_EQ(List()->palette().color(QPalette::Text), QColor(0, 0, 255));
  MapType(0);
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{"PGE_Photo1.kmz", "PTGE_20130325102030.kmz"}));
  EXPECT_TRUE(Visible(ids::k3dTrack));
  EXPECT_TRUE(Visible(ids::kOpacityLabel));
  EXPECT_FALSE(Visible(ids::kApiKeyLabel));
}

// F4 on the list sets the global advanced flag and shows the time filter. The icon link and its
// label appear only while the HTML type is chosen.
TEST_F(GeoOutputsTest, F4RevealsTheFilterAndInMapModeTheIconLink) {
  MapType(0);
  PressKey(List(), Qt::Key_F4);
  EXPECT_TRUE(g_bAdvancedPhotoOptions);
  EXPECT_TRUE(Visible(ids::kTimeFilter));
  EXPECT_FALSE(Visible(ids::kUrlIcon));
  MapType(1);
  EXPECT_TRUE(Visible(ids::kUrlIcon));
  EXPECT_TRUE(Visible(ids::kUrlIconLabel));
  MapType(0);
  EXPECT_FALSE(Visible(ids::kUrlIcon));
}

TEST_F(GeoOutputsTest, CopyToAsksPerSelectedEntryAndCopiesOneFile) {
  Files({"PGM_Photo3.html", "PGM_Photo3.zip", "PGM_URL2.html", "PGM_URL2.zip"});
  MapType(1);
  SelectRows(List(), {"PGM_Photo3.html", "PGM_URL2.html"});
  fs::create_directories(tmp.path() / "out");
  // Answers are queued in order, so the first dialog is cancelled and the second gets mine.zip.
  dialogs.CancelSave();
  dialogs.AnswerSave((tmp.path() / "out" / "mine.zip").string());
  win->generated->RunCommand(ids::kCmdCopyTo);
  dialogs.Verify();
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].title, "Save As...");
  EXPECT_EQ(dialogs.Requests()[0].initialName, "PGM_Photo3.zip");
  EXPECT_EQ(dialogs.Requests()[0].filters[0].label, "Google Maps File (*.zip)");
  EXPECT_EQ(dialogs.Requests()[0].defaultExtension, "zip");
  EXPECT_EQ(dialogs.Requests()[1].initialName, "PGM_URL2.zip");
  EXPECT_EQ(krvtest::ReadFile(tmp.path() / "out" / "mine.zip"), "content of PGM_URL2.zip");
  EXPECT_EQ(krvtest::ListFiles(tmp.path() / "out").size(), 1u);

  // Onto the file itself: nothing is written, nothing lost, no error.
  SelectRows(List(), {"PGM_URL2.html"});
  // The target is the source archive itself, and its content must stay intact.
  dialogs.AnswerSave((work / "PGM_URL2.zip").string());
  win->generated->RunCommand(ids::kCmdCopyTo);
  EXPECT_EQ(krvtest::ReadFile(work / "PGM_URL2.zip"), "content of PGM_URL2.zip");

  // A copy that fails says so.
  dialogs.AnswerSave((tmp.path() / "no" / "such" / "x.zip").string());
  notifier.Expect("Copy File failed.", "Error", MsgIcon::Error);
  win->generated->RunCommand(ids::kCmdCopyTo);
  notifier.Verify();
}

// One dialog serves all listed files: only the folder of the answer is used and x.kmz is ignored.
// The existing PGE_Photo1.kmz holding "old" is overwritten with the work copy.
TEST_F(GeoOutputsTest, CopyAllToUsesOnlyTheChosenFolder) {
  Files({"PGE_Photo1.kmz", "PTGE_20130325102030.kmz"});
  MapType(0);
  fs::create_directories(tmp.path() / "out");
  krvtest::WriteFile(tmp.path() / "out" / "PGE_Photo1.kmz", "old");
  dialogs.AnswerSave((tmp.path() / "out" / "x.kmz").string());
  win->generated->RunCommand(ids::kCmdCopyAllTo);
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, "Select Save Path only (save file name the same as origin file)...");
  EXPECT_EQ(dialogs.Requests()[0].initialName, "PGE_Photo1.kmz");
  EXPECT_EQ(dialogs.Requests()[0].filters[0].label, "Google Earth File (*.kmz)");
  EXPECT_EQ(krvtest::ListFiles(tmp.path() / "out"),
            (std::vector<std::string>{"PGE_Photo1.kmz", "PTGE_20130325102030.kmz"}));
  EXPECT_EQ(krvtest::ReadFile(tmp.path() / "out" / "PGE_Photo1.kmz"), "content of PGE_Photo1.kmz");

  // Into the work folder itself: every file stays whole.
  dialogs.AnswerSave((work / "x.kmz").string());
  win->generated->RunCommand(ids::kCmdCopyAllTo);
  EXPECT_EQ(krvtest::ReadFile(work / "PTGE_20130325102030.kmz"), "content of PTGE_20130325102030.kmz");
}

// A page made while a copy dialog is open lists anew, above the others; the command still copies
// the archives of the rows as they were when the user chose it.
TEST_F(GeoOutputsTest, ACopyCopiesTheRowsChosenThoughTheListIsRefilledMeanwhile) {
  using Names = std::vector<std::string>;
  // The real Qt dialogs run their own event loop, so refill can run while a dialog is open, as a
  // page made meanwhile would.
  const fs::path out = tmp.path() / "out";
  const auto refill = [this] {
    // Adds a page that sorts first and refreshes the list. Row 1 then no longer holds
    // PGM_URL2.html.
    Files({"PGM_Photo1.html", "PGM_Photo1.zip"});
    win->generated->OnCbnSelchangeOutputType();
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
         // Row 1 is PGM_URL2.html before any refill, so its archive is the one expected in
         // mine.zip.
         ClickRow(List(), 1);
         // The returned turn records whether the next file dialog was answered; refill runs while
         // that dialog is up.
         const auto turn = AnswerNextFileDialog((out / "mine.zip").string(), refill);
         ChooseFromPopup(List(), 1, "Copy to...");
         EXPECT_TRUE(turn->taken);
         EXPECT_EQ(krvtest::ReadFile(out / "mine.zip"), "content of PGM_URL2.zip");
       },
       {"mine.zip"}},
      {"Copy all to...",
       [&] {
         const auto turn = AnswerNextFileDialog((out / "any.zip").string(), refill);
         // Row -1 opens the popup without clicking a row, since Copy all does not depend on the
         // selection.
         ChooseFromPopup(List(), -1, "Copy all to...");
         EXPECT_TRUE(turn->taken);
       },
       {"PGM_Photo3.zip", "PGM_URL2.zip"}},
  };
  // Each case resets both folders, so nothing left by the first case counts in the second's
  // listing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work);
    fs::create_directories(work);
    fs::remove_all(out);
    fs::create_directories(out);
    Files({"PGM_Photo3.html", "PGM_Photo3.zip", "PGM_URL2.html", "PGM_URL2.zip"});
    MapType(1);
    win->activateWindow();
    ASSERT_EQ(Rows(List()), (Names{"PGM_Photo3.html", "PGM_URL2.html"}));
    c.act();
    EXPECT_EQ(Rows(List()).front(), "PGM_Photo1.html");  // the list did change
    // Copy all gives only the two archives of the rows listed before the refill, not
    // PGM_Photo1.zip.
    EXPECT_EQ(krvtest::ListFiles(out), c.copied);
    notifier.Verify();
  }
  // Restores the recording dialogs, since qt is a local that ends with this test.
  SetFileDialogs(&dialogs);
}

// With no selection Delete warns. Otherwise it removes the page and its same-stem zip but leaves
// other extensions. Delete all asks, and a No changes nothing.
TEST_F(GeoOutputsTest, DeleteRemovesPageAndArchiveAndDeleteAllAsksFirst) {
  Files({"PGM_Photo3.html", "PGM_Photo3.zip", "PGM_Photo3.xml", "PGM_Photo0.jpg", "PTGM_20130325102030.html",
         "PTGM_20130325102030.zip"});
  MapType(1);
  notifier.Expect("Please select file first.", "NOTE", MsgIcon::Warning);
  List()->clearSelection();
  win->generated->RunCommand(ids::kCmdDelete);
  notifier.Verify();

  SelectRows(List(), {"PGM_Photo3.html"});
  PressKey(List(), Qt::Key_Delete);
  EXPECT_EQ(krvtest::ListFiles(work),
            (std::vector<std::string>{"PGM_Photo0.jpg", "PGM_Photo3.xml", "PTGM_20130325102030.html",
                                      "PTGM_20130325102030.zip"}));
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"PTGM_20130325102030.html"});

  // The first question is answered No, so the single remaining row must still be listed.
  notifier.ExpectQuestion(kDeleteAllQuestion, "NOTE", MsgAnswer::No);
  win->generated->RunCommand(ids::kCmdDeleteAll);
  EXPECT_EQ(Rows(List()).size(), 1u);
  notifier.ExpectQuestion(kDeleteAllQuestion, "NOTE", MsgAnswer::Yes);
  win->generated->RunCommand(ids::kCmdDeleteAll);
  notifier.Verify();
  EXPECT_TRUE(Rows(List()).empty());
  EXPECT_EQ(krvtest::ListFiles(work), (std::vector<std::string>{"PGM_Photo0.jpg", "PGM_Photo3.xml"}));
}

// In KMZ mode Delete all removes only the listed archives; a same-stem zip and an HTML page
// remain.
TEST_F(GeoOutputsTest, DeleteAllInKmzModeDeletesOnlyTheListedFiles) {
  Files({"PGE_Photo1.kmz", "PGE_Photo1.zip", "Plan.html"});
  MapType(0);
  notifier.ExpectQuestion(kDeleteAllQuestion, "NOTE", MsgAnswer::Yes);
  win->generated->RunCommand(ids::kCmdDeleteAll);
  EXPECT_EQ(krvtest::ListFiles(work), (std::vector<std::string>{"PGE_Photo1.zip", "Plan.html"}));
}

TEST_F(GeoOutputsTest, PopupMenuHoldsTheFourCommands) {
  QMenu menu;
  win->generated->FillMenu(menu);
  std::vector<std::pair<std::string, int>> items;
  for (QAction* a : menu.actions())
    items.emplace_back(a->text().toStdString(), a->isSeparator() ? 0 : a->data().toInt());
  EXPECT_EQ(
      items,
      (std::vector<std::pair<std::string, int>>{
          {"Copy to...", 32820}, {"Copy all to...", 32835}, {"", 0}, {"Delete...", 32821}, {"Delete all...", 32823}}));
}

// A double click opens each selected file through the shell, in list order. When no program
// handles the file, a warning is shown and the download link is opened after the file.
TEST_F(GeoOutputsTest, DoubleClickOpensEachSelectedAndHintsWithoutAProgram) {
  Files({"PGE_Photo1.kmz", "PGE_URL2.kmz"});
  g_strGoogleEarthDownloadUrl = "https://example.invalid/earth";
  MapType(0);
  SelectRows(List(), {"PGE_Photo1.kmz", "PGE_URL2.kmz"});
  win->generated->OnNMDblclkOutputList();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{g_strWorkDir + "PGE_Photo1.kmz", g_strWorkDir + "PGE_URL2.kmz"}));

  shell.opened.clear();
  // From here the fake shell reports that no program is registered for the file.
  shell.result = ShellOpenResult::NoProgram;
  SelectRows(List(), {"PGE_URL2.kmz"});
  notifier.Expect("Please Download and Install Google Earth program, first", "NOTE", MsgIcon::Warning);
  // Goes through the list's signal rather than calling the handler, covering the connection too.
  emit List()->itemDoubleClicked(List()->item(1));
  notifier.Verify();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{g_strWorkDir + "PGE_URL2.kmz", "https://example.invalid/earth"}));
}

// Output from URL rows alone: one geotagged row and one plain row still give a single output,
// named by map type.
TEST_F(GeoOutputsTest, PhotoMapButtonWritesTheOutputAndListsIt) {
  UrlRow u = MakeUrlRow("http://h/p.jpg", UrlLinkType::JpegPicture);
  u.latitude = "25.0000000 N";
  u.longitude = "121.0000000 E";
  u.geoTag = "Y";
  win->urls = {u, MakeUrlRow("http://h/q.jpg", UrlLinkType::JpegPicture)};
  Click(*win, ids::kPhotoMap);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"PGE_URL2.kmz"});
  EXPECT_EQ(Status(), "");
  MapType(1);
  Click(*win, ids::kPhotoMap);
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"PGM_URL2.html"});

  win->urls.clear();
  // With no photo and no URL, the command only shows this message.
  notifier.Expect("No Photo in seletc photo window or URL in the List", "Photo Only", MsgIcon::Question);
  Click(*win, ids::kPhotoMap);
  notifier.Verify();
}

// "Photo Map" is a long step: while its worker writes the output, the window is painted with the
// busy pointer and a close is kept until the output is listed; a step whose worker cannot start
// says the output's failure and writes nothing.
TEST_F(GeoOutputsTest, PhotoMapRunsAsALongStepAndAKeptCloseComesAfterTheList) {
  // A photo on disk with a GPS fix, so the only failure in the first block comes from the worker
  // not starting.
  const fs::path folder = tmp.path() / "photos";
  fs::create_directories(folder);
  krvtest::WriteFile(folder / "a.jpg", "JPEG");
  PhotoRow p;
  p.fileName = "a.jpg";
  p.folder = folder.string() + "/";
  p.SetGpsFix(25, 121, 10);
  win->photos = {p};
  {
    // Blocks new threads for this scope only, so the long step's worker cannot start.
    NoNewThreads limits;
    notifier.Expect("Convert Photo KMZ failed!", "ERROR", MsgIcon::Error);
    Click(*win, ids::kPhotoMap);
    notifier.Verify();
  }
  EXPECT_TRUE(krvtest::ListFiles(work).empty());
  EXPECT_EQ(Status(), "");

  // held makes the hook act once even if the worker calls it more than once.
  std::atomic<bool> held{false};
  bool asked = false, busyPointer = false, openDuringStep = false;
  std::string statusDuringStep;
  SetLongStepWorkHookForTest([&] {
    if (held.exchange(true)) return;
    // BlockingQueuedConnection keeps the worker waiting while the lambda runs on the window
    // thread, so the checks see the window mid-step.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          asked = LongStepRunning();
          busyPointer = QGuiApplication::overrideCursor() != nullptr;
          statusDuringStep = Status();
          // A window-system close is queued and events pumped; the window must stay open while the
          // output is being written.
          QueueWindowSystemClose(win.get());
          QApplication::processEvents();
          openDuringStep = win->isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  // Records whether the output was already listed when the kept close finally arrives.
  const LookAtClose atClose(win.get(), [&] { return Rows(List()) == std::vector<std::string>{"PGE_Photo1.kmz"}; });
  Click(*win, ids::kPhotoMap);
  // Clears the hook so later clicks run without it.
  SetLongStepWorkHookForTest(nullptr);
  ASSERT_TRUE(asked) << "written on the window thread";
  EXPECT_TRUE(busyPointer);
  EXPECT_EQ(statusDuringStep, "Converting Photo KMZ, please wait.");
  EXPECT_TRUE(openDuringStep) << "closed under the output's writing";
  // Polls until the kept close has been delivered, failing if it never comes.
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the output was listed";
  EXPECT_EQ(krvtest::ListFiles(work), std::vector<std::string>{"PGE_Photo1.kmz"});
}

// A photo missing from disk is named in a warning, and the output is still made from the photos
// that remain.
TEST_F(GeoOutputsTest, PhotosGoneSinceLoadingAreNamedWithTheOutcome) {
  const fs::path folder = tmp.path() / "photos";
  fs::create_directories(folder);
  krvtest::WriteFile(folder / "here.jpg", "JPEG");
  const auto row = [&](const char* name) {
    PhotoRow p;
    p.fileName = name;
    p.folder = folder.string() + "/";
    p.SetGpsFix(25, 121, 10);
    return p;
  };
  const std::string gone = (folder / "gone.jpg").string();
  win->photos = {row("here.jpg"), row("gone.jpg")};
  notifier.Expect("This photo could not be read and was left out:\n" + gone, "NOTE", MsgIcon::Warning);
  Click(*win, ids::kPhotoMap);
  notifier.Verify();
  EXPECT_EQ(Rows(List()), std::vector<std::string>{"PGE_Photo2.kmz"});
  EXPECT_EQ(Status(), "");

  // With nothing left to place the output fails, and the message says why.
  win->photos = {row("gone.jpg")};
  MapType(1);
  notifier.Expect("Convert Photo HTM failed!\nThis photo could not be read and was left out:\n" + gone, "ERROR",
                  MsgIcon::Error);
  Click(*win, ids::kPhotoMap);
  notifier.Verify();
  EXPECT_TRUE(Rows(List()).empty());
  EXPECT_EQ(Status(), "");
}

// Photo-Track Map without photos or URLs asks first. No writes nothing; Yes with a log that cannot
// be decoded reports the decode error.
TEST_F(GeoOutputsTest, PhotoTrackMapAsksBeforeATrackOnlyPackage) {
  notifier.ExpectQuestion(
      "No Photo in seletc photo window or URL in the List.\nIt will convert Track Map only.\n Continue?", "NOTE",
      MsgAnswer::No);
  Click(*win, ids::kPhotoTrackMap);
  notifier.Verify();
  EXPECT_TRUE(krvtest::ListFiles(work).empty());

  // A non-empty file name makes the section source report a log, so the command goes on to decode
  // it.
  win->section.fileName = "missing.tef";
  win->section.pointCount = 3;
  notifier.ExpectQuestion(
      "No Photo in seletc photo window or URL in the List.\nIt will convert Track Map only.\n Continue?", "NOTE",
      MsgAnswer::Yes);
  notifier.Expect("Decode Log file (*.tef) failed!", "Error", MsgIcon::Error);
  Click(*win, ids::kPhotoTrackMap);
  notifier.Verify();
  EXPECT_EQ(Status(), "");

  // A step whose worker cannot start says the output's failure.
  NoNewThreads limits;
  notifier.ExpectQuestion(
      "No Photo in seletc photo window or URL in the List.\nIt will convert Track Map only.\n Continue?", "NOTE",
      MsgAnswer::Yes);
  notifier.Expect("Convert Photo-Track KMZ failed!", "ERROR", MsgIcon::Error);
  Click(*win, ids::kPhotoTrackMap);
  notifier.Verify();
  EXPECT_EQ(Status(), "");
}

// Shapefile commands ask for an archive path. A cancel gives an error, a save gives a
// confirmation, and files already in the target folder are left untouched.
TEST_F(GeoOutputsTest, ShapefileCommandsAskForAnArchiveAndSaySo) {
  PhotoRow p;
  p.fileName = "a.jpg";
  p.folder = "/p/";
  p.SetGpsFix(25, 121, 10);
  win->photos = {p};
  const fs::path out = tmp.path() / "out";
  fs::create_directories(out);
  // An unrelated shapefile already there must still read "mine" after the archive is written
  // beside it.
  krvtest::WriteFile(out / "JPGPoint.shp", "mine");

  // The first archive dialog starts in the start folder, a later one where the last one ended.
  const fs::path device = tmp.path() / "device";
  fs::create_directories(device);
  g_szStartDir = device.string();
  dialogs.CancelSave();
  notifier.Expect("Please assign a file name first.", "Error", MsgIcon::Error);
  // RunCommand returns true for a command id it handles even when the user cancels. At the end it
  // returns false for the panel's Copy to id.
  EXPECT_TRUE(win->outputs->RunCommand(ids::kCmdPhotoShapefile));
  notifier.Verify();
  ASSERT_EQ(dialogs.StartFolders().size(), 1u);
  EXPECT_EQ(dialogs.StartFolders().back(), device.string());

  dialogs.AnswerSave((out / "SH_POINT_JPG.zip").string());
  notifier.Expect("Photo shapefile saved:\n" + (out / "SH_POINT_JPG.zip").string(), "Shapefile", MsgIcon::Information);
  win->outputs->OnCommandMakePhotoShapefileAbsPath();
  notifier.Verify();
  EXPECT_EQ(dialogs.Requests().back().initialName, "SH_POINT_JPG.zip");
  EXPECT_EQ(dialogs.Requests().back().filters[0].label, "Geotagging JPG Shapefile (*.zip)");
  EXPECT_EQ(krvtest::ReadFile(out / "JPGPoint.shp"), "mine");
  EXPECT_TRUE(fs::exists(out / "SH_POINT_JPG.zip"));
  // This dialog still started in the start folder, since the earlier one was cancelled.
  EXPECT_EQ(dialogs.StartFolders().back(), device.string());
  dialogs.CancelSave();
  notifier.Expect("Please assign a file name first.", "Error", MsgIcon::Error);
  win->outputs->OnCommandMakePhotoShapefileAbsPath();
  notifier.Verify();
  // After a save into out, the next dialog starts in out.
  EXPECT_EQ(dialogs.StartFolders().back(), out.string());

  // Without URL rows the URL shapefile command only shows this message.
  notifier.Expect("No URL items in the URL List.", "No URL", MsgIcon::Question);
  win->outputs->OnCommandMakeUrlShapefile();
  notifier.Verify();
  EXPECT_FALSE(win->outputs->RunCommand(ids::kCmdCopyTo));
}

}  // namespace
