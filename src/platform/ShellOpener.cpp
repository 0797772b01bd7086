#include "platform/ShellOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Runs argv and returns its first line of output; false when it cannot start or fails.
bool QueryLine(const std::vector<std::string>& argv, std::string& line) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  line = text.substr(0, text.find('\n'));
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return true;
}

// Starts argv without waiting for it; a helper thread reaps it.
bool StartDetached(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

class XdgShellOpener : public ShellOpener {
 public:
  ShellOpenResult Open(const std::string& target) override {
    if (!LooksLikeUrl(target)) {
      struct stat st;
      if (stat(target.c_str(), &st) != 0) return ShellOpenResult::NotFound;
      std::string mime, program;
      // Without xdg-mime the check is skipped and xdg-open decides.
      if (QueryLine({"xdg-mime", "query", "filetype", target}, mime) && !mime.empty() &&
          (!QueryLine({"xdg-mime", "query", "default", mime}, program) || program.empty()))
        return ShellOpenResult::NoProgram;
    }
    return StartDetached({"xdg-open", target}) ? ShellOpenResult::Opened : ShellOpenResult::Failed;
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
