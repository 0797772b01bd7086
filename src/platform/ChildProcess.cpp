/*
 * Starts helper programs with posix_spawnp from an argument list, with the standard descriptors
 * set up by FileActions before the child runs. RunBriefly polls the child without blocking until
 * its wait runs out, then hands it to a detached reaper thread that calls g_childReapedHook, when
 * set, after the reap. RunForOutput reads the child's standard output through a pipe until end of
 * file, then waits for its exit status.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

std::atomic<ChildReapedHook> g_childReapedHook{nullptr};

namespace {

// RunBriefly's polling interval: a wait of 500 ms checks the child about 50 times.
constexpr auto kPollStep = std::chrono::milliseconds(10);

// Owns the file actions of one spawn.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&m_actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&m_actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  void OpenNull(int fd, int flags) { posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", flags, 0); }
  void Dup(int from, int to) { posix_spawn_file_actions_adddup2(&m_actions, from, to); }
  const posix_spawn_file_actions_t* Get() const { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
};

// The child's pid, or -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const FileActions& actions) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp looks args[0] up on PATH and needs the array to end with a null pointer; any
  // nonzero return becomes -1.
  return posix_spawnp(&pid, args[0], actions.Get(), nullptr, args.data(), environ) == 0 ? pid : -1;
}

// The exit code of a child that has ended, -1 for one ended by a signal.
int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunBriefly(const std::vector<std::string>& argv, std::chrono::milliseconds wait, ChildOutput output) {
  FileActions actions;
  actions.OpenNull(0, O_RDONLY);
  if (output == ChildOutput::Discard) {
    actions.OpenNull(1, O_WRONLY);
    actions.OpenNull(2, O_WRONLY);
  }
  const pid_t pid = Spawn(argv, actions);
  if (pid < 0) return -1;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so the loop checks the deadline and
    // sleeps instead of blocking; EINTR just tries again.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return ExitCode(status);
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(kPollStep);
  }
  try {
    // The reaper blocks until the child ends so no zombie is left, and reads the hook only after
    // that reap.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (const ChildReapedHook reaped = g_childReapedHook.load()) reaped(pid);
    }).detach();
  } catch (const std::system_error&) {
    // No reaper to be had (the system's thread limit): the child is left to end on its own, a
    // zombie until the program ends, rather than the program ending now.
  }
  return kChildStillRunning;
}

bool RunForOutput(const std::vector<std::string>& argv, std::string& text) {
  int out[2];
  // O_CLOEXEC keeps both pipe ends out of the child; dup2 onto descriptor 1 gives it a copy
  // without that flag, so only its standard output stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  pid_t pid = -1;
  {
    FileActions actions;
    actions.OpenNull(0, O_RDONLY);
    actions.Dup(out[1], 1);
    actions.OpenNull(2, O_WRONLY);
    pid = Spawn(argv, actions);
  }
  // The parent's write end must be closed before reading, or read would not see end of file once
  // the child exits.
  close(out[1]);
  text.clear();
  if (pid >= 0) {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n > 0) {
        text.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  close(out[0]);
  if (pid < 0) return false;
  int status = 0;
  // The child is reaped even when reading stopped early; only exit code 0 counts, and a signal
  // gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return ExitCode(status) == 0;
}
