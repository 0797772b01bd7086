#include "platform/Mailer.h"

#include <chrono>

#include "platform/ChildProcess.h"

namespace {

// xdg-email returns once the mail program has the message, except when it starts that program
// itself and the program stays in the foreground; a program still running after this long is
// taken as having the message.
constexpr auto kMailStartWait = std::chrono::seconds(5);

class XdgMailer : public Mailer {
 public:
  bool Send(const MailRequest& request) override {
    const int code = RunBriefly(MailArguments(request), kMailStartWait, ChildOutput::Discard);
    return code == 0 || code == kChildStillRunning;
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
