// A dialog that minimises into a notification-area icon: minimising adds the icon and hides the
// window; a left click on the icon removes it and restores the window. Where the desktop has no
// notification area the icon cannot be added and the window stays as it is.
#pragma once

#include <QIcon>
#include <QString>
#include <memory>

#include "app/base/KrvDialog.h"
#include "platform/qt/TrayIcon.h"

inline constexpr int SC_MINIMIZE = 0xF020;

class CTrayIconDialog : public KrvDialog {
  Q_OBJECT
 public:
  explicit CTrayIconDialog(QWidget* parent = nullptr);
  ~CTrayIconDialog() override;

  void SetTrayIcon(const QIcon& icon);
  void SetTrayTip(const QString& tip);  // cut to 63 characters
  bool AddTrayIcon();
  bool RemoveTrayIcon();
  bool IsIconShown() const { return m_bIconShown; }

  // SC_MINIMIZE (low four bits ignored) goes to the tray; other commands are not handled here.
  void OnSysCommand(int command);
  // The icon's mouse report: id other than 1 returns 1 and does nothing.
  int OnTrayNotify(int iconId, TrayClick click);
  virtual void OnTrayLButtonDown();
  virtual void OnTrayMouseMove() {}

  TrayIcon* Tray() const { return m_tray.get(); }

 protected:
  void changeEvent(QEvent* event) override;

  bool m_bMinimizeToTray = true;
  bool m_bIconShown = false;
  int m_nIconId = 1;
  QIcon m_trayIcon;
  QString m_trayTip;
  std::unique_ptr<TrayIcon> m_tray;
};
