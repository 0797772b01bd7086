// Modal message boxes (text, caption, icon, buttons). Windows call TheNotifier(); the program
// installs the Qt implementation at start, window tests a recording double that fails the test
// on any box it did not expect. Texts are UTF-8 and always shown as plain text.
#pragma once

#include <string>

class QWidget;

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Blocks until answered. Yes/No boxes default to No, OK/Cancel boxes to OK.
  virtual MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                         MsgButtons buttons) = 0;
};

// The installed notifier; without one, messages go to stderr and get their default answer. Each
// box is its owner's modal while it is up (platform/ModalOwners.h): a box whose window went
// meanwhile answers No or Cancel.
Notifier& TheNotifier();
// Installs n (not owned; nullptr uninstalls) and returns the one it replaces.
Notifier* SetNotifier(Notifier* n);

// Shorthands for the common forms.
inline void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon) {
  TheNotifier().Show(owner, text, caption, icon, MsgButtons::Ok);
}
inline bool AskYesNo(QWidget* owner, const std::string& text, const std::string& caption) {
  return TheNotifier().Show(owner, text, caption, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

const char* MsgIconName(MsgIcon icon);  // "error", "warning", ... for logs and test reports
