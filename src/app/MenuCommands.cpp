// The Additional_Tool and Help menus: tool windows opened once and shown again while open, manuals
// and downloads from the download server, and the chart command (the charts are built in here,
// so there is nothing to fetch or register).
#include <QLabel>
#include <QMenu>
#include <filesystem>

#include "app/KrvToolDlg.h"
#include "app/base/LongStep.h"
#include "app/base/SmallDialogs.h"
#include "app/base/ToolWindow.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "devicecontent/ui/FavTrackDlg.h"
#include "devicecontent/ui/MarkDlg.h"
#include "geotag/ui/GEODlg.h"
#include "platform/ShellOpener.h"
#include "shapefile/ui/ShapefileDlg.h"

namespace {

bool ChineseEdition() {
  return g_nLanguage == 1 || g_nLanguage == 2;
}

// The server's address plus a fixed path; "" when no (usable) server is set.
std::string ServerAddress(const char* path) {
  if (g_strDownloadServerUrl.empty() || !LooksLikeUrl(g_strDownloadServerUrl)) return {};
  std::string base = g_strDownloadServerUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

// Manuals and downloads are silent when they cannot be opened.
void OpenAddress(const char* path) {
  const std::string address = ServerAddress(path);
  if (!address.empty()) TheShellOpener().Open(address);
}

void OpenManual(const char* chinesePath, const char* otherPath) {
  OpenAddress(ChineseEdition() ? chinesePath : otherPath);
}

// Busy window first (when the tool has one and a window is about to be made), then the window:
// made on demand, shown again while open, made anew once its close has hidden it.
template <class Dlg>
void OpenToolWindow(Dlg*& pointer, bool& open, int templateId, CDLGANAL** busy, QWidget* mainWindow) {
  if (pointer && open) {
    // Nothing would remove a busy window here, so none is shown.
    pointer->showNormal();
    pointer->raise();
    return;
  }
  // A close asked while the window is made (its analysis runs) is carried out once it is shown.
  const WindowMaking making;
  // The tool window's initialisation removes the note; the guard, should it not have.
  ShownBusyNote note(busy, mainWindow);
  if (pointer) {
    pointer->hide();
    delete pointer;  // clears the pointer itself
    pointer = nullptr;
  }
  pointer = new Dlg(mainWindow);  // under the main window from the start (ToolWindow.h)
  // The note stands over the main window, but a close asked of it means this opening, not the
  // program: the window being made is closed instead.
  if (busy && *busy) (*busy)->StandFor(pointer);
  pointer->Create(templateId, mainWindow);
  note.Close();
  if (CloseWaitsForMaking(pointer)) return;  // closed by the user while it was made: not shown
  pointer->showNormal();
  open = true;
}

}  // namespace

bool CKrvToolDlg::OnToolCommand(int id) {
  switch (id) {
    case ID_TOOL_GEOTAG:
      OnCommandGeotagging();
      return true;
    case ID_TOOL_GEOTAG_NO_WAIT:
      OnCommandGeotaggingNoWait();
      return true;
    case ID_TOOL_SHAPEFILE:
      OnCommandShapefileTool();
      return true;
    case ID_TOOL_SHAPEFILE_ALT:
      OnCommandShapefileToolAlt();
      return true;
    case ID_TOOL_VIEW_MARK:
      OnCommandViewMark();
      return true;
    case ID_TOOL_FAV_TRACK:
      OnCommandMyFavoriteTrack();
      return true;
    case ID_HELP_MANUAL:
      OnCommandUserManual();
      return true;
    case ID_HELP_KLP_DEVICE_MANUAL:
      OnCommandKlpDeviceManual();
      return true;
    case ID_HELP_KLP_TOOL_MANUAL:
      OnCommandKlpToolManual();
      return true;
    case ID_HELP_KNH_MANUAL:
      OnCommandKnhUserManual();
      return true;
    case ID_HELP_DOWNLOAD_VOYALUMA:
    case ID_HELP_DOWNLOAD_VOYALUMA_ALT:
      OnCommandDownloadVoyaluma();
      return true;
    case ID_HELP_DOWNLOAD_TOOL:
      OnCommandDownloadLatestTool();
      return true;
    case ID_HELP_DOWNLOAD_KLP_TOOL:
      OnCommandDownloadKlpTool();
      return true;
    case ID_HELP_DOWNLOAD_KNH_TOOL:
      OnCommandDownloadKnhTool();
      return true;
    case ID_HELP_MSCHART:
      OnCommandMschartRegister();
      return true;
    case ID_HELP_MSCHART_ALT:
      OnCommandMschartRegisterAlt();
      return true;
    default:
      return false;
  }
}

void CKrvToolDlg::OnCommandGeotagging() {
  OpenToolWindow(g_pGeoDlg, g_bGeoDlgOpen, IDD_GEO, &g_pGeoAnalyzeDlg, this);
}

void CKrvToolDlg::OnCommandGeotaggingNoWait() {
  OpenToolWindow(g_pGeoDlg, g_bGeoDlgOpen, IDD_GEO, nullptr, this);
}

void CKrvToolDlg::OnCommandShapefileTool() {
  OpenToolWindow(g_pShapefileDlg, g_bShapefileDlgOpen, IDD_SHAPEFILE, &g_pShapefileAnalyzeDlg, this);
}

void CKrvToolDlg::OnCommandViewMark() {
  OpenToolWindow(g_pMarkDlg, g_bMarkDlgOpen, IDD_MARK, nullptr, this);
}

void CKrvToolDlg::OnCommandMyFavoriteTrack() {
  OpenToolWindow(g_pFavTrackDlg, g_bFavTrackDlgOpen, IDD_FAV_TRACK, nullptr, this);
}

void CKrvToolDlg::OnCommandUserManual() {
  OpenManual("/download/KRV-505_CN.pdf", "/download/KRV-505.pdf");
}

// A copy shipped next to the program (the start folder, a fixed name) wins over the web one.
void CKrvToolDlg::OnCommandKlpDeviceManual() {
  const char* name = ChineseEdition() ? "KLP-4000_CN.pdf" : "KLP-4000.pdf";
  const std::filesystem::path local = std::filesystem::path(g_szStartDir) / name;
  std::error_code ec;
  if (!g_szStartDir.empty() && std::filesystem::is_regular_file(local, ec)) {
    TheShellOpener().Open(local.string());
    return;
  }
  OpenAddress(ChineseEdition() ? "/download/KLP-4000_CN.pdf" : "/download/KLP-4000.pdf");
}

void CKrvToolDlg::OnCommandKlpToolManual() {
  OpenManual("/download/KLP_Tool_CN.pdf", "/download/KLP_Tool_EN.pdf");
}

void CKrvToolDlg::OnCommandKnhUserManual() {
  OpenManual("/download/QOBRA_CN.pdf", "/download/QOBRA.pdf");
}

void CKrvToolDlg::OnCommandDownloadVoyaluma() {
  OpenAddress("/download/VYLsetupv2.7.1.exe");
}

void CKrvToolDlg::OnCommandDownloadLatestTool() {
  OpenAddress("/download/KRV_Tool.rar");
}

void CKrvToolDlg::OnCommandDownloadKlpTool() {
  OpenAddress("/download/KLP_Tool.rar");
}

void CKrvToolDlg::OnCommandDownloadKnhTool() {
  OpenAddress("/download/KNH_Tool.rar");
}

// The charts are part of the program: the command fetches and runs nothing, it shows its status
// text for the moment it runs and ends as a successful registration ends (no message).
void CKrvToolDlg::OnCommandMschartRegister() {
  auto* status = g_pCtl ? g_pCtl->Get<QLabel>(IDC_STATUS_LINE) : nullptr;
  if (!status) return;
  status->setText("Register MSCHART, please wait.");
  status->repaint();  // painted now; no click or close is handled in the middle of the command
  status->clear();
}

void CKrvToolDlg::UpdateHelpMenu() {
  const bool server = !ServerAddress("").empty();
  for (int id : {ID_HELP_MANUAL, ID_HELP_DOWNLOAD_VOYALUMA, ID_HELP_DOWNLOAD_TOOL})
    if (QAction* a = MenuAction(id)) a->setEnabled(server);
}
