// Window-test helpers of the position picker: waiting on the browser, the picker page's map script
// replaced by the recording stand-in of the page tests (a local file), and reading the page.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/Settings.h"
#include "platform/qt/BrowserView.h"
#include "support/ui/UiTestSupport.h"

namespace pickertest {

// Until done() holds: the browser's answers and signals are events (krvui::WaitFor).
inline bool WaitUntil(const std::function<bool()>& done) {
  return krvui::WaitFor(done);
}

// The page loads the stand-in from disk in place of the map service.
inline void UseStandInMapScript() {
  const char* data = std::getenv("KRV_TEST_DATA");
  const std::filesystem::path script = std::filesystem::path(data ? data : "tests") / "pages" / "standin" / "gmaps.js";
  g_strGoogleMapsScriptUrl = QUrl::fromLocalFile(QString::fromStdString(script.string())).toString().toStdString();
}

// Runs script in the page's own world and waits for its answer.
inline QVariant PageValue(BrowserView& view, const QString& script) {
  QVariant value;
  bool answered = false;
  view.RunPageScript(script, [&](const QVariant& v) {
    value = v;
    answered = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return answered; })) << script.toStdString();
  return value;
}

// Waits until the page has drawn two more frames: its animation-frame callbacks set the title, which
// the view passes on as a signal. A picture taken next shows what the page last laid out.
inline bool WaitForPageFrames(BrowserView& view) {
  static int round = 0;
  const QString token = QStringLiteral("krv-frames-%1").arg(++round);
  view.RunPageScript(QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                    " document.title = '%1'; }); }); 1")
                         .arg(token));
  return WaitUntil([&] { return view.title() == token; });
}

// Counts the browser's page-changed signals, so a test can wait until the window has seen one
// and its read-back (asked for first) has answered.
class ChangeCounter {
 public:
  explicit ChangeCounter(BrowserView& view) : m_view(view) {
    QObject::connect(&view, &BrowserView::PageChanged, [this] { ++m_count; });
    QObject::connect(&view, &BrowserView::DocumentComplete, [this] { ++m_loads; });
  }
  int Count() const { return m_count; }
  int Loads() const { return m_loads; }
  // Waits for more changes than `seen`, then for one round trip to the page after them.
  bool SettleAfter(int seen) {
    if (!WaitUntil([&] { return m_count > seen; })) return false;
    bool answered = false;
    m_view.GetBodyText([&](const QString&) { answered = true; });
    return WaitUntil([&] { return answered; });
  }

 private:
  BrowserView& m_view;
  int m_count = 0, m_loads = 0;
};

}  // namespace pickertest
