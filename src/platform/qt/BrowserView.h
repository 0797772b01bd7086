// The embedded browser of every window that shows a generated page (geotagging, report, mark
// editor). Pages report to the window by rewriting a hidden element; the browser has no
// status-text event, so an observer injected into an isolated script world watches the named
// elements and raises PageChanged. Script answers arrive late: one that belongs to an earlier
// navigation is dropped, so a window never takes a position from the page it just left.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEngineView>
#include <functional>
#include <memory>

class BrowserPage;

class BrowserView : public QWebEngineView {
  Q_OBJECT
 public:
  explicit BrowserView(QWidget* parent = nullptr);
  ~BrowserView() override;

  // Ids of the page elements whose changes raise PageChanged; for this and later navigations.
  void SetWatchedElements(const QStringList& ids);
  // Opens a local file (absolute path). Starts a new navigation.
  void Navigate(const QString& file);
  // The page body's text, hidden elements included. Not called when a navigation started since.
  void GetBodyText(std::function<void(const QString&)> done);
  // Runs script in the page's own world (as the page's scripts do); the result as GetBodyText.
  void RunPageScript(const QString& script, std::function<void(const QVariant&)> done = {});
  // Counts navigations: the user's and the page's own as well as Navigate().
  quint64 NavigationCount() const { return m_navigation; }

 signals:
  // The current navigation's document finished loading (loadFinished(true)).
  void DocumentComplete();
  // A watched element changed, or a document finished loading (the window then reads the page).
  void PageChanged();

 private:
  void InstallObserver();
  void OnConsoleMessage(const QString& message);

  BrowserPage* m_page = nullptr;
  QStringList m_watched;
  QString m_token;  // the observer's message; the page's own scripts do not know it
  quint64 m_navigation = 0;
  // Cleared when the view goes: the page is destroyed after the view and answers the scripts
  // still running then, which must reach neither the view nor its window.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
