// The application object: the single-instance rule, the settings file and the main window's run.
// The program ends when the main window closes, when its start-up fails, or when the drive
// watch sees the device go.
#pragma once

#include <optional>
#include <string>

#include "platform/InstanceLock.h"

inline constexpr const char* kInstanceMutexName = "Global\\{7F826A77-8F14-40bb-A074-948EFE9A95AF}";

// The named-mutex guard of the original, as a per-user lock file (dir "": the user's lock folder).
// The lock is taken at the first ask, as the program's run starts (so a command line answered
// without a run makes no lock file), and held until the program ends.
class CSingleInstanceMutex {
 public:
  explicit CSingleInstanceMutex(const char* name, const std::string& dir = "") : m_name(name), m_dir(dir) {}
  bool AlreadyExists() const {
    if (!m_lock) m_lock.emplace(m_name, m_dir);
    return m_lock->AlreadyExists();
  }

 private:
  std::string m_name, m_dir;
  mutable std::optional<InstanceLock> m_lock;
};

class CKrvToolApp {
 public:
  // Runs the program inside an existing QApplication; returns the exit code.
  int Run();
  // False when the program must end at once (exit code in m_nExitCode).
  bool InitInstance();

  int m_nExitCode = 0;
  // The start folder named on the command line ("" when none): it wins over every other place.
  std::string m_strCommandLineFolder;
};

extern CKrvToolApp theApp;

// The command line's usage, and whether an argument asks for it (-h, --help).
extern const char kCommandLineUsage[];
bool IsHelpOption(const char* arg);

class CKrvToolDlg;
// The main window's initialisation (device access among it), then the window shown; a close asked
// meanwhile (of the reading note) is carried out once it is shown. False when the start-up failed.
bool OpenMainWindow(CKrvToolDlg& dlg);
// Defined by each program beside its main: the program's is the user's lock, taken when the
// program loads; the test programs keep theirs in a temporary folder of their own.
extern CSingleInstanceMutex g_instanceMutex;
