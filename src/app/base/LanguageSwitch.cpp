#include "app/base/LanguageSwitch.h"

#include <QApplication>
#include <QFont>

#include "common/UiText.h"

ToolWindowLanguageFn g_pfnGeoLanguage = nullptr;
ToolWindowLanguageFn g_pfnShapefileLanguage = nullptr;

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
