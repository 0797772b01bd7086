// Links between the windows, with the names the program has always used: the main window's control
// table and lists, its colour helper, the busy windows and the tool windows with their open flags.
// Core settings live in common/Settings.h; ResetGlobals() resets these too (registered reset).
#pragma once

#include "app/base/ControlTable.h"
#include "app/base/KrvDialog.h"

class QListWidget;
class QBrush;
class CKrvToolDlg;
class CRLDlg;
class CCOVDlg;
class CDLGANAL;
class GEODlg;
class CSHPDLG;
class DLGMARK;
class DLG_QFT;
class DLG_TRACK_INFO;

extern ControlTable* g_pCtl;       // the main window's control table (null without a main window)
extern QListWidget* g_listLog;     // LOG list 1100
extern QListWidget* g_listOutput;  // output list 1099
extern CKrvToolDlg* g_hMainWnd;    // the main window, for the drive watch and the mail command
extern CMyEdit g_labelEdit;        // the main window's colour helper (label 1068)
extern QBrush g_brushWhite;

extern CRLDlg* g_pReadingDlg;      // "Reading" busy window while shown
extern CCOVDlg* g_pConvertingDlg;  // "Converting" busy window while shown
extern CDLGANAL* g_pGeoAnalyzeDlg;
extern CDLGANAL* g_pShapefileAnalyzeDlg;

extern GEODlg* g_pGeoDlg;
extern CSHPDLG* g_pShapefileDlg;
extern DLGMARK* g_pMarkDlg;
extern DLG_QFT* g_pFavTrackDlg;
extern DLG_TRACK_INFO* g_pTrackInfoDlg;
extern bool g_bGeoDlgOpen, g_bShapefileDlgOpen, g_bMarkDlgOpen, g_bFavTrackDlgOpen;

// The reset ResetGlobals() runs for these (pointers to null, flags false; no window is deleted).
void ResetUiGlobals();
