/*
 * A single application-wide filter hands each widget event to the KrvDialog that is that widget's
 * window. The filter is installed only while at least one dialog exists. A dialog drops clicks and
 * keys while closed or while its close is waiting, and swallows Return, Enter and Escape. It
 * refuses a close while ModalUpFor reports a modal of its own, and reports ModalOwnersGone when it
 * is hidden by the program or destroyed. RunModal runs the dialog through a replaceable runner
 * inside a ModalOwnerScope.
 */
#include "app/base/KrvDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSet>

#include "app/base/LongStep.h"
#include "platform/ModalOwners.h"

// The one application filter of the dialogs: an event of a widget goes to the dialog that is its
// window, and to no other (an application filter runs ahead of the widget's own filters).
class DialogEventRouter : public QObject {
 public:
  static DialogEventRouter& Get() {
    static auto* router = new DialogEventRouter;  // lives as long as the program
    return *router;
  }
  void Add(KrvDialog* dialog) {
    // Installed when the first dialog arrives.
    if (m_dialogs.isEmpty() && qApp) qApp->installEventFilter(this);
    m_dialogs.insert(dialog, dialog);
  }
  void Remove(KrvDialog* dialog) {
    m_dialogs.remove(dialog);
    // Removed once the last dialog is gone, so events stop passing through it.
    if (m_dialogs.isEmpty() && qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    // Dialogs are keyed by their own pointer, so only widgets whose window is a registered dialog
    // are routed; value() returns nullptr for any other widget.
    KrvDialog* dialog = m_dialogs.value(static_cast<QWidget*>(watched)->window());
    // The friend declaration lets the router call the protected filter.
    return dialog && dialog->eventFilter(watched, event);
  }

 private:
  QHash<const QWidget*, KrvDialog*> m_dialogs;
};

KrvDialog::KrvDialog(QWidget* parent) : QDialog(parent) {
  setWindowIcon(ProgramIcon());
  DialogEventRouter::Get().Add(this);
}

KrvDialog::~KrvDialog() {
  // Runs in the destructor body, while the children still exist, so OwnWidgets can still find
  // them.
  ModalOwnersGone(OwnWidgets());
  DialogEventRouter::Get().Remove(this);
}

std::function<bool(const QWidget*)> KrvDialog::OwnWidgets() const {
  QSet<const QWidget*> own{this};
  // A snapshot taken now: widgets created later are not in it, and the stored pointers are only
  // compared.
  for (const QWidget* child : findChildren<QWidget*>()) own.insert(child);
  return [own](const QWidget* w) { return own.contains(w); };
}

bool KrvDialog::event(QEvent* event) {
  if (event->type() == QEvent::Close && ModalUpFor(OwnWidgets())) {
    // The event is ignored and reported as handled, so the dialog stays open.
    event->ignore();
    return true;
  }
  return QDialog::event(event);
}

void KrvDialog::hideEvent(QHideEvent* event) {
  // Hidden by the program (closed), not minimised by the window system.
  if (!event->spontaneous()) {
    m_closed = true;
    ModalOwnersGone(OwnWidgets());
  }
  QDialog::hideEvent(event);
}

void KrvDialog::showEvent(QShowEvent* event) {
  // Reopening lets input through again.
  m_closed = false;
  QDialog::showEvent(event);
}

bool KrvDialog::RefusesInput() const {
  return m_closed || CloseWaitsForMaking(this);
}

namespace {

// What the user does with the pointer and the keys.
bool IsClickOrKey(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool KrvDialog::eventFilter(QObject* watched, QEvent* event) {
  // Refused input is dropped before the key check, whatever the key.
  if (IsClickOrKey(event->type()) && RefusesInput()) return true;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Only presses are swallowed; the releases of these keys pass on.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
  }
  return QDialog::eventFilter(watched, event);
}

QPushButton* KrvDialog::AddButton(int id, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent ? parent : this);
  b->setAutoDefault(false);
  b->setDefault(false);
  m_ctl.Add(id, b);
  return b;
}

QLabel* KrvDialog::AddLabel(int id, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent ? parent : this);
  // Plain text, so a translated text containing '<' is never read as markup.
  l->setTextFormat(Qt::PlainText);
  m_ctl.Add(id, l);
  return l;
}

QLineEdit* KrvDialog::AddEdit(int id, QWidget* parent) {
  auto* e = new QLineEdit(parent ? parent : this);
  m_ctl.Add(id, e);
  return e;
}

QGroupBox* KrvDialog::AddGroup(int id, const QString& title, QWidget* parent) {
  auto* g = new QGroupBox(title, parent ? parent : this);
  m_ctl.Add(id, g);
  return g;
}

namespace {
ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}
}  // namespace

ModalRunner SetModalRunner(ModalRunner runner) {
  // Moves the current runner out before installing the new one; the runner returned may be empty.
  ModalRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

int RunModal(KrvDialog& dlg) {
  const ModalOwnerScope scope(dlg.parentWidget());
  const int result = Runner() ? Runner()(dlg) : dlg.exec();
  // Once the owner has left, the run counts as Rejected whatever the dialog returned.
  return scope.OwnerLeft() ? int(QDialog::Rejected) : result;
}

QIcon ProgramIcon() {
  // The lambda runs once, on the first call, to initialise the static.
  static const QIcon icon = [] {
    QIcon result;
    for (int size : {16, 32, 64}) {
      QPixmap pm(size, size);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor(0, 90, 200));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
      p.setPen(Qt::white);
      QFont f;
      f.setBold(true);
      // A glyph 5/8 of the side: 10 px at 16, 20 px at 32, 40 px at 64.
      f.setPixelSize(size * 5 / 8);
      p.setFont(f);
      p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
      p.end();
      result.addPixmap(pm);
    }
    return result;
  }();
  return icon;
}

void CMyEdit::OnCtlColor(QWidget* dialog) const {
  QPalette pal = dialog->palette();
  pal.setColor(QPalette::Window, m_crBk);
  dialog->setPalette(pal);
  // Without auto-fill, the Window colour set above would not be painted behind the controls.
  dialog->setAutoFillBackground(true);
}
