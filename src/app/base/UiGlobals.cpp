/*
 * Defines the links between windows declared in the header, all starting null or false, and
 * ResetUiGlobals, which puts the pointers, the flags and the white brush back to that state
 * without deleting any window. The reset is registered during static initialisation, so the
 * program's global reset also runs it. g_labelEdit is defined here but not touched by the reset.
 */
#include "app/base/UiGlobals.h"

#include <QBrush>

#include "common/Settings.h"

ControlTable* g_pCtl = nullptr;
QListWidget* g_listLog = nullptr;
QListWidget* g_listOutput = nullptr;
CKrvToolDlg* g_hMainWnd = nullptr;
CMyEdit g_labelEdit;
QBrush g_brushWhite;

CRLDlg* g_pReadingDlg = nullptr;
CCOVDlg* g_pConvertingDlg = nullptr;
CDLGANAL* g_pGeoAnalyzeDlg = nullptr;
CDLGANAL* g_pShapefileAnalyzeDlg = nullptr;

GEODlg* g_pGeoDlg = nullptr;
CSHPDLG* g_pShapefileDlg = nullptr;
DLGMARK* g_pMarkDlg = nullptr;
DLG_QFT* g_pFavTrackDlg = nullptr;
DLG_TRACK_INFO* g_pTrackInfoDlg = nullptr;
bool g_bGeoDlgOpen = false, g_bShapefileDlgOpen = false, g_bMarkDlgOpen = false, g_bFavTrackDlgOpen = false;

void ResetUiGlobals() {
  g_pCtl = nullptr;
  g_listLog = nullptr;
  g_listOutput = nullptr;
  g_hMainWnd = nullptr;
  g_brushWhite = QBrush();
  g_pReadingDlg = nullptr;
  g_pConvertingDlg = nullptr;
  g_pGeoAnalyzeDlg = g_pShapefileAnalyzeDlg = nullptr;
  g_pGeoDlg = nullptr;
  g_pShapefileDlg = nullptr;
  g_pMarkDlg = nullptr;
  g_pFavTrackDlg = nullptr;
  g_pTrackInfoDlg = nullptr;
  g_bGeoDlgOpen = g_bShapefileDlgOpen = g_bMarkDlgOpen = g_bFavTrackDlgOpen = false;
}

namespace {
// The constant exists only to make the registration run at static initialisation; its value is
// never read.
const bool g_uiGlobalsResetRegistered = RegisterGlobalsReset(&ResetUiGlobals);
}
