#include "platform/ShellOpener.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/XdgFolders.h"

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

// The data folders of the shared MIME database and the desktop entries, the user's first.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  if (std::string home = XdgDataHome(); !home.empty()) folders.push_back(std::move(home));
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view rest = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty() && dir[0] == '/') folders.emplace_back(dir);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return folders;
}

// The type and every type it is a kind of in the shared MIME database (aliases resolved,
// subclass-of followed to the top), each with the other names it goes by: the types whose programs
// the desktop's opener offers for a file of this type.
std::vector<std::string> TypeFamily(const std::string& type) {
  std::map<std::string, std::string> canonical;
  std::multimap<std::string, std::string> parents;
  for (const std::string& folder : DataFolders()) {
    for (const bool aliases : {true, false}) {
      std::ifstream in(folder + (aliases ? "/mime/aliases" : "/mime/subclasses"));
      std::string line;
      while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (line.empty() || line[0] == '#' || blank == std::string::npos) continue;
        std::string first = line.substr(0, blank), second = line.substr(blank + 1);
        if (aliases)
          canonical.emplace(std::move(first), std::move(second));  // the user's folder wins
        else
          parents.emplace(std::move(first), std::move(second));
      }
    }
  }
  auto unalias = [&](const std::string& t) {
    const auto it = canonical.find(t);
    return it == canonical.end() ? t : it->second;
  };
  std::vector<std::string> kinds{unalias(type)};
  for (size_t i = 0; i < kinds.size() && kinds.size() < 64; ++i) {
    const std::string name = kinds[i];  // a copy: kinds grows below
    for (auto [it, end] = parents.equal_range(name); it != end; ++it) {
      const std::string parent = unalias(it->second);
      if (std::find(kinds.begin(), kinds.end(), parent) == kinds.end()) kinds.push_back(parent);
    }
  }
  std::vector<std::string> family{type};
  for (const std::string& kind : kinds) {
    if (std::find(family.begin(), family.end(), kind) == family.end()) family.push_back(kind);
    for (const auto& [alias, target] : canonical)
      if (target == kind && std::find(family.begin(), family.end(), alias) == family.end()) family.push_back(alias);
  }
  return family;
}

// A file type for which no program is known, neither for the type nor for any type it is a kind
// of (false when it cannot tell). The desktop's opener (gio, kde-open) falls back on the parent
// types: a page that xdg-mime calls application/xhtml+xml opens in a browser that declares only
// text/html and text/xml, so the exact type alone would refuse what the desktop opens.
bool NoProgramForType(const std::string& path) {
  std::string mime, program;
  if (!QueryLine({"xdg-mime", "query", "filetype", path}, mime)) return false;
  mime = mime.substr(0, mime.find(';'));  // "text/plain; charset=us-ascii" from some helpers
  if (mime.empty()) return false;
  for (const std::string& type : TypeFamily(mime)) {
    if (!QueryLine({"xdg-mime", "query", "default", type}, program)) return false;
    if (!program.empty()) return false;
  }
  return true;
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
