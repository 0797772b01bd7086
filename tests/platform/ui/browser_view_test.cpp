// The browser wrapper on real pages from disk: document complete, the page-changed signal from the
// watched elements only, body text with hidden elements, late answers of a left page dropped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <fstream>

#include "platform/qt/BrowserView.h"
#include "support/TestSupport.h"
#include "support/ui/UiTestSupport.h"

namespace {

// Handles events until done() holds (the view's answers and signals are events).
bool WaitUntil(const std::function<bool()>& done) {
  return krvui::WaitFor(done);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A report element written by the page's load handler, a second element nobody watches, and a
// console message that only looks like a report.
constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html><head><script>
function Report(text) { document.getElementById("report").textContent = text; }
function Other(text) { document.getElementById("other").textContent = text; }
function load() { Report("loaded"); console.log("krv-page-changed"); }
</script></head>
<body onload="load()"><p>Visible</p><div id="report" style="display: none;">start</div><div id="other"></div></body></html>
)PAGE";

struct Counts {
  int complete = 0, changed = 0;
};

class BrowserViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(tmp / "a.html", kPage);
    WriteFile(tmp / "b.html", "<html><body><div id=\"report\">second page</div></body></html>");
    view.resize(400, 300);
    view.SetWatchedElements({"report"});
    QObject::connect(&view, &BrowserView::DocumentComplete, [this] { ++counts.complete; });
    QObject::connect(&view, &BrowserView::PageChanged, [this] { ++counts.changed; });
  }
  QString Path(const char* name) const { return QString::fromStdString((tmp / name).string()); }
  QString BodyText() {
    QString text;
    bool answered = false;
    view.GetBodyText([&](const QString& t) {
      text = t;
      answered = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return answered; }));
    return text.trimmed();
  }

  krvtest::TempDir tmp;
  BrowserView view;
  Counts counts;
};

TEST_F(BrowserViewTest, LoadReportsCompleteAndChangeAndBodyTextHoldsHiddenElements) {
  view.Navigate(Path("a.html"));
  ASSERT_TRUE(WaitUntil([&] { return counts.complete == 1; }));
  // The load handler's report and the end of the load are both changes; the look-alike console
  // message is none.
  ASSERT_TRUE(WaitUntil([&] { return counts.changed >= 2; }));
  EXPECT_EQ(BodyText(), "Visibleloaded");
  EXPECT_EQ(counts.changed, 2);

  const int before = counts.changed;
  view.RunPageScript("Other('x'); 1");
  bool ran = false;
  view.RunPageScript("Other('y'); 2", [&](const QVariant& v) { ran = v.toInt() == 2; });
  ASSERT_TRUE(WaitUntil([&] { return ran; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(counts.changed, before) << "an unwatched element changed";

  view.RunPageScript("Report('moved')");
  ASSERT_TRUE(WaitUntil([&] { return counts.changed == before + 1; }));
  EXPECT_EQ(BodyText(), "Visiblemovedy");
}

TEST_F(BrowserViewTest, AnswersOfALeftPageAreDropped) {
  view.Navigate(Path("a.html"));
  ASSERT_TRUE(WaitUntil([&] { return counts.complete == 1; }));
  bool stale = false, staleScript = false;
  view.GetBodyText([&](const QString&) { stale = true; });
  view.RunPageScript("1", [&](const QVariant&) { staleScript = true; });
  const quint64 navigation = view.NavigationCount();
  view.Navigate(Path("b.html"));
  EXPECT_GT(view.NavigationCount(), navigation);
  ASSERT_TRUE(WaitUntil([&] { return counts.complete == 2; }));
  EXPECT_EQ(BodyText(), "second page");
  EXPECT_FALSE(stale);
  EXPECT_FALSE(staleScript);
}

TEST_F(BrowserViewTest, MissingFileIsNoCompleteDocument) {
  view.Navigate(Path("missing.html"));
  bool finished = false;
  QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { finished = true; });
  ASSERT_TRUE(WaitUntil([&] { return finished; }));
  EXPECT_EQ(counts.complete, 0);
  EXPECT_EQ(counts.changed, 0);
}

}  // namespace
