// The windows that wait on a modal window of their own right now: a file dialog, a message box,
// a modal dialog. TheFileDialogs(), TheNotifier() and RunModal enter each one here, with the widget
// that owns it, for as long as it is up. A window asked to close while one of its own is up
// refuses (on every window system: a compositor may close a window that the toolkit's own modal
// state does not cover, and a desktop's file dialog is no window of ours). A window that goes all
// the same (deleted, or hidden by the program) is told here, and the modal's answer then counts as
// a cancel: nothing a closed window started writes afterwards. Owners are only compared, never
// followed, so one deleted meanwhile does no harm. Window thread only.
#pragma once

#include <cstddef>
#include <functional>

class QWidget;

class ModalOwnerScope {
 public:
  explicit ModalOwnerScope(QWidget* owner);  // no owner: nothing is entered
  ~ModalOwnerScope();
  ModalOwnerScope(const ModalOwnerScope&) = delete;
  ModalOwnerScope& operator=(const ModalOwnerScope&) = delete;
  // The owner's window went while the modal was up.
  bool OwnerLeft() const;

 private:
  std::size_t m_entry;
};

// Whether a modal is up whose owner is one of a window's widgets (isOwn says which are).
bool ModalUpFor(const std::function<bool(const QWidget*)>& isOwn);
// A window goes: the modals up over its widgets answer as cancelled when they return.
void ModalOwnersGone(const std::function<bool(const QWidget*)>& isOwn);
