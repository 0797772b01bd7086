// The windows' list popups, each a table of its entries in menu order: a command id (not 0,
// which stands for "none chosen") and the text, shown as written in every language, with
// kPopupSeparator between groups. A table of PopupEntry rows gives only that; the window sends the
// chosen id to its own command handler. A table of PopupCommand rows also names the owner's
// handler of each entry, and the chosen id is run through that same table (RunPopupCommand), so
// an entry's text and what it does are written side by side. ChoosePopupEntry and
// ShowPopupCommands make the popup for one right click, show it at the position the caller gives
// and delete it before the chosen command runs. Nothing here disables, checks or translates an
// entry.
#pragma once

#include <cstddef>
#include <span>

class QMenu;
class QPoint;
class QWidget;

struct PopupSeparator {};
inline constexpr PopupSeparator kPopupSeparator;

// An entry whose command the caller dispatches by id.
struct PopupEntry {
  constexpr PopupEntry(int commandId, const char* entryText) : id(commandId), text(entryText) {}
  constexpr PopupEntry(PopupSeparator) {}  // NOLINT: implicit, so a table lists kPopupSeparator
  int id = 0;
  const char* text = nullptr;  // null: a separator
};

// An entry that names the owner's handler of its command.
template <class Owner>
struct PopupCommand {
  constexpr PopupCommand(int commandId, const char* entryText, void (Owner::*handler)())
      : id(commandId), text(entryText), run(handler) {}
  constexpr PopupCommand(PopupSeparator) {}  // NOLINT: implicit, as above
  int id = 0;
  const char* text = nullptr;
  void (Owner::*run)() = nullptr;
};

namespace popup_detail {
void AddEntry(QMenu& menu, int id, const char* text);
QMenu* NewMenu(QWidget* parent);
// Runs the menu at globalPos, deletes it and returns the chosen action's id (0: none).
int ExecAndDelete(QMenu* menu, const QPoint& globalPos);
}  // namespace popup_detail

// Appends the table's entries to the menu, each action's data its command id.
template <class Table>
void AddPopupEntries(QMenu& menu, const Table& table) {
  for (const auto& entry : table) popup_detail::AddEntry(menu, entry.id, entry.text);
}

// The table's popup as a child of parent; the caller deletes it.
template <class Table>
QMenu* BuildPopupMenu(const Table& table, QWidget* parent) {
  QMenu* menu = popup_detail::NewMenu(parent);
  AddPopupEntries(*menu, table);
  return menu;
}

// Shows the table's popup at globalPos until the user chooses or dismisses it: the chosen
// command's id, 0 for none. The menu is gone before the caller runs the command.
template <class Table>
int ChoosePopupEntry(const Table& table, QWidget* parent, const QPoint& globalPos) {
  return popup_detail::ExecAndDelete(BuildPopupMenu(table, parent), globalPos);
}

// Runs the owner's handler of the command id; false when the table has no handler for it.
template <class Owner, class Table>
bool RunPopupCommand(const Table& table, Owner& owner, int id) {
  for (const auto& entry : table) {
    if (entry.text && entry.run && entry.id == id) {
      (owner.*entry.run)();
      return true;
    }
  }
  return false;
}

// A right click's popup: shows it and runs the chosen command's handler.
template <class Owner, class Table>
void ShowPopupCommands(const Table& table, Owner& owner, QWidget* parent, const QPoint& globalPos) {
  if (const int id = ChoosePopupEntry(table, parent, globalPos)) RunPopupCommand(table, owner, id);
}

// A PopupCommand table held as a member, for a window whose popup handlers are written inline in
// its header while the table stays in its .cpp; the table is a static array that outlives it.
template <class Owner>
class PopupCommands {
 public:
  template <std::size_t N>
  explicit PopupCommands(const PopupCommand<Owner> (&table)[N]) : m_table(table) {}
  QMenu* Build(QWidget* parent) const { return BuildPopupMenu(m_table, parent); }
  bool Run(Owner& owner, int id) const { return RunPopupCommand(m_table, owner, id); }
  void Show(Owner& owner, QWidget* parent, const QPoint& globalPos) const {
    ShowPopupCommands(m_table, owner, parent, globalPos);
  }

 private:
  std::span<const PopupCommand<Owner>> m_table;
};
