#include "platform/ShellOpener.h"

#include <sys/stat.h>

#include <cctype>
#include <vector>

#include "platform/ChildProcess.h"

namespace {

// Runs argv and returns its first line of output, trailing blanks cut; false when it cannot
// start or fails.
bool QueryLine(const std::vector<std::string>& argv, std::string& line) {
  std::string text;
  if (!RunForOutput(argv, text)) return false;
  line = text.substr(0, text.find('\n'));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return true;
}

// xdg-open's own exit codes.
constexpr int kXdgOpenFileMissing = 2;
constexpr int kXdgOpenNoMethod = 3;

// A file type for which xdg-mime knows no program (false when it cannot tell).
bool NoProgramForType(const std::string& path) {
  std::string mime, program;
  if (!QueryLine({"xdg-mime", "query", "filetype", path}, mime)) return false;
  mime = mime.substr(0, mime.find(';'));  // "text/plain; charset=us-ascii" from some helpers
  return !mime.empty() && (!QueryLine({"xdg-mime", "query", "default", mime}, program) || program.empty());
}

class XdgShellOpener : public ShellOpener {
 public:
  ShellOpenResult Open(const std::string& target) override {
    const bool isUrl = LooksLikeUrl(target);
    if (!isUrl) {
      struct stat st;
      if (stat(target.c_str(), &st) != 0) return ShellOpenResult::NotFound;
      // Asked before launching: without a program for the type xdg-open goes through its
      // fallbacks (mailcap, a list of browsers) for seconds and only then fails, long after the
      // wait would have taken it for a started viewer.
      if (NoProgramForType(target)) return ShellOpenResult::NoProgram;
    }
    // Without a desktop xdg-open runs the viewer in the foreground: still running after the
    // wait, it has started it.
    const int code = RunBriefly({"xdg-open", target}, kOpenerWait, ChildOutput::Inherit);
    if (code == 0 || code == kChildStillRunning) return ShellOpenResult::Opened;
    if (code == kXdgOpenFileMissing) return ShellOpenResult::NotFound;
    if (code == kXdgOpenNoMethod) return ShellOpenResult::NoProgram;
    return ShellOpenResult::Failed;
  }
};

ShellOpener* g_installed = nullptr;

}  // namespace

bool LooksLikeUrl(const std::string& text) {
  size_t i = 0;
  while (i < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
    ++i;
  return i > 0 && std::isalpha(static_cast<unsigned char>(text[0])) && text.compare(i, 3, "://") == 0;
}

ShellOpener& TheShellOpener() {
  static XdgShellOpener xdg;
  return g_installed ? *g_installed : xdg;
}

ShellOpener* SetShellOpener(ShellOpener* o) {
  ShellOpener* previous = g_installed;
  g_installed = o;
  return previous;
}
