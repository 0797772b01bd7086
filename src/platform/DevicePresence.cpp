/*
 * Records the device folder's file system at start and later tests that the same path is still a
 * directory on it. DeviceWatch runs that test on its own thread and waits on a condition variable
 * between tests, so Stop can wake it at once.
 */
#include "platform/DevicePresence.h"

#include <sys/stat.h>

#include <system_error>

bool DevicePresence::Start(const std::string& deviceDir) {
  struct stat st;
  m_dir = deviceDir;
  m_started = stat(deviceDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  m_dev = m_started ? st.st_dev : 0;
  return m_started;
}

bool DevicePresence::IsPresent() const {
  struct stat st;
  return m_started && stat(m_dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == m_dev;
}

bool DeviceWatch::Start(const DevicePresence& presence, std::chrono::milliseconds interval,
                        std::function<void()> onGone) {
  // A thread that ended after onGone is still joinable, so a second Start needs Stop first.
  if (!presence.Started() || m_thread.joinable()) return false;
  m_stop = false;
  try {
    m_thread = std::thread([this, presence, interval, onGone = std::move(onGone)] {
      std::unique_lock<std::mutex> lock(m_mutex);
      while (!m_stop) {
        if (!presence.IsPresent()) {
          lock.unlock();
          onGone();
          return;
        }
        m_wake.wait_for(lock, interval, [this] { return m_stop; });
      }
    });
  } catch (const std::system_error&) {
    return false;  // no thread to be had (the system's thread limit): not watched
  }
  return true;
}

void DeviceWatch::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) {
    // When Stop runs on the worker itself, as from inside onGone, joining would raise an
    // exception, so the thread is detached instead.
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();
  }
}
