// The main window's language switch: its menu, its texts, and the open tool windows relabelled.
#include <QMenu>

#include "app/KrvToolDlg.h"
#include "app/TrackInfoDlg.h"
#include "app/base/LanguageSwitch.h"
#include "app/base/UiGlobals.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "device/ParamFiles.h"

namespace {
constexpr int kLanguageCommands[5] = {ID_LANG_ENGLISH, ID_LANG_ZH_TW, ID_LANG_ZH_CN, ID_LANG_GERMAN, ID_LANG_JAPANESE};
}  // namespace

void CKrvToolDlg::ApplyLanguage(int language) {
  LoadMainTexts(language);  // out-of-range values load English
  g_nLanguage = language;
  ApplyLanguageFont(language);
  if (g_pGeoDlg && g_bGeoDlgOpen) {
    g_bGeoLangChanged = true;
    if (g_pfnGeoLanguage) g_pfnGeoLanguage(language);
  }
  if (g_pShapefileDlg && g_bShapefileDlgOpen) {
    g_bShapefileLangChanged = true;
    if (g_pfnShapefileLanguage) g_pfnShapefileLanguage(language);
  }
  if (g_pTrackInfoDlg) g_pTrackInfoDlg->RefreshLabels(language);  // hidden or shown
  ApplyTexts();
}

void CKrvToolDlg::OnCommandLanguage(int language) {
  for (int i = 0; i < 5; ++i)
    if (QAction* a = MenuAction(kLanguageCommands[i])) a->setChecked(i == language);
  g_nLanguage = language;
  ApplyLanguage(language);
  // Kept on the device for the next start; a failed write shows the writer's message, the new
  // language stays in effect for this run.
  SysParams.setLanguage(static_cast<uint8_t>(language));
  WriteParamFile(PARAM_SYS);
}
