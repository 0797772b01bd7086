/*
 * Support code for the core tests. It covers temporary folders, an environment guard, file and
 * folder reading, and forked children that are killed at a chosen writer step through the
 * WriteSteps hook. It also runs work as other users, reads and writes xattrs, builds ACL bytes,
 * and runs external tools over pipes. A static object points XDG_DATA_HOME at a private temp
 * folder before any test runs. Child runners share one convention: the parent waits for the child,
 * and its exit status or signal becomes the result.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "common/Settings.h"
#include "convert/ConvertCommon.h"
#include "convert/ConvertRequest.h"
#include "convert/Dispatcher.h"
#include "demo/DemoTracks.h"
#include "platform/AtomicFile.h"
#include "platform/WriteSteps.h"
#include "sections/TrackSection.h"

extern char** environ;

namespace krvtest {

std::string SectionFileBytes(const std::vector<TesRecord>& records, int pushCount) {
  TrackFileHeader h;
  // The header's count is taken from the records given, so it always matches the bytes that
  // follow.
  h.pointCount = static_cast<int32_t>(records.size());
  h.pushCount = pushCount;
  unsigned char raw[kTrackFileHeaderSize];
  EncodeTrackFileHeader(h, raw);
  return std::string(reinterpret_cast<const char*>(raw), sizeof raw) + LogFileBytes(records);
}

// Parsing into a map lets `extra` override inherited names and sorts the output by name. An
// environ entry without '=' is dropped.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : extra) all[k] = v;
  std::vector<std::string> text;
  text.reserve(all.size());
  for (const auto& [k, v] : all) text.push_back(k + "=" + v);
  return text;
}

namespace {

// Every test program has a desktop trash of its own: the outputs that a re-made set retires never
// reach the trash of the user who runs the tests. (Window tests give each test a home of its own.)
class PrivateDataHome {
 public:
  // m_dir is built before this body runs, so the folder exists when XDG_DATA_HOME is pointed at
  // it. This happens during static initialization, ahead of every test.
  PrivateDataHome() { setenv("XDG_DATA_HOME", m_dir.str().c_str(), 1); }

 private:
  TempDir m_dir;
};
// Its destructor removes the folder at normal program exit. The forked children avoid this by
// leaving through _exit.
const PrivateDataHome g_privateDataHome;

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
  // An absent variable leaves m_before empty, so the destructor unsets the variable instead of
  // setting it to "".
  if (const char* before = std::getenv(m_name.c_str())) m_before = before;
  Set(value);
}

ScopedEnv::~ScopedEnv() {
  Set(m_before);
}

void ScopedEnv::Set(const std::optional<std::string>& value) {
  if (value)
    setenv(m_name.c_str(), value->c_str(), 1);
  else
    unsetenv(m_name.c_str());
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    // The pid and a random number make the name. A name that already exists is retried with a new
    // number.
    m_path = fs::temp_directory_path() / ("krvtest-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(m_path, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

void CoreTest::SetUp() {
  ResetGlobals();
  // outDir carries a trailing slash, for example "/tmp/krvtest-123-456/".
  g_strOutputDir = outDir();
}

void CoreTest::TearDown() {
  ResetGlobals();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::vector<std::string> SplitLines(const std::string& text, const std::string& eol) {
  std::vector<std::string> lines;
  size_t from = 0;
  // A final eol adds no empty last line: "a\r\n\r\nb\r\n" gives {"a", "", "b"}, and "" gives no
  // lines.
  while (from < text.size()) {
    size_t at = text.find(eol, from);
    if (at == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, at - from));
    from = at + eol.size();
  }
  return lines;
}

std::vector<std::string> ListFiles(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened yields no names, because the error overload returns an end
  // iterator.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    // rfind at position 0 is a prefix test, and an empty prefix matches every name.
    if (n.rfind(prefix, 0) == 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

FolderContents ReadFolder(const fs::path& dir, const std::string& prefix) {
  FolderContents files;
  for (const std::string& name : ListFiles(dir, prefix))
    if (fs::is_regular_file(fs::symlink_status(dir / name))) files[name] = ReadFile(dir / name);
  return files;
}

namespace {

bool InFolder(const std::string& path, const fs::path& dir) {
  // Appending "x" and taking its parent makes "out" and "out/" compare the same. Only direct
  // children of dir match: "out/a.tmp" has parent "out".
  return fs::path(path).parent_path().lexically_normal() == (dir / "x").parent_path().lexically_normal();
}

// Runs work in a child whose writers tell every step to `kill`, which ends the child with SIGKILL
// where it returns true. True when the child ended so.
bool KillAtStep(const std::function<bool(const WriteStepNote&)>& kill, const std::function<void()>& work) {
  // The hook is installed only in the child, so the parent's writers are never interrupted.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    SetWriteStepHookForTest([&kill](const WriteStepNote& note) {
      // SIGKILL cannot be caught, so the child ends inside the step the note describes.
      if (kill(note)) raise(SIGKILL);
    });
    work();
    // _exit skips static destructors, so the child cannot remove the shared data home or anything
    // else the parent still uses. A child that gets here was not killed, so the call returns
    // false.
    _exit(0);
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

bool KillWhileStaged(const fs::path& dir, const std::string& during, uintmax_t atLeast,
                     const std::function<void()>& work) {
  const std::regex pattern(during);
  return KillAtStep(
      [&](const WriteStepNote& note) {
        // Only staging steps count, not renames, and only for a temporary file directly in dir
        // that has been handed at least atLeast bytes.
        if (note.step == WriteStep::Renaming || note.bytes < atLeast || !InFolder(note.temp, dir)) return false;
        const std::string name = fs::path(note.temp).filename().string();
        return IsOwnTempName(name) && std::regex_search(name, pattern);
      },
      work);
}

bool KillBeforeRename(const fs::path& dir, int nth, const std::function<void()>& work) {
  int renames = 0;
  return KillAtStep(
      [&](const WriteStepNote& note) {
        return note.step == WriteStep::Renaming && InFolder(note.target, dir) &&
               !IsOwnTempName(fs::path(note.target).filename().string()) && ++renames == nth;
      },
      work);
}

namespace {

// Runs work in a child that first calls `become` (false: it could not) and returns its result.
int RunInChild(const std::function<bool()>& become, const std::function<int()>& work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Exit status 255 is reserved for a failed `become`.
    if (!become()) _exit(255);
    // Results above 254 are clamped to 254. A negative result keeps only its low byte, so -1 exits
    // as 255 and reads as -1 in the parent.
    _exit(std::min(work(), 254));
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal, such as the alarm from EndChildIfItHangs, gives -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

void EndChildIfItHangs() {
  // When SIGALRM keeps its default action, it ends the child after 120 seconds, which the parent
  // then reports as -1.
  alarm(120);
}

int RunInChildProcess(const std::function<int()>& work) {
  return RunInChild([] { return true; }, work);
}

int RunAsOtherUser(const std::function<int()>& work) {
  return RunInChild(
      [] { return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0); }, work);
}

int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& work) {
  // Returns without forking when the tests are not root, because the setuid calls would fail.
  if (geteuid() != 0) return -1;
  return RunInChild(
      [&] { return setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 && setuid(uid) == 0; }, work);
}

void ExpectIdentityKept(const fs::path& file, const struct stat& before, std::map<std::string, std::string> attributes,
                        bool replacedByOtherThanRoot) {
  struct stat after {};
  // ASSERT_EQ returns from this function on failure, so later checks never read an unset stat.
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  // security.* needs a privilege another user lacks: there it is best effort.
  if (replacedByOtherThanRoot) attributes.erase("security.krv");
  EXPECT_EQ(Xattrs(file), attributes);
}

std::map<std::string, std::string> Xattrs(const fs::path& file) {
  std::map<std::string, std::string> out;
  std::string names(65536, '\0');
  // listxattr fills the buffer with names ended by NUL bytes. A result of 0 or less, meaning none
  // or an error, gives an empty map.
  const ssize_t n = listxattr(file.c_str(), names.data(), names.size());
  if (n <= 0) return out;
  names.resize(static_cast<size_t>(n));
  for (size_t at = 0; at < names.size();) {
    // The name is read from `at` up to its NUL, and `at` then skips past that NUL.
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    std::string value(65536, '\0');
    const ssize_t got = getxattr(file.c_str(), name.c_str(), value.data(), value.size());
    // An attribute that cannot be read is left out of the map.
    if (got < 0) continue;
    value.resize(static_cast<size_t>(got));
    out[name] = value;
  }
  return out;
}

bool SetXattr(const fs::path& file, const std::string& name, const std::string& value) {
  return setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

bool HaveUserXattrs(const fs::path& dir) {
  // The probe file is made in dir itself, because support for user.* attributes depends on the
  // file system that holds dir.
  const fs::path probe = dir / ".xattr-probe";
  WriteFile(probe, "");
  const bool ok = SetXattr(probe, "user.probe", "1");
  fs::remove(probe);
  return ok;
}

std::string PosixAcl(const std::vector<AclEntry>& entries) {
  std::string out;
  // Writes the low `bytes` bytes of v, least significant first.
  const auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // version
  for (const AclEntry& e : entries) {
    // Each entry takes 8 bytes. For example, {1, 6, 0} after the 4-byte version gives the bytes 01
    // 00 06 00 00 00 00 00.
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return out;
}

std::string NamesMissingOrOlder(const FolderContents& after, const FolderContents& earlier,
                                const FolderContents& remade, const NamedFiles& names) {
  auto holds = [](const FolderContents& files, const std::string& name, const std::string* bytes) {
    // With bytes given, holds also needs the file's content to equal those bytes.
    const auto it = files.find(name);
    return it != files.end() && (!bytes || it->second == *bytes);
  };
  std::string faults;
  for (const auto& [namer, named] : names) {
    const auto now = after.find(namer);
    // A namer is checked only when it is new: present in after, equal to its copy in remade, and
    // not equal to its copy in earlier. An unchanged or leftover file is skipped.
    if (now == after.end() || !holds(remade, namer, &now->second) || holds(earlier, namer, &now->second)) continue;
    for (const std::string& name : named) {
      const auto file = after.find(name);
      // A named file counts as older when its bytes differ from the remade ones, for example a
      // file still holding earlier bytes.
      if (file == after.end())
        faults += namer + " names " + name + ", which is missing\n";
      else if (!holds(remade, name, &file->second))
        faults += namer + " names " + name + ", which is older\n";
    }
  }
  return faults;
}

namespace {
void ReadAll(int fd, std::string& into) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    // Stops at end of file or at a read error.
    if (n <= 0) break;
    into.append(buf, static_cast<size_t>(n));
  }
}
}  // namespace

ToolResult RunTool(const std::vector<std::string>& argv, const std::string& stdinText) {
  ToolResult result;
  int in[2], out[2], err[2];
  // A failed pipe returns the default result, with exitCode -1 and no output.
  if (pipe(in) || pipe(out) || pipe(err)) return result;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  // After the dup2 actions, the child closes every original pipe end, so its only pipe descriptors
  // are 0, 1 and 2.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent drops the child's ends, so reads reach end of file once the child closes its own.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    result.err = "cannot start " + argv[0];
    return result;
  }
  // Feeding stdin and draining stderr on their own threads while this thread drains stdout keeps
  // the child from blocking on a full pipe while the parent blocks on another.
  std::thread feeder([&] {
    size_t done = 0;
    while (done < stdinText.size()) {
      ssize_t n = write(in[1], stdinText.data() + done, stdinText.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // Closing the write end gives the child end of file on its stdin.
    close(in[1]);
  });
  std::thread errReader([&] { ReadAll(err[0], result.err); });
  ReadAll(out[0], result.out);
  feeder.join();
  errReader.join();
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gets 128 plus the signal number, as a shell reports it, so SIGKILL
  // gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool HaveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH finds nothing. Unlike FindProgram, there is no fallback list.
  std::stringstream ss(path ? path : "");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::string SchemaDir() {
  const char* env = std::getenv("KRV_SCHEMA_DIR");
  // An empty KRV_SCHEMA_DIR counts as unset.
  return env && *env ? env : KRV_SCHEMA_DIR_DEFAULT;
}

TesRecord Rec(int year, int month, int day, int hour, int minute, int second, double lat, double lon, int alt,
              uint16_t flags) {
  TesRecord r;
  r.flags = flags;
  // PackTesTime takes a year counted from 2000, so 2024 is passed as 24.
  r.time = PackTesTime(year - 2000, month, day, hour, minute, second);
  // Degrees are stored as integer units of 1e-7, rounded: 52.5 becomes 525000000.
  r.latitude = static_cast<int32_t>(std::lround(lat * 1e7));
  r.longitude = static_cast<int32_t>(std::lround(lon * 1e7));
  r.altitude = static_cast<int16_t>(alt);
  return r;
}

void WriteLog(const fs::path& p, const std::vector<TesRecord>& records) {
  WriteFile(p, LogFileBytes(records));
}

ConvertResult ConvertNow(int type, const std::string& logPath, int threeD) {
  // The zone offset is refreshed first, so a conversion sees the time zone as it is now.
  RefreshZoneOffset();
  return static_cast<ConvertResult>(ConvertLog(ConvertRequestFromSettings(type, logPath, threeD)).result);
}

NoNewThreads::NoNewThreads() {
  // m_before keeps the earlier default attributes for the destructor to restore.
  EXPECT_EQ(pthread_getattr_default_np(&m_before), 0);
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  // A default stack of 2^60 bytes makes every thread created without its own attributes fail,
  // because no such stack can be mapped.
  EXPECT_EQ(pthread_attr_setstacksize(&huge, size_t{1} << 60), 0);
  EXPECT_EQ(pthread_setattr_default_np(&huge), 0);
  pthread_attr_destroy(&huge);
}

NoNewThreads::~NoNewThreads() {
  EXPECT_EQ(pthread_setattr_default_np(&m_before), 0);
  // m_before is destroyed once it has been handed back as the default.
  pthread_attr_destroy(&m_before);
}

}  // namespace krvtest
