// Mail with attachments: hands a new message (subject, body, files, no recipient) to the user's
// mail program through xdg-email, with an argument list and never a shell. The user fills in the
// recipients and sends; a cancelled message is no failure.
#pragma once

#include <string>
#include <vector>

struct MailRequest {
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;  // absolute paths
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // False when the mail program could not be started or refused the message (say a missing file).
  virtual bool Send(const MailRequest& request) = 0;
};

// The argument list the xdg one runs: xdg-email --utf8 --subject S --body B --attach F ...
std::vector<std::string> MailArguments(const MailRequest& request);

// The installed mailer; by default the xdg one.
Mailer& TheMailer();
Mailer* SetMailer(Mailer* m);  // not owned; returns the one it replaces
