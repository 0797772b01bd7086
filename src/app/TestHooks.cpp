/*
 * Installs script-driven replacements for the message notifier, shell opener, mailer and modal
 * dialog runner when the afterPlatform hook runs, so a test can answer the program's questions
 * from a file. The script's lines sit in one queue that message boxes and dialogs consume in
 * order. Each box, dialog, open, mail and event is printed to stderr and flushed at once. The
 * replacements keep the objects they replaced, so a "show" line or the "desktop" switch can pass
 * work on to them.
 */
#include "app/TestHooks.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

#include "app/ProgramHooks.h"
#include "app/base/KrvDialog.h"
#include "platform/Mailer.h"
#include "platform/Notifier.h"
#include "platform/ShellOpener.h"

namespace {

// This flag is set only once a script is installed; until then TestEvent prints nothing.
bool g_active = false;
bool g_desktop = false;  // opens and mails go on to the desktop too
// The queue is a function-local static, so it exists whenever it is first used, even during the
// static initialisation at the end of this file.
std::deque<std::string>& Lines() {
  static std::deque<std::string> lines;
  return lines;
}

bool NextLine(std::string& line) {
  if (Lines().empty()) return false;
  line = std::move(Lines().front());
  Lines().pop_front();
  return true;
}

// Overwrites every character before clearing, so typed script text is not left behind in the
// string's buffer.
void Wipe(std::string& s) {
  for (char& c : s) c = 0;
  s.clear();
}

// Turns "a\r\nb" into "a", backslash, "n", "b", which keeps each printed record on one line.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c != '\r')
      out += c;
  }
  return out;
}

class ScriptNotifier : public Notifier {
 public:
  MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override {
    std::fprintf(stderr, "[message] %s|%s|%s\n", MsgIconName(icon), OneLine(caption).c_str(), OneLine(text).c_str());
    std::fflush(stderr);
    // "show" is tested before the OK-only shortcut, so any kind of box can be shown for real. The
    // line stays in the queue when no real notifier exists.
    if (!Lines().empty() && Lines().front() == "show" && real) {
      Lines().pop_front();
      // The first timer of the box's own event loop: the box is up.
      QTimer::singleShot(0, [] { TestEvent("message box open"); });
      return real->Show(owner, text, caption, icon, buttons);
    }
    // The fallback is No for a Yes/No box and Ok for the others, including OK/Cancel.
    const MsgAnswer fallback = buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    // An OK-only box consumes no script line.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    std::string line;
    if (!NextLine(line)) return fallback;
    if (buttons == MsgButtons::YesNo && (line == "Yes" || line == "No"))
      return line == "Yes" ? MsgAnswer::Yes : MsgAnswer::No;
    if (buttons == MsgButtons::OkCancel && (line == "OK" || line == "Cancel"))
      return line == "OK" ? MsgAnswer::Ok : MsgAnswer::Cancel;
    // A line that fits neither answer set is still consumed, so the script moves on past it.
    std::fprintf(stderr, "[script] unexpected answer \"%s\"\n", line.c_str());
    return fallback;
  }
  Notifier* real = nullptr;  // the one the script replaced
};

// Files and mails are printed; only on the script's "desktop" do they reach another program.
class ScriptShellOpener : public ShellOpener {
 public:
  ShellOpenResult Open(const std::string& target) override {
    std::fprintf(stderr, "[open] %s\n", OneLine(target).c_str());
    std::fflush(stderr);
    // Without "desktop", the open is reported as done even though no program saw it.
    return g_desktop && real ? real->Open(target) : ShellOpenResult::Opened;
  }
  ShellOpener* real = nullptr;
};

class ScriptMailer : public Mailer {
 public:
  bool Send(const MailRequest& request) override {
    std::string line;
    // The mail arguments are joined with single spaces, each one flattened to a single line.
    for (const std::string& a : MailArguments(request)) line += (line.empty() ? "" : " ") + OneLine(a);
    std::fprintf(stderr, "[mail] %s\n", line.c_str());
    std::fflush(stderr);
    return g_desktop && real ? real->Send(request) : true;
  }
  Mailer* real = nullptr;
};

int RunScriptedDialog(KrvDialog& dlg) {
  std::fprintf(stderr, "[dialog] %s\n", dlg.windowTitle().toUtf8().constData());
  std::fflush(stderr);
  std::string line;
  // rfind(..., 0) is a prefix test. The queue never holds empty lines, so an empty line here means
  // the script had none left.
  if (!NextLine(line) || line.rfind("dialog", 0) != 0) {
    if (!line.empty()) std::fprintf(stderr, "[script] unexpected line for a dialog\n");
    Wipe(line);
    dlg.reject();
    return dlg.result();
  }
  int clickId = 0;
  // Parsing starts after the six characters of "dialog".
  size_t pos = 6;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    // find returns npos when there is no further space; min clamps that to the line's end.
    const size_t end = std::min(line.find(' ', pos), line.size());
    const std::string item = line.substr(pos, end - pos);
    pos = end;
    const size_t eq = item.find('=');
    // Items without '=' are skipped.
    if (eq == std::string::npos) continue;
    const std::string key = item.substr(0, eq);
    std::string value = item.substr(eq + 1);
    if (key == "click") {
      clickId = std::atoi(value.c_str());
    } else if (QWidget* w = dlg.Ctl(std::atoi(key.c_str()))) {
      const QString text = QString::fromStdString(value);
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(QString());
        // Inserting one character at a time lets the edit's length limit and validator act on each
        // key.
        for (QChar c : text) edit->insert(QString(c));  // key by key: limits and filters apply
      } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
      }
    }
    Wipe(value);
  }
  Wipe(line);
  // A click that does not end the dialog leaves its result Rejected: the script cancels.
  if (auto* button = qobject_cast<QAbstractButton*>(dlg.Ctl(clickId))) button->click();
  return dlg.result();
}

}  // namespace

bool InstallTestScriptFromEnvironment() {
  const char* path = std::getenv("KRV_TOOL_TEST_SCRIPT");
  if (!path || !*path) return false;
  g_active = true;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "desktop")
      g_desktop = true;
    else if (!line.empty() && line[0] != '#')
      Lines().push_back(line);
  }
  // The replacements are static so they outlive this call. SetNotifier's return value is kept as
  // the notifier that "show" falls back to.
  static ScriptNotifier notifier;
  notifier.real = SetNotifier(&notifier);
  static ScriptShellOpener opener;
  // The current opener and mailer are taken before they are replaced, so the replacements can pass
  // work on to them.
  opener.real = &TheShellOpener();
  SetShellOpener(&opener);
  static ScriptMailer mailer;
  mailer.real = &TheMailer();
  SetMailer(&mailer);
  SetModalRunner(RunScriptedDialog);
  return true;
}

void TestEvent(const char* what) {
  if (!g_active) return;
  std::fprintf(stderr, "[event] %s\n", what);
  std::fflush(stderr);
}

namespace {

// This file is linked only into krv_tool_test: its hooks are in place before main runs.
[[maybe_unused]] const bool g_hooked = [] {
  // Installation waits for afterPlatform, so the platform's own notifier, opener and mailer
  // already exist to be wrapped.
  TheProgramHooks().afterPlatform = [] { InstallTestScriptFromEnvironment(); };
  TheProgramHooks().event = TestEvent;
  return true;
}();

}  // namespace
