/*
 * Implements the window tests' doubles and helpers. The scripted message boxes and file dialogs
 * pop queued expectations in order and fail the test on any mismatch. UiTest::SetUp moves HOME,
 * the XDG folders and the current folder into a temporary folder and installs the doubles;
 * TearDown verifies them, removes them and restores everything. ChildProcess starts a program with
 * posix_spawn and collects its stderr line by line. The lock section runs this test program again
 * as a child with a report variable set, and the child prints one line for each lock file it
 * holds. Expectations must be queued before the code under test shows its box or dialog.
 */
#include "support/ui/UiTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/KrvToolApp.h"
#include "app/KrvToolDlg.h"
#include "common/Settings.h"
#include "demo/DemoDevice.h"
#include "demo/DemoParams.h"
#include "demo/DemoTracks.h"
#include "device/SysParams.h"
#include "platform/InstanceLock.h"

namespace krvui {

namespace {

// Builds the text used in failure messages: the quoted text, then the quoted caption, then the
// icon's MsgIconName.
std::string Describe(const std::string& text, const std::string& caption, MsgIcon icon) {
  return "\"" + text + "\" (caption \"" + caption + "\", " + MsgIconName(icon) + ")";
}

// A real box runs its own event loop until it is answered, so what is queued or due meanwhile
// (queued calls, timers, the drive watch) runs before the call that showed it returns.
void RunLoopAsABoxDoes() {
  QEventLoop loop;
  // The quit is queued, so it runs only once exec has started and after the events posted before
  // it. The result is a single pass over what is pending.
  QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  loop.exec();
}

}  // namespace

// ---- message boxes ----

void ExpectingNotifier::Expect(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                               MsgAnswer answer) {
  m_expected.push_back({text, caption, icon, buttons, answer});
}

MsgAnswer ExpectingNotifier::Show(QWidget*, const std::string& text, const std::string& caption, MsgIcon icon,
                                  MsgButtons buttons) {
  // The loop runs first, so queued work takes effect before the WhileUp action and before the
  // answer is returned.
  RunLoopAsABoxDoes();
  // std::exchange clears m_whileUp before calling it, so the action serves one box only; a box
  // shown from inside the action does not run it again.
  if (m_whileUp) std::exchange(m_whileUp, nullptr)();
  // The answer given on failure: No for a Yes/No question, Ok for any other box.
  const MsgAnswer fallback = buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
  if (m_expected.empty()) {
    ADD_FAILURE() << "unexpected message box " << Describe(text, caption, icon);
    return fallback;
  }
  // Expectations are matched strictly in order, and a mismatching box still uses up the front
  // expectation.
  Box box = m_expected.front();
  m_expected.pop_front();
  // The scripted answer is not compared; only the text, caption, icon and buttons are.
  if (box.text != text || box.caption != caption || box.icon != icon || box.buttons != buttons) {
    ADD_FAILURE() << "message box " << Describe(text, caption, icon) << ", expected "
                  << Describe(box.text, box.caption, box.icon);
    return fallback;
  }
  // Only matched boxes are recorded in Shown.
  m_shown.push_back(box);
  return box.answer;
}

void ExpectingNotifier::Verify() {
  for (const Box& box : m_expected)
    ADD_FAILURE() << "expected message box never shown: " << Describe(box.text, box.caption, box.icon);
  // Clearing keeps a second Verify from reporting the same boxes again.
  m_expected.clear();
}

// ---- file dialogs ----

FileDialogResult ScriptedFileDialogs::Next(bool open, const FileDialogRequest& request) {
  m_requests.push_back(request);
  // The request and its start folder are recorded before the answer is checked, so an unexpected
  // dialog still appears in Requests and StartFolders. The folder comes from the answers
  // remembered so far, with home as the fallback.
  m_startFolders.push_back(m_folders.StartFolder(request, QDir::homePath().toStdString()));
  if (m_whileUp) std::exchange(m_whileUp, nullptr)();
  // A missing answer, or an open dialog meeting a save answer (or the reverse), fails the test and
  // leaves the queue as it is; Verify then reports the leftover answer.
  if (m_answers.empty() || m_answers.front().open != open) {
    ADD_FAILURE() << "unexpected " << (open ? "open" : "save") << " dialog \"" << request.title << "\"";
    return {};
  }
  const Answer a = m_answers.front();
  m_answers.pop_front();
  FileDialogResult r;
  r.accepted = a.accepted;
  r.path = a.path;
  r.filterIndex = a.filterIndex;
  // Only accepted answers move the remembered folder. For AnswerOpenMany the path is empty, so the
  // first of paths is remembered.
  if (r.accepted) m_folders.Remember(request, a.paths.empty() ? a.path : a.paths.front());
  return r;
}

FileDialogMultiResult ScriptedFileDialogs::GetOpenFileNames(const FileDialogRequest& request) {
  // The paths are read before Next pops the front answer.
  std::vector<std::string> paths = m_answers.empty() ? std::vector<std::string>{} : m_answers.front().paths;
  const FileDialogResult one = Next(true, request);
  FileDialogMultiResult r;
  r.accepted = one.accepted;
  if (!r.accepted) return r;
  // AnswerOpen("/a/x.TES") gives {"/a/x.TES"}; AnswerOpenMany({"a", "b"}) gives both.
  r.paths = paths.empty() ? std::vector<std::string>{one.path} : paths;
  return r;
}

void ScriptedFileDialogs::Verify() {
  for (const Answer& a : m_answers)
    ADD_FAILURE() << "expected " << (a.open ? "open" : "save") << " dialog never shown (" << a.path << ")";
  m_answers.clear();
}

// ---- fixture devices ----

std::string LogBytes(int n, int year, int month, int day, int hour, int minute, int second) {
  std::vector<TesRecord> records;
  for (int i = 0; i < n; ++i) {
    // Record i is at second + i, carried into the minute. With the defaults, record 35 has s = 65,
    // which is minute 21, second 5. The value after the time grows by 1e-4 per record, so no two
    // records are equal.
    const int s = second + i;
    records.push_back(krvtest::Rec(year, month, day, hour, minute + s / 60, s % 60, 25.0 + i * 1e-4, 121.5, 10));
  }
  return LogFileBytes(records);
}

void MakeDevice(const fs::path& root, const FixtureDevice& device) {
  const fs::path sys = root / "KRV505" / "SYS";
  fs::create_directories(sys);
  // ASSERT_EQ leaves MakeDevice at once on failure; an empty string means the files were written.
  ASSERT_EQ(WriteDemoParameterFiles(sys.string()), "");
  if (device.pin >= 0) {
    std::string bytes = krvtest::ReadFile(sys / "SYS.BIN");
    const uint32_t v = static_cast<uint32_t>(ScramblePin(device.pin));
    // The scrambled PIN is stored low byte first at offset 66 of SYS.BIN: v = 0x01020304 gives the
    // bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[66 + i] = static_cast<char>(v >> (8 * i));
    krvtest::WriteFile(sys / "SYS.BIN", bytes);
  }
  // The removals come after the PIN write, so a device with a PIN and sys = false has no SYS.BIN
  // at all.
  if (!device.sys) fs::remove(sys / "SYS.BIN");
  if (!device.log) fs::remove(sys / "LOG.BIN");
  if (!device.gps) fs::remove(sys / "GPS.BIN");
  if (device.demoTracks) {
    DemoDeviceOptions options;
    options.parameterFiles = false;
    ASSERT_EQ(WriteDemoDevice(root.string(), options), "");
  }
  // The given files are written last, so a row replaces a demo track of the same name. Each row's
  // parent folder, such as "20130325", is created first.
  for (const auto& [row, bytes] : device.files) {
    fs::create_directories((root / "KRV505" / row).parent_path());
    krvtest::WriteFile(root / "KRV505" / row, bytes);
  }
}

// ---- fixture ----

void UiTest::SetUp() {
  // Resetting first keeps the state of an earlier test from leaking into this one.
  ResetGlobals();
  // The main window's start-up tick comes only where a test runs it, never at a moment of its own.
  CKrvToolDlg::HoldStartTick(true);
  fs::create_directories(StartDir());
  fs::create_directories(Home() / ".config");
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    const char* v = std::getenv(name);
    // "\x01" marks a variable that was unset, so TearDown can tell it apart from one set to an
    // empty string.
    m_savedEnv[name] = v ? v : std::string("\x01");
  }
  setenv("HOME", Home().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home() / ".config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", tmp.path().c_str(), 1);
  unsetenv("XDG_CACHE_HOME");
  unsetenv("XDG_DATA_HOME");  // the trash goes to home/.local/share/Trash
  // Saved before the change of folder so that TearDown can return to it.
  m_savedCwd = fs::current_path();
  fs::current_path(StartDir());
  // As if named on the command line: the start-up leaves the current folder, and a test may
  // start several windows.
  theApp.m_strCommandLineFolder = StartDir().string();
  SetNotifier(&notifier);
  SetFileDialogs(&dialogs);
  SetShellOpener(&shell);
  SetTrayIconFactory([this] {
    auto icon = std::make_unique<FakeTrayIcon>(trayAvailable);
    // Each window asks the factory for an icon; lastTray keeps a raw pointer to the newest icon,
    // which its window owns.
    lastTray = icon.get();
    return std::unique_ptr<TrayIcon>(std::move(icon));
  });
  SetModalRunner([this](KrvDialog& dlg) {
    // A modal dialog with no queued driver is rejected and fails the test, instead of blocking it.
    if (m_modal.empty()) {
      ADD_FAILURE() << "unexpected modal dialog \"" << dlg.windowTitle().toStdString() << "\"";
      dlg.reject();
      return static_cast<int>(QDialog::Rejected);
    }
    auto fn = std::move(m_modal.front());
    m_modal.pop_front();
    return fn(dlg);
  });
}

void UiTest::TearDown() {
  // Verifying before the doubles are removed makes leftover expectations fail this test.
  notifier.Verify();
  dialogs.Verify();
  if (!m_modal.empty()) ADD_FAILURE() << m_modal.size() << " expected modal dialog(s) never shown";
  // Pending events run while the doubles are still installed, so a box they show is still checked
  // against the script.
  QApplication::processEvents();
  SetNotifier(nullptr);
  SetFileDialogs(nullptr);
  SetShellOpener(nullptr);
  SetTrayIconFactory(nullptr);
  SetModalRunner(nullptr);
  // The folder is restored before tmp removes the temporary folder with the fixture.
  fs::current_path(m_savedCwd);
  theApp.m_strCommandLineFolder.clear();
  CKrvToolDlg::HoldStartTick(false);
  for (const auto& [name, value] : m_savedEnv) {
    if (value == "\x01")
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  ResetGlobals();
}

// ---- controls ----

void Click(const KrvDialog& dlg, int id) {
  // ASSERT_NE returns from Click when the control is missing or of another class.
  auto* b = dlg.Ctl<QAbstractButton>(id);
  ASSERT_NE(b, nullptr) << "button " << id;
  b->click();
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds ceiling) {
  // Checked first, so a condition that already holds returns without handling any events.
  if (done()) return true;
  const QDeadlineTimer deadline(ceiling);
  // WaitForMoreEvents blocks until an event comes. The timer's expiry is such an event, so a wait
  // with no events wakes at the ceiling, finds the deadline expired and returns false.
  QTimer wake;  // ends the last sleep at the ceiling
  wake.setSingleShot(true);
  wake.start(ceiling);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void PressKey(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  // sendEvent delivers at once to w, without the event queue and without needing focus.
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

std::vector<std::string> Rows(const QListWidget* list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

void SelectRows(QListWidget* list, const std::vector<std::string>& rows) {
  list->clearSelection();
  for (const std::string& row : rows) {
    const auto found = list->findItems(QString::fromStdString(row), Qt::MatchExactly);
    // Fails when a row's text is missing or appears more than once. The selection was cleared
    // first, so only the listed rows are left selected.
    ASSERT_EQ(found.size(), 1) << row;
    found.first()->setSelected(true);
  }
}

// ---- child processes ----

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const fs::path& cwd) {
  int err[2];
  // With O_CLOEXEC neither end leaks into the child, except as its fd 2 through dup2. If pipe2
  // fails, the object stays unstarted (m_pid -1).
  if (pipe2(err, O_CLOEXEC) != 0) return;
  std::vector<std::string> envText = krvtest::EnvironmentWith(env);
  std::vector<char*> envp, args;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  // posix_spawn takes char* but does not change the strings. envText and argv must outlive the
  // call, because both arrays point into them.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = 0;
  // args[0] is used as a path; no PATH search is done. If the spawn fails, m_pid stays -1 while
  // m_errFd is still set.
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) == 0) m_pid = pid;
  posix_spawn_file_actions_destroy(&fa);
  // The parent closes its write end so that read returns 0 once every process holding the pipe has
  // closed it.
  close(err[1]);
  m_errFd = err[0];
}

ChildProcess::~ChildProcess() {
  // -2 means the child has not been reaped. A child still running is killed and reaped here, so no
  // zombie is left behind.
  if (m_pid > 0 && m_exitCode == -2) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_errFd >= 0) close(m_errFd);
}

bool ChildProcess::ReadSome(std::chrono::milliseconds timeout) {
  if (m_errFd < 0) return false;
  pollfd p{m_errFd, POLLIN, 0};
  // A timeout or a poll error returns true ("keep waiting"). Only end of file or a read error
  // returns false.
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return true;  // nothing yet
  char buf[4096];
  const ssize_t n = read(m_errFd, buf, sizeof buf);
  if (n <= 0) {
    close(m_errFd);
    m_errFd = -1;
    return false;
  }
  m_partial.append(buf, static_cast<size_t>(n));
  // Splits off complete lines and keeps the rest: "a\nb" gives the line "a" and leaves "b" in
  // m_partial.
  for (size_t nl; (nl = m_partial.find('\n')) != std::string::npos;) {
    m_lines.push_back(m_partial.substr(0, nl));
    m_partial.erase(0, nl + 1);
  }
  return true;
}

bool ChildProcess::WaitForLine(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // checked carries over between rounds, so each line is searched only once.
  size_t checked = 0;
  for (;;) {
    for (; checked < m_lines.size(); ++checked)
      if (m_lines[checked].find(text) != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // Reads in slices of at most 100 ms so the deadline is checked often. It stops when time is up
    // or stderr has closed.
    if (left.count() <= 0 || !ReadSome(std::min(left, std::chrono::milliseconds(100)))) return false;
  }
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (m_pid <= 0) return -1;
  // Later calls return the code already recorded.
  if (m_exitCode != -2) return m_exitCode;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // stderr is read while waiting, so a child writing a lot never blocks on a full pipe.
    ReadSome(std::chrono::milliseconds(20));
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // What the child wrote last; a grandchild holding the pipe must not keep us here.
      const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      while (m_errFd >= 0 && std::chrono::steady_clock::now() < drainEnd && ReadSome(std::chrono::milliseconds(50))) {
      }
      // The exit status, or 128 plus the signal number: a child killed by SIGKILL (9) gives 137.
      m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return m_exitCode;
    }
    if (std::chrono::steady_clock::now() >= end) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
      // Recording -1 makes later Wait calls return it and stops the destructor from killing again.
      m_exitCode = -1;
      return -1;
    }
  }
}

std::string ChildProcess::Stderr() const {
  std::string all;
  for (const auto& l : m_lines) all += l + "\n";
  // The unfinished last line is added without a newline.
  return all + m_partial;
}

std::string ToolBinary() {
#ifdef KRV_TOOL_BINARY
  return KRV_TOOL_BINARY;
#else
  return "krv_tool_test";
#endif
}

std::map<std::string, std::string> UserFolders(const fs::path& home, const fs::path& runtime) {
  std::map<std::string, std::string> env = {
      {"HOME", home.string()},
      {"XDG_CONFIG_HOME", (home / ".config").string()},
      {"XDG_CACHE_HOME", (home / ".cache").string()},
      {"XDG_DATA_HOME", (home / ".local" / "share").string()},
      {"XDG_STATE_HOME", (home / ".local" / "state").string()},
      {"XDG_RUNTIME_DIR", runtime.string()},
  };
  for (const auto& [name, folder] : env) fs::create_directories(folder);
  // The private runtime folder gets mode 0700, as the XDG rules ask of it.
  chmod(runtime.c_str(), 0700);
  return env;
}

std::map<std::string, std::string> ProgramEnvironment(const fs::path& base, const fs::path& script) {
  std::map<std::string, std::string> env = UserFolders(base / "home", base / "run");
  // Offscreen, so the program needs no display.
  env["QT_QPA_PLATFORM"] = "offscreen";
  if (!script.empty()) env["KRV_TOOL_TEST_SCRIPT"] = script.string();
  return env;
}

std::vector<fs::path> OpenLockFiles(const std::string& pid) {
  const std::string name = LockFileName(kInstanceMutexName);
  std::vector<fs::path> locks;
  std::error_code ec;
  // The error_code overloads turn a missing process or unreadable folder into an empty list
  // instead of an exception; unreadable links are skipped.
  for (const auto& fd : fs::directory_iterator("/proc/" + pid + "/fd", ec)) {
    std::error_code linkEc;
    const fs::path target = fs::read_symlink(fd.path(), linkEc);
    if (!linkEc && target.filename() == name) locks.push_back(target);
  }
  return locks;
}

ScopedEnvironment::ScopedEnvironment(const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    const char* old = std::getenv(name.c_str());
    // Unset variables are saved as nullopt, so the destructor unsets them rather than setting them
    // empty.
    m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : m_saved) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

// ---- the test programs' own lock ----

namespace {

constexpr const char* kLockReportVariable = "KRV_TEST_LOCK_REPORT";

// Every path under root, relative to it, sorted.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(root)) paths.push_back(fs::relative(e.path(), root).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

bool ReportOwnLockToParent() {
  // Returns false in ordinary runs, so the calling test goes on as usual.
  if (!std::getenv(kLockReportVariable)) return false;
  (void)g_instanceMutex.AlreadyExists();  // taken as the program's start takes it
  for (const fs::path& lock : OpenLockFiles()) {
    // A second open of the file cannot take the lock while this program holds it.
    const InstanceLock probe(kInstanceMutexName, lock.parent_path().string());
    std::fprintf(stderr, "[lock] %s %s\n", probe.AlreadyExists() ? "held" : "free", lock.c_str());
  }
  return true;
}

void ExpectOwnLockInATemporaryFolder(const std::string& gtestFilter) {
  krvtest::TempDir tmp;
  const fs::path user = tmp / "user";
  // TMPDIR points here, and the child's lock is expected under this folder.
  const fs::path ownTemp = tmp / "tmp";  // the system's temporary folder, for this run
  std::map<std::string, std::string> env = UserFolders(user, user / "run");
  env["TMPDIR"] = ownTemp.string();
  env[kLockReportVariable] = "1";
  fs::create_directories(ownTemp);
  // Taken before the child runs, so anything it leaves behind shows up as a difference.
  const std::vector<std::string> before = Tree(tmp.path());

  // /proc/self/exe makes the child this same test program, started in tmp.
  ChildProcess child({fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + gtestFilter}, env, tmp.path());
  ASSERT_EQ(child.Wait(std::chrono::minutes(2)), 0) << child.Stderr();
  std::vector<std::string> reports;
  for (const std::string& line : child.Lines())
    if (line.rfind("[lock] ", 0) == 0) reports.push_back(line);
  ASSERT_EQ(reports.size(), 1u) << child.Stderr();
  // The path must lie inside ownTemp: the report must start with "[lock] held " and ownTemp
  // followed by "/".
  EXPECT_TRUE(reports[0].starts_with("[lock] held " + ownTemp.string() + "/")) << reports[0];
  // Nothing made in the user's folders, and the temporary lock folder gone with the program.
  EXPECT_EQ(Tree(tmp.path()), before);
}

LookAtClose::LookAtClose(const QWidget* window, std::function<bool()> look)
    : m_window(window), m_look(std::move(look)) {
  // An application-wide filter sees the window's Close event before the window handles it.
  qApp->installEventFilter(this);
}

LookAtClose::~LookAtClose() {
  qApp->removeEventFilter(this);
}

bool LookAtClose::eventFilter(QObject* watched, QEvent* event) {
  // Only the first close counts; later ones are ignored.
  if (watched == m_window && event->type() == QEvent::Close && !closed) {
    closed = true;
    held = m_look();
  }
  // Returning false passes every event on unchanged.
  return false;
}

void QueueWindowSystemClose(QWidget* window) {
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible() && window->windowHandle());
  // If the window goes away before the queued call runs, the QPointer is null and nothing happens.
  const QPointer<QWindow> target(window->windowHandle());
  // Through the platform window when the loop comes to it, as the window manager's request.
  QMetaObject::invokeMethod(
      qApp,
      [target] {
        // Closing the QWindow goes the platform way, so the widget gets its Close event as from a
        // window manager request.
        if (target) target->close();
      },
      Qt::QueuedConnection);
}

}  // namespace krvui
