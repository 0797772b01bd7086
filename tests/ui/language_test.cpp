// Language menu: every control of the main window relabelled from the text table, combo selections
// kept, the choice stored in SYS.BIN (a failed write reported, never "Setting OK."), the tool
// windows told through their seams, and each CJK language drawn with its own font family.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QSet>
#include <QTabBar>
#include <QTextLayout>

#include "app/base/LanguageSwitch.h"
#include "app/base/UiGlobals.h"
#include "common/UiText.h"
#include "common/UiTextMain.h"
#include "settings_tabs_fixture.h"

namespace {

using namespace settingstest;

constexpr int kCommands[5] = {ID_LANG_ENGLISH, ID_LANG_ZH_TW, ID_LANG_ZH_CN, ID_LANG_GERMAN, ID_LANG_JAPANESE};

// Every text the main window shows: captions, titles, tab names and combo entries.
QSet<QString> ShownTexts(const CKrvToolDlg& dlg) {
  QSet<QString> texts;
  for (QWidget* w : dlg.findChildren<QWidget*>()) {
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
  }
  for (int i = 0; i < dlg.Tabs()->count(); ++i) texts << dlg.Tabs()->tabText(i);
  return texts;
}

const UiTextGroup& MainGroup() {
  for (const UiTextGroup& g : UiTextGroups())
    if (std::string_view(g.name) == "main") return g;
  ADD_FAILURE() << "no main group";
  return UiTextGroups().front();
}

// Texts of `from` that another language replaces and that no row of `to` uses: none may be left.
void ExpectNoTextsOf(const CKrvToolDlg& dlg, int from, int to) {
  QSet<QString> ofTo;
  for (const UiTextRow& row : MainGroup().rows) ofTo << QString::fromUtf8(UiTextFor(row, to));
  const QSet<QString> shown = ShownTexts(dlg);
  for (const UiTextRow& row : MainGroup().rows) {
    const QString old = QString::fromUtf8(UiTextFor(row, from)).trimmed();
    const QString raw = QString::fromUtf8(UiTextFor(row, from));
    if (old.isEmpty() || ofTo.contains(raw)) continue;
    EXPECT_FALSE(shown.contains(raw)) << "still shown after " << from << " -> " << to << ": " << raw.toStdString();
  }
}

class Language : public SettingsTabTest {};

TEST_F(Language, EachCommandRelabelsTheWindowKeepsSelectionsAndStoresTheLanguage) {
  Start();
  struct Case {
    int language;
    const char* tab0;
    const char* cjkFamily;
  };
  const Case cases[] = {{1, "軌跡資料管理", "Noto Sans CJK TC"},
                        {2, "轨迹资料管理", "Noto Sans CJK SC"},
                        {3, "Log-Verwaltung", nullptr},
                        {4, "ログデータ 管理", "Noto Sans CJK JP"},
                        {0, "LOG Data Manage", nullptr}};
  auto* logType = Ctl<QComboBox>(*dlg, IDC_LOG_TYPE);
  auto* fix = Ctl<QComboBox>(*dlg, IDC_FIX_MODE);
  auto* preset = Ctl<QComboBox>(*dlg, IDC_GPS_PRESET);
  auto* units = Ctl<QComboBox>(*dlg, IDC_REFERENCE_UNIT);
  logType->setCurrentIndex(3);
  fix->setCurrentIndex(-1);  // no selection stays none
  preset->setCurrentIndex(4);
  const int unitIndex = units->currentIndex();
  QStringList menuTexts;
  for (QAction* top : dlg->findChild<QMenuBar*>()->actions()) menuTexts << top->text();
  int previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    dlg->MenuAction(kCommands[c.language])->trigger();
    EXPECT_EQ(g_nLanguage, c.language);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg->MenuAction(kCommands[i])->isChecked(), i == c.language);
    EXPECT_EQ(dlg->Tabs()->tabText(0), QString::fromUtf8(c.tab0));
    ExpectNoTextsOf(*dlg, previous, c.language);
    previous = c.language;
    EXPECT_EQ(logType->currentIndex(), 3);
    EXPECT_EQ(logType->count(), 4);
    EXPECT_EQ(fix->currentIndex(), -1);
    EXPECT_EQ(fix->count(), 3);
    EXPECT_EQ(preset->currentIndex(), 4);
    EXPECT_EQ(units->currentIndex(), unitIndex);
    auto* mix = Ctl<QComboBox>(*dlg, IDC_MIX_MODE);
    ASSERT_EQ(mix->count(), 11);
    EXPECT_EQ(mix->itemText(0), "LOGMODE_MIX_HTDS");
    EXPECT_EQ(mix->itemText(10), "LOGMODE_MIX_DS");
    // The menu keeps its resource texts.
    QStringList nowMenu;
    for (QAction* top : dlg->findChild<QMenuBar*>()->actions()) nowMenu << top->text();
    EXPECT_EQ(nowMenu, menuTexts);
    EXPECT_EQ(dlg->MenuAction(ID_LANG_ZH_TW)->text(), QString::fromUtf8("2.繁體中文"));
    // Only the language byte (and written-by-PC) changes on the device.
    EXPECT_EQ(File(PARAM_SYS), Expected(PARAM_SYS, {{143, {static_cast<uint8_t>(c.language)}}}));
    const QStringList families = QApplication::font().families();
    if (c.cjkFamily) {
      EXPECT_TRUE(QFontDatabase::hasFamily(c.cjkFamily)) << c.cjkFamily;
      // Tab, button and label texts are drawn from that family, whatever the process locale prefers.
      QWidget* button = Ctl<QPushButton>(*dlg, IDC_CLEAR_ALL_LOG);
      QWidget* label = Ctl<QLabel>(*dlg, IDC_LOG_LIST_LABEL);
      for (const auto& [text, font] : {std::pair{dlg->Tabs()->tabText(0), dlg->Tabs()->tabBar()->font()},
                                       std::pair{Ctl<QPushButton>(*dlg, IDC_CLEAR_ALL_LOG)->text(), button->font()},
                                       std::pair{Ctl<QLabel>(*dlg, IDC_LOG_LIST_LABEL)->text(), label->font()}}) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun& run : runs) EXPECT_EQ(run.rawFont().familyName(), c.cjkFamily) << text.toStdString();
      }
    }
    for (const char* other : {"Noto Sans CJK TC", "Noto Sans CJK SC", "Noto Sans CJK JP"})
      if (!c.cjkFamily || std::string_view(other) != c.cjkFamily) {
        EXPECT_FALSE(families.contains(other)) << other;
      }
  }
}

TEST_F(Language, AFailedWriteIsReportedAndTheLanguageStaysForTheRun) {
  Start();
  BlockWrites(PARAM_SYS);
  // Said in the language chosen, and no "Setting OK." (an unexpected box fails the test).
  notifier.Expect(Path(PARAM_SYS).string() + " kann nicht verwendet werden: Es ist keine normale Datei.", "ERROR",
                  MsgIcon::Error);
  dlg->OnCommand(ID_LANG_GERMAN);
  notifier.Verify();
  EXPECT_EQ(g_nLanguage, 3);
  EXPECT_EQ(dlg->Tabs()->tabText(2), QString::fromUtf8("Geräte Einstellungen"));
  UnblockWrites(PARAM_SYS);
  EXPECT_EQ(File(PARAM_SYS)[143], before[PARAM_SYS][143]);
}

TEST_F(Language, TheDevicesByteIsAppliedAtStartAndOutOfRangeGivesEnglish) {
  Start(-1, [](std::string& sys, std::string&, std::string&) { sys[143] = 4; });
  EXPECT_EQ(dlg->Tabs()->tabText(0), QString::fromUtf8("ログデータ 管理"));
  EXPECT_TRUE(dlg->MenuAction(ID_LANG_JAPANESE)->isChecked());
  for (int bad : {5, -1}) {
    dlg->ApplyLanguage(bad);
    EXPECT_EQ(g_nLanguage, bad);  // stored unchanged
    EXPECT_EQ(dlg->Tabs()->tabText(0), "LOG Data Manage");
  }
}

// Tool windows are only marked and told while they are open; the seams do nothing until installed.
int g_geoCalls, g_shapeCalls, g_lastLanguage;

TEST_F(Language, OpenToolWindowsAreMarkedAndRelabelledThroughTheirSeams) {
  Start();
  g_geoCalls = g_shapeCalls = 0;
  int stand_in = 0;  // the windows are never touched, only their presence matters
  g_pGeoDlg = reinterpret_cast<GEODlg*>(&stand_in);
  g_pShapefileDlg = reinterpret_cast<CSHPDLG*>(&stand_in);
  struct Case {
    bool geoOpen, shapeOpen, seams;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
    g_bGeoDlgOpen = c.geoOpen;
    g_bShapefileDlgOpen = c.shapeOpen;
    g_bGeoLangChanged = g_bShapefileLangChanged = false;
    g_pfnGeoLanguage = c.seams ? +[](int l) { ++g_geoCalls, g_lastLanguage = l; } : nullptr;
    g_pfnShapefileLanguage = c.seams ? +[](int l) { ++g_shapeCalls, g_lastLanguage = l; } : nullptr;
    const int geo = g_geoCalls, shape = g_shapeCalls;
    dlg->OnCommand(ID_LANG_ZH_CN);
    EXPECT_EQ(g_bGeoLangChanged, c.geoOpen);
    EXPECT_EQ(g_bShapefileLangChanged, c.shapeOpen);
    EXPECT_EQ(g_geoCalls - geo, c.geoOpen && c.seams ? 1 : 0);
    EXPECT_EQ(g_shapeCalls - shape, c.shapeOpen && c.seams ? 1 : 0);
    if (c.seams) {
      EXPECT_EQ(g_lastLanguage, 2);
    }
  }
  g_pfnGeoLanguage = g_pfnShapefileLanguage = nullptr;
  g_pGeoDlg = nullptr;
  g_pShapefileDlg = nullptr;
}

}  // namespace
