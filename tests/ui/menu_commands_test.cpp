// Tool and Help menus: the addresses each manual and download opens (edition by language, the
// server setting, the local manual copy), the chart command that fetches and runs nothing, and the
// tool-window openers: one window per tool, shown again while open, made anew after a close.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <fstream>

#include "app/KrvToolDlg.h"
#include "app/base/SmallDialogs.h"
#include "app/base/ToolWindow.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "devicecontent/ui/FavTrackDlg.h"
#include "devicecontent/ui/MarkDlg.h"
#include "geotag/ui/GEODlg.h"
#include "shapefile/ui/ShapefileDlg.h"
#include "support/ui/UiTestSupport.h"

using namespace krvui;

namespace {

// Fixture: each test builds a fresh main window after the base set-up and points the shared
// globals at its controls, the start folder and a download server, so the command handlers read
// them from there.
class MenuCommands : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dlg = std::make_unique<CKrvToolDlg>();
    g_pCtl = &dlg->Controls();
    g_szStartDir = StartDir().string();
    g_strDownloadServerUrl = "https://dl.example.test/";
  }
  // The main window goes first, so it and its child tool windows are deleted before the base
  // tear-down runs.
  void TearDown() override {
    dlg.reset();
    UiTest::TearDown();
  }
  // The recorded openings are cleared first, so the result holds only what this one command asked
  // the shell to open; the id is streamed so a failure names the unhandled command.
  std::vector<std::string> Run(int id) {
    shell.opened.clear();
    EXPECT_TRUE(dlg->OnCommand(id)) << id;
    return shell.opened;
  }
  std::unique_ptr<CKrvToolDlg> dlg;
};

using Targets = std::vector<std::string>;

TEST_F(MenuCommands, ManualsAndDownloadsOpenTheServersAddressOfTheirEdition) {
  struct Case {
    int id;
    const char* chinese;  // languages 1 and 2
    const char* other;
  };
  // Downloads name the same file in both columns: only the manuals have a separate edition.
  const Case cases[] = {
      {ID_HELP_MANUAL, "/download/KRV-505_CN.pdf", "/download/KRV-505.pdf"},
      {ID_HELP_KNH_MANUAL, "/download/QOBRA_CN.pdf", "/download/QOBRA.pdf"},
      {ID_HELP_KLP_TOOL_MANUAL, "/download/KLP_Tool_CN.pdf", "/download/KLP_Tool_EN.pdf"},
      {ID_HELP_KLP_DEVICE_MANUAL, "/download/KLP-4000_CN.pdf", "/download/KLP-4000.pdf"},
      {ID_HELP_DOWNLOAD_VOYALUMA, "/download/VYLsetupv2.7.1.exe", "/download/VYLsetupv2.7.1.exe"},
      {ID_HELP_DOWNLOAD_VOYALUMA_ALT, "/download/VYLsetupv2.7.1.exe", "/download/VYLsetupv2.7.1.exe"},
      {ID_HELP_DOWNLOAD_TOOL, "/download/KRV_Tool.rar", "/download/KRV_Tool.rar"},
      {ID_HELP_DOWNLOAD_KLP_TOOL, "/download/KLP_Tool.rar", "/download/KLP_Tool.rar"},
      {ID_HELP_DOWNLOAD_KNH_TOOL, "/download/KNH_Tool.rar", "/download/KNH_Tool.rar"},
  };
  const std::string base = "https://dl.example.test";
  for (const Case& c : cases) {
    for (int language : {0, 1, 2, 3, 4}) {
      g_nLanguage = language;
      const bool chinese = language == 1 || language == 2;
      EXPECT_EQ(Run(c.id), Targets{base + (chinese ? c.chinese : c.other)}) << c.id << " language " << language;
    }
  }
}

TEST_F(MenuCommands, WithoutAUsableServerNothingOpensAndTheItemsAreOff) {
  // An empty value, an address without a scheme and "-n" all count as no server: no command opens
  // anything, and the items that need the server are off.
  for (const char* server : {"", "dl.example.test", "-n"}) {
    g_strDownloadServerUrl = server;
    for (int id : {ID_HELP_MANUAL, ID_HELP_DOWNLOAD_VOYALUMA, ID_HELP_DOWNLOAD_TOOL, ID_HELP_KLP_DEVICE_MANUAL})
      EXPECT_TRUE(Run(id).empty()) << server << " " << id;
    // The enabled states are recomputed from the current server; the chart item needs no server
    // and stays on.
    dlg->UpdateHelpMenu();
    EXPECT_FALSE(dlg->MenuAction(ID_HELP_MANUAL)->isEnabled()) << server;
    EXPECT_FALSE(dlg->MenuAction(ID_HELP_DOWNLOAD_TOOL)->isEnabled()) << server;
    EXPECT_TRUE(dlg->MenuAction(ID_HELP_MSCHART)->isEnabled());
  }
  // Set without a trailing slash this time; showing the menu alone must turn the items back on,
  // with no direct call to UpdateHelpMenu.
  g_strDownloadServerUrl = "https://dl.example.test";
  // The Help menu is found as the parent of one of its actions.
  QMenu* help = qobject_cast<QMenu*>(dlg->MenuAction(ID_HELP_MANUAL)->parent());
  ASSERT_NE(help, nullptr);
  emit help->aboutToShow();
  EXPECT_TRUE(dlg->MenuAction(ID_HELP_MANUAL)->isEnabled());
  EXPECT_TRUE(dlg->MenuAction(ID_HELP_DOWNLOAD_VOYALUMA)->isEnabled());
}

// The shell reports it has no program: the address is still handed to it, and the notifier, which
// fails on any unexpected box, must stay silent.
TEST_F(MenuCommands, AShellFailureIsSilent) {
  shell.result = ShellOpenResult::NoProgram;
  EXPECT_EQ(Run(ID_HELP_DOWNLOAD_TOOL), Targets{"https://dl.example.test/download/KRV_Tool.rar"});
  EXPECT_EQ(Run(ID_HELP_MANUAL), Targets{"https://dl.example.test/download/KRV-505.pdf"});
  notifier.Verify();  // no box shown (an unexpected one fails the test)
}

// Language 2 wants the "_CN" edition, which lies in the start folder, so its path is opened
// instead of the web address.
TEST_F(MenuCommands, TheSecondLoggersManualPrefersTheCopyInTheStartFolder) {
  fs::create_directories(StartDir());
  std::ofstream(StartDir() / "KLP-4000_CN.pdf") << "%PDF-1.4\n";
  g_nLanguage = 2;
  EXPECT_EQ(Run(ID_HELP_KLP_DEVICE_MANUAL), Targets{(StartDir() / "KLP-4000_CN.pdf").string()});
  g_nLanguage = 0;  // no local copy of this edition: the web one
  EXPECT_EQ(Run(ID_HELP_KLP_DEVICE_MANUAL), Targets{"https://dl.example.test/download/KLP-4000.pdf"});
}

// The status line starts as "old" so that an empty text afterwards shows the command cleared it.
TEST_F(MenuCommands, ChartCommandFetchesAndRunsNothingAndLeavesTheStatusEmpty) {
  auto* status = dlg->Ctl<QLabel>(IDC_STATUS_LINE);
  ASSERT_NE(status, nullptr);
  status->setText("old");
  // Both chart ids behave alike.
  for (int id : {ID_HELP_MSCHART, ID_HELP_MSCHART_ALT}) {
    EXPECT_TRUE(Run(id).empty());
    EXPECT_TRUE(status->text().isEmpty());
  }
  notifier.Verify();
}

// The window system's close that comes meanwhile reaches the window after the command, not in the
// middle of it.
TEST_F(MenuCommands, ChartCommandHandlesNoCloseInTheMiddle) {
  auto* status = dlg->Ctl<QLabel>(IDC_STATUS_LINE);
  ASSERT_NE(status, nullptr);
  dlg->show();
  // The window must be exposed before the window system can deliver a close to it.
  ASSERT_TRUE(WaitFor([&] { return dlg->windowHandle() && dlg->windowHandle()->isExposed(); }));
  // The predicate is looked at when the close arrives; it is true only if the command has already
  // left the status line empty.
  const LookAtClose atClose(dlg.get(), [&] { return status->text().isEmpty(); });
  QueueWindowSystemClose(dlg.get());
  EXPECT_TRUE(Run(ID_HELP_MSCHART).empty());
  // Run returns with the close still queued: the command did not take events while it ran.
  EXPECT_FALSE(atClose.closed) << "closed in the middle of the command";
  ASSERT_TRUE(WaitFor([&] { return atClose.closed; })) << "the close was forgotten";
  EXPECT_TRUE(atClose.held) << "closed before the command was over";
}

// Per tool: command, pointer, open flag, busy window pointer (or none), caption and template.
struct Tool {
  int id;
  ToolWindow* (*pointer)();
  bool* open;
  CDLGANAL** busy;
  const char* caption;
  int templateId;
  // Set only for View Mark, whose new window reports an error box because the test has no device.
  bool readsMarkFile = false;  // without a device a new window says it cannot open MARK.BIN
};
// GEOTAG and GEOTAG_NO_WAIT share one window and flag, as do both shapefile ids; only the first
// geotag id has a busy window to check.
const Tool kTools[] = {
    {ID_TOOL_GEOTAG, [] { return static_cast<ToolWindow*>(g_pGeoDlg); }, &g_bGeoDlgOpen, &g_pGeoAnalyzeDlg,
     "KRV_Tool<Geotagging>", IDD_GEO},
    {ID_TOOL_GEOTAG_NO_WAIT, [] { return static_cast<ToolWindow*>(g_pGeoDlg); }, &g_bGeoDlgOpen, nullptr,
     "KRV_Tool<Geotagging>", IDD_GEO},
    {ID_TOOL_SHAPEFILE, [] { return static_cast<ToolWindow*>(g_pShapefileDlg); }, &g_bShapefileDlgOpen,
     &g_pShapefileAnalyzeDlg, kShapefileCaption, IDD_SHAPEFILE},
    {ID_TOOL_SHAPEFILE_ALT, [] { return static_cast<ToolWindow*>(g_pShapefileDlg); }, &g_bShapefileDlgOpen,
     &g_pShapefileAnalyzeDlg, kShapefileCaption, IDD_SHAPEFILE},
    {ID_TOOL_VIEW_MARK, [] { return static_cast<ToolWindow*>(g_pMarkDlg); }, &g_bMarkDlgOpen, nullptr, kMarkCaption,
     IDD_MARK, true},
    {ID_TOOL_FAV_TRACK, [] { return static_cast<ToolWindow*>(g_pFavTrackDlg); }, &g_bFavTrackDlgOpen, nullptr,
     kFavTrackCaption, IDD_FAV_TRACK},
};

TEST_F(MenuCommands, ToolWindowsOpenOnceShowAgainWhileOpenAndAreMadeAnewAfterClose) {
  for (const Tool& t : kTools) {
    SCOPED_TRACE(t.caption);
    // Each tool starts without a window; ids that share a window rely on the previous entry
    // deleting it at the end of the loop.
    ASSERT_EQ(t.pointer(), nullptr);
    // Registered before each run that makes a new window, since the notifier fails on a box it
    // does not expect.
    auto expectNewWindow = [&] {
      if (t.readsMarkFile) notifier.Expect("Unable open View Mark file.", "ERROR!!", MsgIcon::Error);
    };
    expectNewWindow();
    Run(t.id);
    // A QPointer turns null when the window is deleted, which is how the test later proves the old
    // window went away.
    QPointer<ToolWindow> first = t.pointer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(*t.open);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), t.caption);
    EXPECT_EQ(first->TemplateId(), t.templateId);
    // Parented to the main window, yet a separate top-level window.
    EXPECT_EQ(first->parentWidget(), dlg.get());
    EXPECT_TRUE(first->isWindow());
    if (t.busy) {
      EXPECT_EQ(*t.busy, nullptr);  // removed by the window's initialisation
    }

    // Minimised and chosen again: the same window, shown normally, no busy window left behind.
    first->showMinimized();
    Run(t.id);
    EXPECT_EQ(t.pointer(), first.data());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());
    if (t.busy) {
      EXPECT_EQ(*t.busy, nullptr);
    }

    // Closing hides it and clears the flag; the next command deletes it and makes a new one.
    first->close();
    EXPECT_FALSE(*t.open);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    expectNewWindow();
    Run(t.id);
    // The new command deleted the hidden window before making the next one.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(t.pointer(), nullptr);
    EXPECT_TRUE(t.pointer()->isVisible());
    EXPECT_TRUE(*t.open);
    if (t.busy) {
      EXPECT_EQ(*t.busy, nullptr);
    }

    // One window of this tool among the main window's children.
    int count = 0;
    // Counted by caption, so a hidden old window left among the children would make the count 2.
    for (ToolWindow* w : dlg->findChildren<ToolWindow*>())
      if (w->windowTitle() == t.caption) ++count;
    EXPECT_EQ(count, 1);
    // Deleting the window itself must clear the global pointer and the open flag, leaving the next
    // entry of the table to start from null.
    delete t.pointer();
    EXPECT_EQ(t.pointer(), nullptr);
    EXPECT_FALSE(*t.open);
  }
}

// Separators are skipped; each action carries its command id in its data, and the expected ids are
// the main ones, not the ALT or NO_WAIT variants.
TEST_F(MenuCommands, TheToolMenuReachesTheMarkAndFavouriteTrackWindowsInTheSisterMenusOrder) {
  QAction* geo = dlg->MenuAction(ID_TOOL_GEOTAG);
  ASSERT_NE(geo, nullptr);
  auto* tools = qobject_cast<QMenu*>(geo->parent());
  ASSERT_NE(tools, nullptr);
  std::vector<std::pair<int, std::string>> items;
  for (QAction* a : tools->actions())
    if (!a->isSeparator()) items.push_back({a->data().toInt(), a->text().toStdString()});
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{ID_TOOL_GEOTAG, "Geotagging / Report"},
                                                             {ID_TOOL_VIEW_MARK, "View Mark"},
                                                             {ID_TOOL_SHAPEFILE, "GIS Shapefile Tool"},
                                                             {ID_TOOL_FAV_TRACK, "My FavoriteTrack"}}));
}

TEST_F(MenuCommands, ToolAndHelpMenusHaveTheirSeparators) {
  // Items by text, "-" for a separator.
  const auto layout = [this](int anyItem) {
    std::vector<std::string> items;
    QAction* item = dlg->MenuAction(anyItem);
    if (!item) return items;
    for (QAction* a : qobject_cast<QMenu*>(item->parent())->actions())
      items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return items;
  };
  EXPECT_EQ(layout(ID_TOOL_GEOTAG), (std::vector<std::string>{"Geotagging / Report", "-", "View Mark",
                                                              "GIS Shapefile Tool", "My FavoriteTrack"}));
  // The KNH and KLP manuals and the other downloads have commands but no item in this menu.
  EXPECT_EQ(layout(ID_HELP_MANUAL), (std::vector<std::string>{"User Manual", "-", "Download Voyaluma", "-",
                                                              "MSCHART Register", "-", "Download latest KRV_Tool"}));
}

TEST_F(MenuCommands, ClosingTheMainWindowLeavesNoDanglingToolPointer) {
  // The View Mark window is made without a device, so its error box is expected.
  notifier.Expect("Unable open View Mark file.", "ERROR!!", MsgIcon::Error);
  Run(ID_TOOL_VIEW_MARK);
  Run(ID_TOOL_GEOTAG);
  ASSERT_NE(g_pMarkDlg, nullptr);
  dlg.reset();  // deletes its child windows
  // The windows' destruction cleared the globals, so nothing refers to a deleted window.
  EXPECT_EQ(g_pMarkDlg, nullptr);
  EXPECT_EQ(g_pGeoDlg, nullptr);
  EXPECT_FALSE(g_bGeoDlgOpen);
}

}  // namespace
