#include "platform/Mailer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

// xdg-email returns once the mail program has the message, except when it starts that program
// itself and the program stays in the foreground; a program still running after this long is
// taken as having the message.
constexpr auto kMailStartWait = std::chrono::seconds(5);

class XdgMailer : public Mailer {
 public:
  bool Send(const MailRequest& request) override {
    const std::vector<std::string> argv = MailArguments(request);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kMailStartWait;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (done < 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
    return true;
  }
};

Mailer* g_installed = nullptr;

}  // namespace

std::vector<std::string> MailArguments(const MailRequest& request) {
  std::vector<std::string> argv = {"xdg-email", "--utf8"};
  // xdg-email refuses an empty option value, so an empty subject or body is left out.
  if (!request.subject.empty()) argv.insert(argv.end(), {"--subject", request.subject});
  if (!request.body.empty()) argv.insert(argv.end(), {"--body", request.body});
  for (const std::string& path : request.attachments) argv.insert(argv.end(), {"--attach", path});
  return argv;
}

Mailer& TheMailer() {
  static XdgMailer xdg;
  return g_installed ? *g_installed : xdg;
}

Mailer* SetMailer(Mailer* m) {
  Mailer* previous = g_installed;
  g_installed = m;
  return previous;
}
