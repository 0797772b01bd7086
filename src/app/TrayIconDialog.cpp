/*
 * Sends this dialog to the notification area when minimised and brings it back on a left click on
 * the icon. Minimising comes in as a system command or as the window manager's state change
 * (changeEvent), and both lead to OnSysCommand, which adds the icon and hides the window. The
 * TrayIcon is created on the first add and kept, and m_bIconShown records whether it is visible.
 */
#include "app/TrayIconDialog.h"

#include <QEvent>
#include <QTimer>

CTrayIconDialog::CTrayIconDialog(QWidget* parent) : KrvDialog(parent) {}

CTrayIconDialog::~CTrayIconDialog() {
  RemoveTrayIcon();
}

void CTrayIconDialog::SetTrayIcon(const QIcon& icon) {
  m_trayIcon = icon;
  if (m_tray) m_tray->SetIcon(icon);
}

void CTrayIconDialog::SetTrayTip(const QString& tip) {
  m_trayTip = tip.left(63);
  if (m_tray) m_tray->SetToolTip(m_trayTip);
}

bool CTrayIconDialog::AddTrayIcon() {
  // False when the icon is already visible or Show fails; OnSysCommand then leaves the window as
  // it is.
  if (m_bIconShown) return false;
  if (!m_tray) {
    m_tray = CreateTrayIcon();
    m_tray->SetIcon(m_trayIcon);
    m_tray->SetToolTip(m_trayTip);
    connect(m_tray.get(), &TrayIcon::Clicked, this, [this](TrayClick click) { OnTrayNotify(m_nIconId, click); });
  }
  if (!m_tray->Show()) return false;
  m_bIconShown = true;
  return true;
}

bool CTrayIconDialog::RemoveTrayIcon() {
  if (!m_bIconShown) return false;
  m_tray->Hide();
  m_bIconShown = false;
  return true;
}

void CTrayIconDialog::OnSysCommand(int command) {
  // The mask clears the low four bits, so 0xF022 still counts as 0xF020.
  if (!m_bMinimizeToTray || (command & 0xFFF0) != SC_MINIMIZE) return;
  if (AddTrayIcon()) {
    // The minimised flag is cleared before hiding, so the window does not reappear minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
  }
}

int CTrayIconDialog::OnTrayNotify(int iconId, TrayClick click) {
  if (iconId != 1) return 1;
  if (click == TrayClick::Left) OnTrayLButtonDown();
  return 0;
}

void CTrayIconDialog::OnTrayLButtonDown() {
  if (m_bMinimizeToTray && RemoveTrayIcon()) {
    showNormal();
    raise();
    activateWindow();
  }
}

void CTrayIconDialog::changeEvent(QEvent* event) {
  KrvDialog::changeEvent(event);
  // The window manager's minimise button: the same as the system command. Hiding inside the
  // state change confuses some window managers, so it waits for the event loop.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && m_bMinimizeToTray)
    QTimer::singleShot(0, this, [this] {
      // Checked again because the state can change before the queued call runs.
      if (windowState() & Qt::WindowMinimized) OnSysCommand(SC_MINIMIZE);
    });
}
