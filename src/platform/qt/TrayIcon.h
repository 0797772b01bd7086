// The notification-area icon. The program uses QSystemTrayIcon; window tests install a factory
// that gives a double with a tray that is there or not and whose clicks the test sends.
// Where no tray exists (a bare X server, offscreen), Show() fails and the window stays as it is.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

enum class TrayClick { Left, Right, Double, Middle };

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void SetIcon(const QIcon& icon) = 0;
  virtual void SetToolTip(const QString& tip) = 0;
  // Puts the icon into the notification area; false when there is none.
  virtual bool Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;

 signals:
  void Clicked(TrayClick click);
};

using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>()>;
// Without a factory, a QSystemTrayIcon.
std::unique_ptr<TrayIcon> CreateTrayIcon();
TrayIconFactory SetTrayIconFactory(TrayIconFactory factory);  // returns the one it replaces
