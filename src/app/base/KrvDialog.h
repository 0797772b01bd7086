// Base of every dialog of the program: its control table, the program icon, the white background
// and the key filter. Enter and Esc are swallowed wherever the focus is inside the dialog (the
// filter runs ahead of the focused control and of the controls' own filters), so Enter neither
// presses a default button nor reaches an edit, and Esc never cancels; the close box still does.
// A dialog's eventFilter sees the events of its own window's widgets only, each event once: one
// filter on the application hands each event to the dialog whose window it belongs to.
// A dialog refuses to close while a modal window of its own is up (platform/ModalOwners.h), and
// when it goes all the same (deleted, or hidden by the program), such a modal answers as cancelled.
#pragma once

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <functional>

#include "app/base/ControlTable.h"

class QPushButton;
class QLabel;
class QLineEdit;
class QGroupBox;

class KrvDialog : public QDialog {
  Q_OBJECT
 public:
  explicit KrvDialog(QWidget* parent = nullptr);
  ~KrvDialog() override;

  ControlTable& Controls() { return m_ctl; }
  const ControlTable& Controls() const { return m_ctl; }
  QWidget* Ctl(int id) const { return m_ctl.Find(id); }
  template <class T>
  T* Ctl(int id) const {
    return m_ctl.Get<T>(id);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

  // Control factories: create, register under id, return. Buttons never become default buttons.
  QPushButton* AddButton(int id, const QString& text, QWidget* parent = nullptr);
  QLabel* AddLabel(int id, const QString& text, QWidget* parent = nullptr);
  QLineEdit* AddEdit(int id, QWidget* parent = nullptr);
  QGroupBox* AddGroup(int id, const QString& title, QWidget* parent = nullptr);

  ControlTable m_ctl;

 private:
  friend class DialogEventRouter;
  // Whether the widget is this window or one of its controls (compared only: it may be gone).
  std::function<bool(const QWidget*)> OwnWidgets() const;
  // Closed (hidden by the program) or with its close waiting: a click or key that still comes
  // for it (queued before the close, read after it) does nothing.
  bool RefusesInput() const;
  bool m_closed = false;
};

// Modal runs go through one seam so tests (and the scripted answers of TestHooks.h) can drive a
// dialog by control id instead of a user: RunModal calls the installed runner, else exec(). The
// run is its parent's modal while it is up; a dialog whose parent went meanwhile counts as rejected.
// The runner returns the dialog's result (QDialog::Accepted / Rejected, or done()'s code).
using ModalRunner = std::function<int(KrvDialog&)>;
ModalRunner SetModalRunner(ModalRunner runner);  // returns the one it replaces
int RunModal(KrvDialog& dlg);

// The program icon (the notification-area icon too), drawn once.
QIcon ProgramIcon();

// The edit-colour helper one global instance per dialog supplies: paints a dialog and its
// controls on its background colour (white).
class CMyEdit {
 public:
  CMyEdit() = default;
  void OnCtlColor(QWidget* dialog) const;
  QColor m_crBk = QColor(255, 255, 255);
};
