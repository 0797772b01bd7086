// Shared helpers of the window tests: platform doubles (message boxes, file dialogs, tray, shell
// opener, modal dialogs) that answer from the test's script and fail the test on anything it did
// not expect; a fixture that installs them around a temp folder with its own home; fixture
// devices; control access by id; and a child-process runner for tests of the built program.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <QEvent>
#include <QListWidget>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/base/KrvDialog.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"
#include "platform/ShellOpener.h"
#include "platform/qt/TrayIcon.h"
#include "support/TestSupport.h"

namespace krvui {

namespace fs = std::filesystem;

// Message boxes: each Expect() names the next box (text, caption, icon) and its answer. A box that
// is not the next expected one fails the test; so does an expected box that never came (Verify).
// Each box runs a turn of its own event loop before it answers, as a real box does while it is up.
class ExpectingNotifier : public Notifier {
 public:
  struct Box {
    std::string text, caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer answer = MsgAnswer::Ok;
  };
  void Expect(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
              MsgAnswer answer = MsgAnswer::Ok);
  void ExpectQuestion(const std::string& text, const std::string& caption, MsgAnswer answer) {
    Expect(text, caption, MsgIcon::Question, MsgButtons::YesNo, answer);
  }
  MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override;
  void Verify();  // fails for every expected box not shown, then forgets them
  const std::vector<Box>& Shown() const { return m_shown; }
  // What the user (or the program) does while the next box is up, before it is answered.
  void WhileUp(std::function<void()> meanwhile) { m_whileUp = std::move(meanwhile); }

 private:
  std::function<void()> m_whileUp;
  std::deque<Box> m_expected;
  std::vector<Box> m_shown;
};

// Passes each message box on to `next` after a call of `look`: a test looks at the windows up
// at the moment a box comes (a busy note while its work says it could not read a file).
class LookingNotifier : public Notifier {
 public:
  LookingNotifier(Notifier& next, std::function<void()> look) : m_next(next), m_look(std::move(look)) {}
  MsgAnswer Show(QWidget* owner, const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override {
    m_look();
    return m_next.Show(owner, text, caption, icon, buttons);
  }

 private:
  Notifier& m_next;
  std::function<void()> m_look;
};

// File dialogs: each Answer...() gives the next dialog's answer; a dialog without one fails.
// Each dialog's start folder follows the rule of the real dialogs (DialogFolders, home first).
class ScriptedFileDialogs : public FileDialogs {
 public:
  void AnswerOpen(const std::string& path, int filterIndex = 1) {
    m_answers.push_back({true, true, path, filterIndex});
  }
  void AnswerSave(const std::string& path) { m_answers.push_back({false, true, path, 1}); }
  // The next open dialog with several files selectable answers with these paths.
  void AnswerOpenMany(const std::vector<std::string>& paths) { m_answers.push_back({true, true, "", 1, paths}); }
  void CancelOpen() { m_answers.push_back({true, false, "", 0}); }
  void CancelSave() { m_answers.push_back({false, false, "", 0}); }
  FileDialogResult GetOpenFileName(const FileDialogRequest& request) override { return Next(true, request); }
  FileDialogResult GetSaveFileName(const FileDialogRequest& request) override { return Next(false, request); }
  FileDialogMultiResult GetOpenFileNames(const FileDialogRequest& request) override;
  // What the user (or the program) does while the next dialog is up, before it is answered.
  void WhileUp(std::function<void()> meanwhile) { m_whileUp = std::move(meanwhile); }
  void Verify();
  const std::vector<FileDialogRequest>& Requests() const { return m_requests; }
  const std::vector<std::string>& StartFolders() const { return m_startFolders; }  // one per request

 private:
  struct Answer {
    bool open, accepted;
    std::string path;
    int filterIndex;
    std::vector<std::string> paths = {};  // several files: AnswerOpenMany
  };
  FileDialogResult Next(bool open, const FileDialogRequest& request);
  std::function<void()> m_whileUp;
  std::deque<Answer> m_answers;
  std::vector<FileDialogRequest> m_requests;
  std::vector<std::string> m_startFolders;
  DialogFolders m_folders;
};

// Notification area: there or not; the test clicks the last icon made.
class FakeTrayIcon : public TrayIcon {
 public:
  explicit FakeTrayIcon(bool available) : m_available(available) {}
  void SetIcon(const QIcon& icon) override { m_hasIcon = !icon.isNull(); }
  void SetToolTip(const QString& tip) override { m_tip = tip; }
  bool Show() override { return m_visible = m_available; }
  void Hide() override { m_visible = false; }
  bool Visible() const override { return m_visible; }
  void Click(TrayClick click) { emit Clicked(click); }
  QString m_tip;
  bool m_hasIcon = false;

 private:
  bool m_available;
  bool m_visible = false;
};

class RecordingShellOpener : public ShellOpener {
 public:
  ShellOpenResult Open(const std::string& target) override {
    opened.push_back(target);
    return result;
  }
  std::vector<std::string> opened;
  ShellOpenResult result = ShellOpenResult::Opened;
};

// A device in root/KRV505: the demo's parameter files (optionally without some, or with a PIN)
// and LOG files given by row ("20130325/10_20_30.TES") and content.
struct FixtureDevice {
  bool sys = true, log = true, gps = true;
  int pin = -1;             // -1: no password
  bool demoTracks = false;  // the demo's LOG files besides `files`
  std::map<std::string, std::string> files;
};
void MakeDevice(const fs::path& root, const FixtureDevice& device);
// The bytes of a LOG file of n records starting at the given UTC time, one second apart.
std::string LogBytes(int n, int year = 2013, int month = 3, int day = 25, int hour = 10, int minute = 20,
                     int second = 30);

// Installs the doubles, a fresh temp folder as home ($HOME, $XDG_CONFIG_HOME, documents in
// home/Documents) and makes tmp/dev the current folder and the command-line folder (the start
// folder). Resets the globals before and after. Modal dialogs run through OnModal's drivers; one without a driver
// fails. The main window's start-up tick is held: a test runs it with OnTimer(kStartTimerId).
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The next modal dialog is driven by fn (which returns its result, e.g. after clicking a button).
  void OnModal(std::function<int(KrvDialog&)> fn) { m_modal.push_back(std::move(fn)); }
  fs::path StartDir() const { return tmp.path() / "dev"; }
  fs::path DeviceDir() const { return StartDir() / "KRV505"; }
  fs::path Home() const { return tmp.path() / "home"; }
  fs::path Documents() const { return Home() / "Documents"; }
  fs::path Trash() const { return Home() / ".local" / "share" / "Trash"; }

  krvtest::TempDir tmp;
  ExpectingNotifier notifier;
  ScriptedFileDialogs dialogs;
  RecordingShellOpener shell;
  bool trayAvailable = false;
  FakeTrayIcon* lastTray = nullptr;  // the tray icon made last (owned by its window)

 private:
  std::deque<std::function<int(KrvDialog&)>> m_modal;
  std::map<std::string, std::string> m_savedEnv;
  fs::path m_savedCwd;
};

// Control access by id; fails the test when the control is missing or of another class.
template <class T>
T* Ctl(const KrvDialog& dlg, int id) {
  T* w = dlg.Ctl<T>(id);
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}
void Click(const KrvDialog& dlg, int id);
// Handles this thread's events until done() holds; false when the ceiling passed first. It sleeps
// between events, so done() must turn true through an event of this thread (a signal, a reply, a
// queued call), not through another thread's write alone. The ceiling only stops a hang; no result
// depends on it, so it is generous.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds ceiling = std::chrono::minutes(2));
void PressKey(QWidget* w, int key);
std::vector<std::string> Rows(const QListWidget* list);

// Counts the paint events a widget gets (install it as the widget's event filter).
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};
void SelectRows(QListWidget* list, const std::vector<std::string>& rows);

// When a window closes, whether `look` holds then (what was being done when the close came is
// done and shown): the first close event the window itself gets, seen from an application filter.
class LookAtClose : public QObject {
 public:
  LookAtClose(const QWidget* window, std::function<bool()> look);
  ~LookAtClose() override;
  bool closed = false;
  bool held = false;  // what look said then

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QWidget* m_window;
  std::function<bool()> m_look;
};

// NoNewThreads (support/TestSupport.h) is used here by its short name too.
using krvtest::NoNewThreads;

// The window system's close of a shown window (as ClickCloseButton), come while the program is
// busy: it reaches the window when an event loop next runs (or processEvents).
void QueueWindowSystemClose(QWidget* window);

// A running child process (argument list, extra environment, working folder) whose stderr is read
// line by line while it runs.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const fs::path& cwd);
  ~ChildProcess();  // kills a child that still runs
  bool Started() const { return m_pid > 0; }
  int Pid() const { return m_pid; }
  // Waits until a stderr line contains text; false on timeout or when the child ended first.
  bool WaitForLine(const std::string& text, std::chrono::milliseconds timeout);
  // Waits for the end; the exit code, or -1 (child killed) on timeout.
  int Wait(std::chrono::milliseconds timeout);
  const std::vector<std::string>& Lines() const { return m_lines; }
  std::string Stderr() const;

 private:
  bool ReadSome(std::chrono::milliseconds timeout);
  int m_pid = -1;
  int m_errFd = -1;
  std::string m_partial;
  std::vector<std::string> m_lines;
  int m_exitCode = -2;
};

// The program the program tests start: krv_tool_test, the program with its test hooks.
std::string ToolBinary();

// HOME and every XDG folder of a user whose home is home and whose private runtime folder is
// runtime, all made here: for a program test's own folders or a stand-in user's.
std::map<std::string, std::string> UserFolders(const fs::path& home, const fs::path& runtime);

// What a program test gives the built program, over this process's environment: offscreen, the
// test script ("" none), and a home of its own in base/home with every XDG folder in it and a
// private runtime folder base/run (all made here). Its lock, settings, documents, cache and trash
// are then the test's, whatever this process has.
std::map<std::string, std::string> ProgramEnvironment(const fs::path& base, const fs::path& script);

// The single-instance lock files that process pid ("self": this one) holds open.
std::vector<fs::path> OpenLockFiles(const std::string& pid = "self");

// Sets variables of this process's environment ("" unsets) and puts back the old values.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::string>& values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

// Where a test program keeps its single-instance lock. ExpectOwnLockInATemporaryFolder runs this
// program again, with the gtest filter naming the calling test, as a user would start it by hand:
// under a stand-in user's HOME and XDG folders. There the calling test, seeing
// ReportOwnLockToParent() true, reports the lock it holds and does nothing else.
bool ReportOwnLockToParent();
void ExpectOwnLockInATemporaryFolder(const std::string& gtestFilter);

}  // namespace krvui
