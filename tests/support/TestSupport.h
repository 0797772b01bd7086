// Shared helpers of the core tests: a fresh temporary folder per test, file reading, kills at a
// writer's step, running peer tools with argument lists, and LOG files built from records.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/ConvertTypes.h"
#include "device/TesRecord.h"

namespace krvtest {

namespace fs = std::filesystem;

// A new empty folder under the system temp folder, removed in the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }
  std::string str() const { return m_path.string(); }
  fs::path operator/(const std::string& name) const { return m_path / name; }

 private:
  fs::path m_path;
};

// An environment variable set (or, with no value, unset) while the guard lives; its earlier value,
// or its absence, comes back when the guard goes.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void Set(const std::optional<std::string>& value);

 private:
  std::string m_name;
  std::optional<std::string> m_before;
};

// A test fixture that resets every global before and after each test and gives a temp folder
// (with g_strOutputDir set to it).
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TempDir tmp;
  std::string outDir() const { return tmp.str() + "/"; }
};

std::string ReadFile(const fs::path& p);
void WriteFile(const fs::path& p, const std::string& bytes);
std::vector<std::string> SplitLines(const std::string& text, const std::string& eol = "\r\n");
// Files of a folder whose names start with prefix, sorted.
std::vector<std::string> ListFiles(const fs::path& dir, const std::string& prefix = "");
// The regular files of a folder whose names start with prefix, with their bytes (links and
// folders left out): what a failed or killed re-make must leave as it was.
using FolderContents = std::map<std::string, std::string>;
FolderContents ReadFolder(const fs::path& dir, const std::string& prefix = "");
// Runs work in a child process and kills it at one step of its writers, told through the seam of
// platform/WriteSteps.h, so the kill falls exactly there on every run: KillWhileStaged as soon as
// a file of the program's own temporary name in dir whose name matches the pattern `during` is
// made (atLeast 0) or has been handed at least atLeast bytes; KillBeforeRename just before the
// nth rename of a file in dir to its own name (a temporary name over a name that is none), the
// renames of a set's commit one by one. True when the child was killed so; false when it ended
// first.
bool KillWhileStaged(const fs::path& dir, const std::string& during, uintmax_t atLeast,
                     const std::function<void()>& work);
bool KillBeforeRename(const fs::path& dir, int nth, const std::function<void()>& work);
// Runs work in a child process as a user other than root (uid and gid 65534 when the tests run
// as root, else the tests' own user), so a file's permissions hold as for a user of the program,
// and returns work's result (0..254); -1 when the child could not become that user or did not end
// normally. What work writes must lie where that user may write.
int RunAsOtherUser(const std::function<int()>& work);
// The same as the user `uid` with the group `gid` and the supplementary `groups` (a member of a
// photo's group, its owner, ...): only when the tests run as root, else -1 at once.
int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& work);
// Called first in the work of a child (RunInChildProcess, RunAsOtherUser, RunAsUser): ends the
// child should the work hang (a writer or reader waiting on a FIFO), so such a fault fails its
// test instead of stopping the run. Only a hang ever reaches the ceiling; it decides no result.
void EndChildIfItHangs();
// Runs work in a child process as this user: work's result (0..254), -1 when it did not end
// normally.
int RunInChildProcess(const std::function<int()>& work);
// A file's extended attributes, name to value (empty where it has none or the file system keeps
// none), and one set on it (false when refused).
std::map<std::string, std::string> Xattrs(const fs::path& file);
bool SetXattr(const fs::path& file, const std::string& name, const std::string& value);
// False when files in `dir` cannot hold user.* attributes (a file system without them).
bool HaveUserXattrs(const fs::path& dir);
// Expects `file` to have the owner, group and mode of `before` and the attributes `attributes`,
// as a replacement keeps them; security.* is best effort for a writer other than root.
void ExpectIdentityKept(const fs::path& file, const struct stat& before, std::map<std::string, std::string> attributes,
                        bool replacedByOtherThanRoot);
// A POSIX ACL as the kernel keeps it in system.posix_acl_access / _default: entries of tag
// (1 owner, 2 a user, 4 the group, 8 a group, 0x10 the mask, 0x20 others), permission bits and id,
// in that order.
struct AclEntry {
  uint16_t tag, perm;
  uint32_t id;
};
std::string PosixAcl(const std::vector<AclEntry>& entries);
// Which files of a package name which others: a page its data files and twins, a data file its
// photo copies.
using NamedFiles = std::map<std::string, std::vector<std::string>>;
// A kill between two renames of a package may leave some of its new files beside earlier ones,
// but no new file (one that holds its bytes in `remade`, the package made whole, and not those of
// `earlier`) that names a missing or older file. The faults in `after`, one a line; "" when none.
std::string NamesMissingOrOlder(const FolderContents& after, const FolderContents& earlier,
                                const FolderContents& remade, const NamedFiles& names);

struct ToolResult {
  int exitCode = -1;
  std::string out;  // stdout
  std::string err;  // stderr
};
// Runs a program with an argument list (no shell), optional stdin text.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& stdinText = "");
bool HaveTool(const std::string& name);
std::string SchemaDir();
// A section (.tef) file: its header counting the records and pushes, then the records.
std::string SectionFileBytes(const std::vector<TesRecord>& records, int pushCount = 0);
// This process's environment with `extra` set over it, as "NAME=value" entries for a child.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra);

// One record; time given as UTC calendar fields with the full year.
TesRecord Rec(int year, int month, int day, int hour, int minute, int second, double lat, double lon, int alt = 0,
              uint16_t flags = 0);
void WriteLog(const fs::path& p, const std::vector<TesRecord>& records);

// One conversion of a LOG file as the window runs one: the zone refreshed, the request taken from
// the settings as they are now, the core run on it.
ConvertResult ConvertNow(int type, const std::string& logPath, int threeD = 0);

// Limits the size of files this process may write (a full disk, even for root), restored after.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = m_old;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};

// While it lives, no thread can be started (std::thread throws, as when the system's limits are
// reached): every new thread's stack is then larger than the address space.
class NoNewThreads {
 public:
  NoNewThreads();
  ~NoNewThreads();
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;

 private:
  pthread_attr_t m_before;
};

}  // namespace krvtest
