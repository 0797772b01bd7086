/*
 * Helpers that start and stop the programs of a private window-system session for the window
 * tests. FindProgram resolves a name on PATH, and SpawnSessionProgram starts that path with fixed
 * descriptors in a process group of its own. ReadSessionLine waits, up to kSessionCeiling, for the
 * first line a program writes on a pipe. EndSessionProgram sends SIGTERM and reaps. HighFd moves a
 * descriptor to 10 or above with close-on-exec, so that only the copies made by the spawn's dup2
 * actions reach the child.
 */
#include "support/SessionProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

namespace krvtest {

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset or empty PATH falls back to the fixed list.
  const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  // The bound is `<=` so that the last entry is visited. For "a::b" the entries are "a", "" and
  // "b", and the empty one is skipped.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

int HighFd(int fd) {
  // Returns the lowest free descriptor that is at least 10, or -1. The original is closed in
  // either case, so the caller must use only the returned value.
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

pid_t SpawnSessionProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                          int stderrFd, int fd3, const std::string& dir) {
  // envp points into envText's strings, so envText must outlive posix_spawn.
  std::vector<std::string> envText = EnvironmentWith(env);
  std::vector<char*> envp, args;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // dup2 clears close-on-exec on the child's copy, so a HighFd descriptor still arrives as 2 or 3.
  posix_spawn_file_actions_adddup2(&fa, stderrFd, 2);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&fa, fd3, 3);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // Its own process group: nothing of the session gets the test's terminal signals.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] must already be a path, such as one from
  // FindProgram.
  if (posix_spawn(&pid, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

bool ReadSessionLine(int fd, std::string& line) {
  // One deadline for the whole call: the time left is recomputed on every pass, so neither
  // repeated poll wake-ups nor slow partial lines can extend it.
  const auto end = std::chrono::steady_clock::now() + kSessionCeiling;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout, an interruption or a poll error all loop back. The deadline check above then ends
    // the wait.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    // Bytes are appended to whatever line already holds. Anything read after the first newline is
    // dropped by the resize.
    line.append(buf, static_cast<size_t>(n));
    if (const size_t nl = line.find('\n'); nl != std::string::npos) {
      line.resize(nl);
      return true;
    }
  }
}

std::string LogTail(const std::string& log) {
  std::string text;
  // Only the first 4096 bytes of the log are taken. A log that cannot be opened gives an empty
  // result.
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char buf[4096];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    text.assign(buf, n);
    std::fclose(f);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "" : " (" + text + ")";
}

void EndSessionProgram(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace krvtest
