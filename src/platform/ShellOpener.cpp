#include "platform/ShellOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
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

// xdg-open's own exit codes.
constexpr int kXdgOpenFileMissing = 2;
constexpr int kXdgOpenNoMethod = 3;
constexpr int kXdgOpenActionFailed = 4;

// Starts argv and waits up to `wait` for its exit code. A program that is still running then
// (xdg-open without a desktop runs the viewer in the foreground) counts as started; a helper
// thread reaps it. -1 when it cannot be started or ends by a signal; kStillRunning when it runs on.
constexpr int kStillRunning = -2;
int RunBriefly(const std::vector<std::string>& argv, std::chrono::milliseconds wait) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return kStillRunning;
}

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
    const int code = RunBriefly({"xdg-open", target}, kOpenerWait);
    if (code == 0 || code == kStillRunning) return ShellOpenResult::Opened;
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
