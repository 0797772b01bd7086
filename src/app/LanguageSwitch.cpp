#include "app/LanguageSwitch.h"

#include <QApplication>
#include <QFont>
#include <QMenu>

#include "app/KrvToolDlg.h"
#include "app/TrackInfoDlg.h"
#include "app/UiGlobals.h"
#include "common/Settings.h"
#include "common/UiText.h"
#include "device/ParamFiles.h"

ToolWindowLanguageFn g_pfnGeoLanguage = nullptr;
ToolWindowLanguageFn g_pfnShapefileLanguage = nullptr;

namespace {
constexpr int kLanguageCommands[5] = {ID_LANG_ENGLISH, ID_LANG_ZH_TW, ID_LANG_ZH_CN, ID_LANG_GERMAN, ID_LANG_JAPANESE};
}  // namespace

const char* LanguageCjkFamily(int language) {
  switch (language) {
    case kLangZhTw:
      return "Noto Sans CJK TC";
    case kLangZhCn:
      return "Noto Sans CJK SC";
    case kLangJa:
      return "Noto Sans CJK JP";
    default:
      return nullptr;
  }
}

namespace {

// Classes the platform theme may give fonts of their own; those win over the application font,
// so each gets the language's family as well.
constexpr const char* kFontClasses[] = {"QMenu",          "QMenuBar",          "QMessageBox",
                                        "QLabel",         "QTipLabel",         "QStatusBar",
                                        "QPushButton",    "QCheckBox",         "QRadioButton",
                                        "QToolButton",    "QAbstractItemView", "QListView",
                                        "QHeaderView",    "QTabBar",           "QGroupBox",
                                        "QComboMenuItem", "QComboLineEdit",    "QDockWidgetTitle",
                                        "QSmallFont",     "QMiniFont",         "QMdiSubWindowTitleBar"};

QFont WithFamily(const QFont& base, const char* cjk) {
  if (!cjk) return base;
  QStringList families = base.families();
  if (families.isEmpty()) families << base.family();
  families.removeAll(QString::fromLatin1(cjk));
  families.prepend(QString::fromLatin1(cjk));  // first: the start family may carry CJK glyphs of its own
  QFont font = base;
  font.setFamilies(families);
  return font;
}

}  // namespace

void ApplyLanguageFont(int language) {
  if (!qApp) return;
  // The fonts before the first switch, so English and German get them back.
  static QFont startFont;
  static QList<QFont> startClassFonts;
  if (startClassFonts.isEmpty()) {
    startFont = QApplication::font();
    for (const char* name : kFontClasses) startClassFonts << QApplication::font(name);
  }
  const char* cjk = LanguageCjkFamily(language);
  QApplication::setFont(WithFamily(startFont, cjk));
  for (qsizetype i = 0; i < startClassFonts.size(); ++i)
    QApplication::setFont(WithFamily(startClassFonts[i], cjk), kFontClasses[i]);
}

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
