/*
 * Wraps QWebEngineView for generated pages. A BrowserPage hands console messages to the view, and
 * an injected observer logs a random token when a watched element changes; a matching message
 * raises PageChanged. Each navigation bumps m_navigation. Script answers carry the count from
 * their call and are dropped once it has moved or the view is gone.
 */
#include "platform/qt/BrowserView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// Lets InstallObserver find and remove the earlier script before inserting a new one.
constexpr char kObserverName[] = "krv-page-observer";

}  // namespace

// Hands the page's console messages to the view; everything else as QWebEnginePage does it.
class BrowserPage : public QWebEnginePage {
 public:
  BrowserPage(QObject* parent, std::function<void(const QString&)> onConsole)
      : QWebEnginePage(parent), m_onConsole(std::move(onConsole)) {}
  // After this, console messages that arrive during teardown reach nothing.
  void Detach() { m_onConsole = nullptr; }

 protected:
  // Level, line and source are ignored; only the text is compared with the token.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
    if (m_onConsole) m_onConsole(message);
  }

 private:
  std::function<void(const QString&)> m_onConsole;
};

BrowserView::BrowserView(QWidget* parent) : QWebEngineView(parent) {
  // Example: the value 255 gives "krv-page-changed-00000000000000ff", always sixteen zero-padded
  // hex digits.
  m_token = QStringLiteral("krv-page-changed-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QChar('0'));
  m_page = new BrowserPage(this, [this](const QString& message) { OnConsoleMessage(message); });
  setPage(m_page);
  // Counts loads begun by the user or the page itself, not only those begun by Navigate.
  connect(this, &QWebEngineView::loadStarted, this, [this] { ++m_navigation; });
  // A failed load raises nothing. A successful one raises both signals, so windows read the page
  // even when no watched element changes.
  connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!ok) return;
    emit DocumentComplete();
    emit PageChanged();
  });
}

BrowserView::~BrowserView() {
  // The page (a child) outlives this part of the view: no late message or answer may reach it.
  *m_alive = false;
  m_page->Detach();
}

void BrowserView::SetWatchedElements(const QStringList& ids) {
  m_watched = ids;
  InstallObserver();
}

void BrowserView::InstallObserver() {
  QWebEngineScriptCollection& scripts = m_page->scripts();
  // Removes every earlier observer, so repeated calls never stack scripts.
  for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kObserverName))) scripts.remove(old);
  if (m_watched.isEmpty()) return;
  // Ids and token go in as JSON, so no id can change the script.
  const QString ids =
      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_watched)).toJson(QJsonDocument::Compact));
  // Wrapped in an array and read back as [0] because QJsonDocument serializes only arrays or
  // objects.
  const QString token = QString::fromUtf8(QJsonDocument(QJsonArray{m_token}).toJson(QJsonDocument::Compact));
  QWebEngineScript script;
  script.setName(QString::fromLatin1(kObserverName));
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(false);
  // The two-argument arg fills both markers in one pass, so a "%2" inside an id is not replaced
  // again. Missing ids are skipped.
  script.setSourceCode(QStringLiteral("(function () {\n"
                                      "  var ids = %1, token = %2[0];\n"
                                      "  var report = function () { console.log(token); };\n"
                                      "  for (var i = 0; i < ids.length; i++) {\n"
                                      "    var box = document.getElementById(ids[i]);\n"
                                      "    if (box) new MutationObserver(report).observe(box, "
                                      "{childList: true, characterData: true, subtree: true, attributes: true});\n"
                                      "  }\n"
                                      "})();")
                           .arg(ids, token));
  scripts.insert(script);
}

void BrowserView::OnConsoleMessage(const QString& message) {
  if (message == m_token) emit PageChanged();
}

void BrowserView::Navigate(const QString& file) {
  // Bumped before setUrl, so an answer arriving before loadStarted is already dropped.
  ++m_navigation;
  setUrl(QUrl::fromLocalFile(file));
}

void BrowserView::GetBodyText(std::function<void(const QString&)> done) {
  const quint64 navigation = m_navigation;
  QPointer<BrowserView> self(this);
  std::shared_ptr<bool> alive = m_alive;
  // In the isolated world: the page's scripts cannot replace what reads the body.
  m_page->runJavaScript(QStringLiteral("document.body ? document.body.textContent : \"\""),
                        QWebEngineScript::ApplicationWorld, [self, alive, navigation, done](const QVariant& result) {
                          // alive is tested first, before anything touches the view.
                          if (!*alive || !self || self->m_navigation != navigation) return;
                          if (done) done(result.toString());
                        });
}

void BrowserView::RunPageScript(const QString& script, std::function<void(const QVariant&)> done) {
  const quint64 navigation = m_navigation;
  QPointer<BrowserView> self(this);
  std::shared_ptr<bool> alive = m_alive;
  // MainWorld sees the page's own variables and functions.
  m_page->runJavaScript(script, QWebEngineScript::MainWorld, [self, alive, navigation, done](const QVariant& result) {
    if (!*alive || !self || self->m_navigation != navigation) return;
    if (done) done(result);
  });
}
