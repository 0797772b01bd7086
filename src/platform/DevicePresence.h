// "The device drive went away": the start folder's KRV505 must stay a directory on the same file
// system (st_dev) as at start, so an unmounted stick is noticed even when an empty mount-point
// folder of the same name is left behind. DeviceWatch polls it on the program's only worker thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class DevicePresence {
 public:
  // Records the folder and its st_dev; false (nothing to watch) when it is no directory now.
  bool Start(const std::string& deviceDir);
  bool Started() const { return m_started; }
  bool IsPresent() const;
  const std::string& Folder() const { return m_dir; }

 private:
  std::string m_dir;
  dev_t m_dev = 0;
  bool m_started = false;
};

class DeviceWatch {
 public:
  DeviceWatch() = default;
  ~DeviceWatch() { Stop(); }
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Tests at once, then every interval; when the device is gone calls onGone once, on the
  // worker thread, and ends. A presence that was never started is not watched (returns false).
  bool Start(const DevicePresence& presence, std::chrono::milliseconds interval, std::function<void()> onGone);
  void Stop();
  bool Running() const { return m_thread.joinable(); }

 private:
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
};
