/*
 * Creates the notification-area icon, either from a factory set with SetTrayIconFactory or as a
 * wrapper around QSystemTrayIcon that turns Qt's activation reasons into Clicked signals. The
 * factory lives in a function-local static that each call reads, so a test can install a double
 * and later put back the factory it was handed.
 */
#include "platform/qt/TrayIcon.h"

#include <QSystemTrayIcon>

namespace {

class SystemTrayIcon : public TrayIcon {
 public:
  SystemTrayIcon() {
    // Qt's Unknown reason emits nothing, so Clicked carries only the four TrayClick values.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      switch (reason) {
        case QSystemTrayIcon::Trigger:
          emit Clicked(TrayClick::Left);
          break;
        case QSystemTrayIcon::Context:
          emit Clicked(TrayClick::Right);
          break;
        case QSystemTrayIcon::DoubleClick:
          emit Clicked(TrayClick::Double);
          break;
        case QSystemTrayIcon::MiddleClick:
          emit Clicked(TrayClick::Middle);
          break;
        case QSystemTrayIcon::Unknown:
          break;
      }
    });
  }
  void SetIcon(const QIcon& icon) override { m_icon.setIcon(icon); }
  void SetToolTip(const QString& tip) override { m_icon.setToolTip(tip); }
  bool Show() override {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    m_icon.show();
    // The result is read back rather than assumed, since show() may leave the icon hidden.
    return m_icon.isVisible();
  }
  void Hide() override { m_icon.hide(); }
  bool Visible() const override { return m_icon.isVisible(); }

 private:
  QSystemTrayIcon m_icon;
};

TrayIconFactory& Factory() {
  static TrayIconFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<TrayIcon> CreateTrayIcon() {
  // An empty std::function tests false, so with no factory installed a QSystemTrayIcon is made.
  if (Factory()) return Factory()();
  return std::make_unique<SystemTrayIcon>();
}

TrayIconFactory SetTrayIconFactory(TrayIconFactory factory) {
  TrayIconFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}
