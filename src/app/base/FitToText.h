// Controls that grow with what they show, so no window cuts a text the user has to read: a
// read-only field as wide as its text, list columns at least as wide as their title and cells.
// The fonts change with the language (CJK families), so both follow font changes too.
#pragma once

class QLineEdit;
class QTreeView;

// The field's minimum width follows its text (and its font); the window's layout makes room.
void KeepTextWhole(QLineEdit* edit);

// Each column widens to its title and to every cell put in it (up to a limit, so one long link
// does not push the other columns away); it never narrows, so widths the user drags wider stay.
void KeepColumnsWhole(QTreeView* view);
// But this column widens to its title only: its cells are elided instead (the view's elide mode),
// so a long text there never pushes the columns after it out of sight.
void KeepColumnToTitle(QTreeView* view, int column);
