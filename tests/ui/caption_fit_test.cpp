// Every caption of the main window fits its control at the window's default size, in each of the
// five languages: tab captions, buttons, check boxes, radio buttons, labels and group titles.
// KRV_SHOT_DIR=<folder> also saves a picture of every tab in every language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <cstdlib>
#include <string>

#include "settings_tabs_fixture.h"

namespace {

using namespace settingstest;

class CaptionFit : public SettingsTabTest {};

// What of `text` does not fit `room` pixels in `w`'s font: "" when it all fits.
std::string Overflow(const QWidget* w, const QString& text, int room) {
  const int need = w->fontMetrics().horizontalAdvance(text);
  if (need <= room) return "";
  return text.toStdString() + " needs " + std::to_string(need) + " px, has " + std::to_string(room);
}

// Every caption shown on `page` that does not fit.
std::vector<std::string> CutCaptions(QWidget* page) {
  std::vector<std::string> cut;
  const auto note = [&](const QWidget* w, const std::string& what) {
    if (!what.empty()) cut.push_back(w->objectName().toStdString() + " " + what);
  };
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || b->text().isEmpty()) continue;
    // A button's size hint is its caption with the style's margins and indicator.
    if (b->sizeHint().width() > b->width())
      note(b, b->text().toStdString() + " needs " + std::to_string(b->sizeHint().width()) + " px, has " +
                  std::to_string(b->width()));
  }
  for (QLabel* l : page->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
    for (const QString& line : l->text().split('\n')) note(l, Overflow(l, line, l->contentsRect().width()));
  }
  for (QGroupBox* g : page->findChildren<QGroupBox*>()) {
    if (!g->isVisible() || g->title().isEmpty()) continue;
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    note(g, Overflow(g, g->title(), std::min(label.width(), g->width())));
  }
  return cut;
}

TEST_F(CaptionFit, EveryCaptionFitsInEveryLanguageAtTheDefaultSize) {
  Start();
  // The start-up tick now, so it cannot fire in the middle (the fixture device holds no LOG file).
  notifier.Expect("NO LOG Data!", "NOTE", MsgIcon::Warning);
  dlg->OnTimer(kStartTimerId);
  const QSize defaultSize = dlg->size();
  dlg->show();
  const char* shots = std::getenv("KRV_SHOT_DIR");
  for (int language = 0; language < 5; ++language) {
    SCOPED_TRACE("language " + std::to_string(language));
    dlg->ApplyLanguage(language);
    QCoreApplication::processEvents();
    dlg->layout()->activate();  // the new texts' sizes, as the event loop would have it by now
    dlg->resize(defaultSize);
    QCoreApplication::processEvents();
    QTabBar* bar = dlg->Tabs()->tabBar();
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
      EXPECT_FALSE(arrow->isVisible()) << "the tabs scroll: not all of them fit";
    for (int i = 0; i < bar->count(); ++i) {
      // The tab's text with the style's padding, as the bar sizes a tab it need not squeeze.
      const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) +
                       bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
      EXPECT_GE(bar->tabRect(i).width(), need) << bar->tabText(i).toStdString();
      EXPECT_LE(bar->mapTo(dlg.get(), bar->tabRect(i).topRight()).x(), dlg->width())
          << bar->tabText(i).toStdString() << " is off the window";
    }
    for (int tab = 0; tab < dlg->Tabs()->count(); ++tab) {
      dlg->Tabs()->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      for (const std::string& c : CutCaptions(dlg->Tabs()->widget(tab))) ADD_FAILURE() << "tab " << tab << ": " << c;
      if (shots) dlg->grab().save(QString("%1/main_%2_tab%3.png").arg(shots).arg(language).arg(tab));
    }
  }
}

}  // namespace
