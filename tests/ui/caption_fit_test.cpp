// Every caption of the main window fits its control at the window's default size, in each of the
// five languages: tab captions, buttons, check boxes, radio buttons, labels, group titles, fields,
// combo items and list columns.
// KRV_SHOT_DIR=<folder> also saves a picture of every tab in every language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QTabWidget>
#include <cstdlib>
#include <string>

#include "settings_tabs_fixture.h"
#include "support/ui/CaptionFit.h"

namespace {

using namespace settingstest;

class CaptionFit : public SettingsTabTest {};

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
    // At the window's size: a window system that keeps it (a tiling one, a size the user chose)
    // never widens the window to the strip.
    EXPECT_EQ(dlg->size(), defaultSize) << "needs " << dlg->minimumSizeHint().width() << " x "
                                        << dlg->minimumSizeHint().height();
    for (int tab = 0; tab < dlg->Tabs()->count(); ++tab) {
      dlg->Tabs()->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      for (const std::string& c : krvui::CutCaptions(dlg.get())) ADD_FAILURE() << "tab " << tab << ": " << c;
      if (shots) dlg->grab().save(QString("%1/main_%2_tab%3.png").arg(shots).arg(language).arg(tab));
    }
  }
}

}  // namespace
