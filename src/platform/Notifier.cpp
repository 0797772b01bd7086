#include "platform/Notifier.h"

#include <cstdio>

namespace {

class StderrNotifier : public Notifier {
 public:
  MsgAnswer Show(QWidget*, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override {
    std::fprintf(stderr, "[%s] %s: %s\n", MsgIconName(icon), caption.c_str(), text.c_str());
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

}  // namespace

Notifier& TheNotifier() {
  static StderrNotifier fallback;
  return g_installed ? *g_installed : fallback;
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
