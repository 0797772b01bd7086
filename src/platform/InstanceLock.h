// Single-instance rule: an exclusive flock on a per-user lock file named after the mutex name.
// The lock belongs to the open file, so it ends with the process (a crash leaves no stale lock),
// and the descriptor is close-on-exec so programs we start never inherit it.
#pragma once

#include <string>

class InstanceLock {
 public:
  // dir "" = DefaultLockDir(). Takes the lock at once.
  explicit InstanceLock(const std::string& name, const std::string& dir = "");
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Another process (or another InstanceLock of this one) holds the lock.
  bool AlreadyExists() const { return m_alreadyExists; }
  bool Held() const { return m_fd >= 0 && !m_alreadyExists; }
  const std::string& Path() const { return m_path; }

 private:
  int m_fd = -1;
  bool m_alreadyExists = false;
  std::string m_path;
};

// $XDG_RUNTIME_DIR/KRV_Tool when that is a private folder of this user, else
// ${XDG_CACHE_HOME:-$HOME/.cache}/KRV_Tool; "" when neither can be made.
std::string DefaultLockDir();
// The lock file's name for a mutex name: characters other than letters, digits and "{}-._"
// become "_", then ".lock" ("Global\{7F..}" -> "Global_{7F..}.lock").
std::string LockFileName(const std::string& mutexName);
