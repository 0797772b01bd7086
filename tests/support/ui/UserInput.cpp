/*
 * Drives Qt widgets in tests with synthesized mouse, keyboard and wheel events, so each widget
 * reacts as it would to a user. The row helpers find a row's rectangle in the viewport after
 * scrolling the row into view. The popup and modal helpers queue a call on qApp before the call
 * that blocks in a nested event loop. That queued call polls for the popup or modal widget,
 * retrying up to 1000 times, and then acts inside that loop. The outcome is kept in a PopupPick or
 * ModalTurn held by shared_ptr, so both the queued lambda and the caller can read it once the
 * blocking call has returned.
 */
#include "support/ui/UserInput.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "support/ui/UiTestSupport.h"

namespace krvui {

namespace {

// Column 0 under the view's root index, so a view that shows a subtree counts rows from that root;
// an out-of-range row gives an invalid index.
QModelIndex RowIndex(const QAbstractItemView* view, int row) {
  return view->model()->index(row, 0, view->rootIndex());
}

}  // namespace

QPoint RowCentre(QAbstractItemView* view, int row) {
  const QModelIndex index = RowIndex(view, row);
  EXPECT_TRUE(index.isValid()) << "no row " << row;
  // Scrolled first so that the rectangle lies inside the viewport and a click at its centre lands
  // on the row.
  view->scrollTo(index);
  const QRect rect = view->visualRect(index);
  EXPECT_FALSE(rect.isEmpty()) << "row " << row << " is not laid out (is the window shown?)";
  return rect.center();
}

void ClickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers) {
  QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, RowCentre(view, row));
}

void ClickRows(QAbstractItemView* view, const std::vector<int>& rows) {
  // The first click is plain and replaces any selection; the others hold Control and add to it.
  // For example, {4, 1} selects row 4 and then adds row 1. An empty vector sends no clicks.
  for (size_t i = 0; i < rows.size(); ++i) ClickRow(view, rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
}

void DoubleClickRow(QAbstractItemView* view, int row) {
  const QPoint at = RowCentre(view, row);
  // The second press of a double click arrives as the double-click event.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

std::vector<int> SelectedRows(const QAbstractItemView* view) {
  std::vector<int> rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.push_back(index.row());
  // The selection model lists rows in its own order, so sorting makes the result independent of
  // click order: ClickRows {4, 1} reads back as {1, 4}.
  std::sort(rows.begin(), rows.end());
  return rows;
}

namespace {

// Shared between ChooseFromPopup and the queued Pick tries; ChooseFromPopup reads it after
// sendEvent returns.
struct PopupPick {
  std::string action;
  bool over = false;    // the right click has returned: a popup opened later is not ours
  bool opened = false;  // a popup was found
  bool chosen = false;
  // Tries so far without finding a popup; retrying stops at 1000.
  int waits = 0;
  // The texts of the popup's actions in order, with an empty string for each separator.
  std::vector<std::string> entries;
};

// Declared ahead because Pick and PickLater call each other.
void PickLater(const std::shared_ptr<PopupPick>& pick);

// Runs inside the popup's own event loop: the popup is up once that loop runs, so the first try
// normally finds it; a handler that runs other events first gets a few more turns.
void Pick(const std::shared_ptr<PopupPick>& pick) {
  // A try still queued after the right click has returned must not act on some later, unrelated
  // popup.
  if (pick->over) return;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) {
    // No popup yet, so another try is queued. After 1000 tries it stops silently and opened stays
    // false, which ChooseFromPopup reports.
    if (++pick->waits < 1000) PickLater(pick);
    return;
  }
  pick->opened = true;
  QAction* found = nullptr;
  for (QAction* a : menu->actions()) {
    pick->entries.push_back(a->isSeparator() ? std::string() : a->text().toStdString());
    // Matching is exact on the text. When several entries have the same text, the first one wins.
    if (!a->isSeparator() && a->text().toStdString() == pick->action && !found) found = a;
  }
  // A missing or disabled entry closes the popup so that its loop returns; chosen stays false for
  // the caller to report.
  if (!found || !found->isEnabled()) {
    menu->close();
    return;
  }
  pick->chosen = true;
  const QPoint at = menu->actionGeometry(found).center();
  // The move comes before the click so the menu sees the pointer over the entry before the press.
  QTest::mouseMove(menu, at);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
}

void PickLater(const std::shared_ptr<PopupPick>& pick) {
  // Queued on qApp, so the call runs at the next pass of whichever event loop is spinning,
  // including a popup's nested loop.
  QMetaObject::invokeMethod(
      qApp, [pick] { Pick(pick); }, Qt::QueuedConnection);
}

}  // namespace

std::vector<std::string> ChooseFromPopup(QWidget* widget, QPoint at, const std::string& action) {
  QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at);
  auto pick = std::make_shared<PopupPick>();
  pick->action = action;
  // Queued before sendEvent because a handler that runs the popup's loop blocks inside sendEvent;
  // the queued Pick then runs inside that loop.
  PickLater(pick);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at), Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  // Any tries still queued now return at once.
  pick->over = true;
  EXPECT_TRUE(pick->opened) << "no popup opened for \"" << action << "\"";
  // Checked only when a popup opened, so a missing popup gives one failure rather than two.
  EXPECT_TRUE(!pick->opened || pick->chosen) << "the popup has no entry \"" << action << "\"";
  return pick->entries;
}

std::vector<std::string> ChooseFromPopup(QAbstractItemView* view, int row, const std::string& action) {
  QPoint at;
  if (row >= 0) {
    at = RowCentre(view, row);
  } else {
    const int rows = view->model()->rowCount(view->rootIndex());
    // With an empty model, QRect(0,0,1,1) has left 0 and bottom 0.
    const QRect last = rows > 0 ? view->visualRect(RowIndex(view, rows - 1)) : QRect(0, 0, 1, 1);
    // The point is 2 px in from the last row's left and 4 px below its bottom, kept at least 2 px
    // above the viewport's bottom. For an empty model this gives (2, min(4, height - 2)).
    at = QPoint(last.left() + 2, std::min(last.bottom() + 4, view->viewport()->height() - 2));
  }
  return ChooseFromPopup(view->viewport(), at, action);
}

void TypeKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  // The int is cast to Qt::Key so callers can pass plain key codes.
  QTest::keyClick(widget, static_cast<Qt::Key>(key), modifiers);
}

void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(widget, QString(c));
      continue;
    }
    // A letter beyond ASCII comes as a keyboard layout gives it: its key (Latin-1 letters have
    // one, by their capital) and the text it types.
    const char16_t capital = c.toUpper().unicode();
    // A Latin-1 letter uses its capital's code as the key: é (0xE9) becomes key 0xC9. A letter
    // beyond 0xFF gets Key_unknown and carries only its text.
    const Qt::Key key = capital <= 0xFF ? static_cast<Qt::Key>(capital) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}

void TypeInto(QLineEdit* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->window()->isVisible() && field->isEnabled()) << "field " << field->objectName().toStdString();
  // The click gives the field focus, and Control+A selects all its text, so the typed text
  // replaces it. With empty text, Delete removes the selection.
  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
  TypeKey(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    TypeKey(field, Qt::Key_Delete);
  else
    TypeText(field, text);
}

void ChooseEntry(QComboBox* combo, int index) {
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->window()->isVisible() && combo->isEnabled()) << "combo " << combo->objectName().toStdString();
  ASSERT_TRUE(index >= 0 && index < combo->count()) << "no entry " << index;
  TypeKey(combo, Qt::Key_F4);
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(list && list->isVisible()) << "the combo's list did not open";
  TypeKey(list, Qt::Key_Home);
  // From Home, index Down presses reach the entry: index 2 gives Home, Down, Down, Return.
  for (int i = 0; i < index; ++i) TypeKey(list, Qt::Key_Down);
  TypeKey(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible()) << "the combo's list stayed open";
}

void TurnWheel(QWidget* widget, int notches) {
  const QPointF at = QRectF(widget->rect()).center();
  // One notch is DefaultDeltasPerStep (120), so 3 notches give an angle delta of 360 and negative
  // notches turn toward the user. There is no pixel delta, and the event is not inverted.
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // Sent straight to the widget, so no other widget under the pointer receives it.
  QApplication::sendEvent(widget, &event);
}

void ClickButton(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void ClickCloseButton(QWidget* window) {
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible() && window->windowHandle());
  // QWindow::close takes the platform window's path rather than QWidget::close.
  window->windowHandle()->close();  // through the platform window, as the window manager's request
}

namespace {

// The window is up once its own loop runs, so the first try normally finds it.
void TakeTurn(const std::shared_ptr<ModalTurn>& turn) {
  QWidget* modal = QApplication::activeModalWidget();
  // A modal that is not yet visible counts as absent. After 1000 tries taken stays false.
  if (!modal || !modal->isVisible()) {
    if (++turn->waits < 1000)
      QMetaObject::invokeMethod(
          qApp, [turn] { TakeTurn(turn); }, Qt::QueuedConnection);
    return;
  }
  turn->taken = true;
  // Runs inside the modal's loop; that loop, and the code that opened the modal, goes on only
  // after the window is closed.
  turn->user(*modal);
}

}  // namespace

std::shared_ptr<const ModalTurn> AtNextModal(std::function<void(QWidget& modal)> user) {
  auto turn = std::make_shared<ModalTurn>();
  turn->user = std::move(user);
  QMetaObject::invokeMethod(
      qApp, [turn] { TakeTurn(turn); }, Qt::QueuedConnection);
  // The caller keeps this handle to read taken once the modal's opener has returned.
  return turn;
}

std::shared_ptr<const ModalTurn> AnswerNextFileDialog(const std::string& path, std::function<void()> meanwhile) {
  return AtNextModal([path, meanwhile](QWidget& modal) {
    auto* dlg = qobject_cast<QFileDialog*>(&modal);
    // Any other modal is a failure, and it is closed so the code under test can go on.
    if (!dlg) {
      ADD_FAILURE() << "no file dialog";
      modal.close();
      return;
    }
    if (meanwhile) meanwhile();
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    // A name field without the focus takes the names of the files the dialog marks.
    dlg->activateWindow();
    if (!edit || !WaitFor([&] { return dlg->isActiveWindow(); })) {
      ADD_FAILURE() << "no name field, or the dialog never became active";
      dlg->reject();
      return;
    }
    edit->setFocus();
    // Control+A makes the typed path replace any name already in the field, and Return accepts it.
    TypeKey(edit, Qt::Key_A, Qt::ControlModifier);
    TypeText(edit, QString::fromStdString(path));
    TypeKey(edit, Qt::Key_Return);
    // A dialog still shown after Return did not accept the path; it is rejected so its loop ends.
    if (dlg->isVisible()) {
      ADD_FAILURE() << "the dialog did not take " << path;
      dlg->reject();
    }
  });
}

}  // namespace krvui
