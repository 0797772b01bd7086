/*
 * Takes a per-user single-instance lock. DefaultLockDir picks a private folder, and LockFileName
 * turns the mutex name into a file name. The constructor opens that file and tries a non-blocking
 * exclusive flock, recording whether another holder has it.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// A folder of our own: a real directory (not a link), owned by us, closed to others.
bool IsPrivateDir(const std::string& dir) {
  struct stat st;
  // The folder counts as private only when lstat shows a real directory owned by this user with no
  // group or other bits. A link or another user's folder is never used.
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool MakePrivateDir(const std::string& dir) {
  // EEXIST is accepted because a folder already there is checked by IsPrivateDir just as a new one
  // is.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateDir(dir);
}

}  // namespace

std::string DefaultLockDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/' && IsPrivateDir(runtime)) {
    const std::string dir = std::string(runtime) + "/KRV_Tool";
    if (MakePrivateDir(dir)) return dir;
  }
  std::string cache;
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/') {
    cache = c;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    cache = std::string(home) + "/.cache";
    // The result is not checked: if .cache could not be made, MakePrivateDir below fails and the
    // answer is "".
    mkdir(cache.c_str(), 0700);
  }
  if (cache.empty()) return {};
  const std::string dir = cache + "/KRV_Tool";
  return MakePrivateDir(dir) ? dir : std::string();
}

std::string LockFileName(const std::string& mutexName) {
  std::string name;
  for (char c : mutexName) {
    const bool keep =
        std::isalnum(static_cast<unsigned char>(c)) || c == '{' || c == '}' || c == '-' || c == '.' || c == '_';
    name += keep ? c : '_';
  }
  return name + ".lock";
}

InstanceLock::InstanceLock(const std::string& name, const std::string& dir) {
  const std::string folder = dir.empty() ? DefaultLockDir() : dir;
  if (folder.empty()) return;  // nowhere to lock: the program runs without the rule
  m_path = folder + "/" + LockFileName(name);
  m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (m_fd < 0) return;
  if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
  // Only EWOULDBLOCK means another holder, and the descriptor stays open. Any other flock failure
  // closes it, so Held() is false and the program runs without the lock.
  m_alreadyExists = (errno == EWOULDBLOCK);
  if (!m_alreadyExists) {
    close(m_fd);
    m_fd = -1;
  }
}

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}
