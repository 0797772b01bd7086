/*
 * Reads /proc and the host name to mark this process, and compares a recorded start time with the
 * live one to tell whether a process number still belongs to the same writer.
 */
#include "platform/OwnProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/FileRead.h"

namespace {

std::string ReadProcFile(const std::string& path) {
  return ReadFileStart(path, 64 * 1024);
}

}  // namespace

// Field 22 comes after the name in parentheses, which may hold blanks.
std::string ProcessStart(long pid) {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return {};
  // The name ends at the last ')' as field 2; twenty steps from there, each to the next blank,
  // stop on the blank before field 22.
  for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  if (at == std::string::npos) return {};
  return stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
}

ProcessMark ThisProcessMark() {
  ProcessMark m;
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) == 0) m.host = host;
  const std::string boot = ReadProcFile("/proc/sys/kernel/random/boot_id");
  m.boot = boot.substr(0, boot.find('\n'));
  char space[64];
  const ssize_t n = ::readlink("/proc/self/ns/pid", space, sizeof space);
  if (n > 0) m.pidSpace.assign(space, static_cast<size_t>(n));
  m.started = ProcessStart(static_cast<long>(::getpid()));
  return m;
}

bool ProcessGone(long pid, std::string_view started) {
  if (pid <= 0) return false;
  if (pid > INT_MAX) return true;  // no process has such a number
  // Signal 0 only probes; a refusal other than ESRCH, such as EPERM, means some process holds the
  // number.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  const std::string now = ProcessStart(pid);
  return !started.empty() && !now.empty() && now != started;
}
