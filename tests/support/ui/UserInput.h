// Input as a user gives it: mouse clicks on a row's rectangle in a list's viewport (Control or
// Shift held for several rows), double clicks, a right click that opens the list's popup and a
// click on one of its entries, key presses on a control, wheel turns and mouse clicks on buttons.
// Nothing here sets a selection or calls a handler directly, so what the list makes of the events
// (current row, selection, the row a popup belongs to) is what the window's commands get.
#pragma once

#include <QPoint>
#include <Qt>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QString;
class QWidget;

namespace krvui {

// The centre of the row's rectangle in the view's viewport; the row is scrolled into view first.
QPoint RowCentre(QAbstractItemView* view, int row);
// A left click on the row, with the modifiers held (Control adds a row, Shift a range).
void ClickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Selects rows as a user does: a plain click on the first, Control-clicks on the others.
void ClickRows(QAbstractItemView* view, const std::vector<int>& rows);
void DoubleClickRow(QAbstractItemView* view, int row);
// The rows the view shows selected, top down.
std::vector<int> SelectedRows(const QAbstractItemView* view);

// A right click at `at` in the widget (a view's viewport): press and release of the right button,
// then the context-menu event the desktop sends. When a popup opens, its entry `action` is
// clicked with the mouse; the popup's entries come back in order ("" for a separator). Fails the
// test when no popup opens or it has no such entry (the popup is then closed unchosen).
std::vector<std::string> ChooseFromPopup(QWidget* widget, QPoint at, const std::string& action);
// The same on a row of a view (row -1: the empty area below the last row).
std::vector<std::string> ChooseFromPopup(QAbstractItemView* view, int row, const std::string& action);

// A key press and release on the widget, as the keyboard gives them to the focused control.
void TypeKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text into the focused control key by key, letters beyond ASCII too.
void TypeText(QWidget* widget, const QString& text);
// Replaces the field's text as a user does: a click in the field, Control+A, then the text key by
// key (an empty text: Delete). The field's validator sees every key. Fails the test when the
// field is disabled or its window is not shown (a field its tab hides for now takes the keys, as
// a value typed before the tab hid it stays).
void TypeInto(QLineEdit* field, const QString& text);
// Chooses entry `index` of the combo as a user does with the keyboard: F4 opens its list, Home
// and Down move to the entry, Enter takes it (activated() as for any pick, once). Fails the test
// when the combo is disabled or its window not shown, or its list does not open.
void ChooseEntry(QComboBox* combo, int index);
// Turns the mouse wheel over the middle of the widget by `notches` (positive: away from the user);
// the turn goes to that widget, not on to its parent.
void TurnWheel(QWidget* widget, int notches);
// A left click in the middle of the button; fails the test when it is hidden or disabled.
void ClickButton(QAbstractButton* button);
// The close button of the window's title bar: the window system asks the window to close, as
// the window manager does (a spontaneous close event); fails the test when the window is not shown.
void ClickCloseButton(QWidget* window);

// What the user does at the next modal window (a message box, a file dialog) that the code under
// test opens and waits on: `user` runs inside that window's own event loop once it is shown.
// Call it before the code that opens the window; `taken` says whether the window came.
struct ModalTurn {
  std::function<void(QWidget& modal)> user;
  bool taken = false;
  int waits = 0;
};
std::shared_ptr<const ModalTurn> AtNextModal(std::function<void(QWidget& modal)> user);
// The user at the next file dialog (a real one): `meanwhile` runs first, inside the dialog's own
// loop (what the program does while the user looks at it), then the user types `path` into the
// name field and presses Enter. A dialog that stays open after that fails the test and is closed.
std::shared_ptr<const ModalTurn> AnswerNextFileDialog(const std::string& path,
                                                      std::function<void()> meanwhile = nullptr);

}  // namespace krvui
