/*
 * Each box goes through OwnedNotifier, reached by TheNotifier(): it enters the owner as a modal
 * owner, hands the box to whatever SetNotifier installed (or to the stderr fallback when nothing
 * is), and turns the answer into the refusing one when the owner's window went while the box was
 * up. The installed pointer is read anew for each box, so a SetNotifier counts from the next box
 * on.
 */
#include "platform/Notifier.h"

#include <cstdio>

#include "platform/ModalOwners.h"

namespace {

class StderrNotifier : public Notifier {
 public:
  MsgAnswer Show(QWidget*, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override {
    std::fprintf(stderr, "[%s] %s: %s\n", MsgIconName(icon), caption.c_str(), text.c_str());
    // With nobody to ask, a Yes/No box answers No and the others Ok, the defaults Notifier
    // promises.
    switch (buttons) {
      case MsgButtons::YesNo:
        return MsgAnswer::No;
      case MsgButtons::OkCancel:
      case MsgButtons::Ok:
        break;
    }
    return MsgAnswer::Ok;
  }
};

Notifier* g_installed = nullptr;

Notifier& Installed() {
  static StderrNotifier fallback;
  return g_installed ? *g_installed : fallback;
}

// What every caller gets: the installed boxes, each entered as its owner's modal while it is up.
// A box whose window went meanwhile answers No or Cancel, so its caller goes no further.
class OwnedNotifier : public Notifier {
 public:
  MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override {
    ModalOwnerScope scope(owner);
    const MsgAnswer answer = Installed().Show(owner, text, caption, icon, buttons);
    // The scope is still alive here, since its entry is what records that the owner's window went.
    // An Ok-only box has no refusing answer and stays Ok.
    if (!scope.OwnerLeft()) return answer;
    switch (buttons) {
      case MsgButtons::YesNo:
        return MsgAnswer::No;
      case MsgButtons::OkCancel:
        return MsgAnswer::Cancel;
      case MsgButtons::Ok:
        break;
    }
    return MsgAnswer::Ok;
  }
};

}  // namespace

Notifier& TheNotifier() {
  static OwnedNotifier owned;
  return owned;
}

Notifier* SetNotifier(Notifier* n) {
  Notifier* previous = g_installed;
  g_installed = n;
  return previous;
}

const char* MsgIconName(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Error:
      return "error";
    case MsgIcon::Warning:
      return "warning";
    case MsgIcon::Question:
      return "question";
    case MsgIcon::Information:
      return "information";
    case MsgIcon::None:
      break;
  }
  return "none";
}
