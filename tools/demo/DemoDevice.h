// Writes a complete demo device: <root>/KRV505 with SYS/SYS.BIN, SYS/LOG.BIN, SYS/GPS.BIN and day
// folders of LOG files.
#pragma once

#include <string>

struct DemoDeviceOptions {
  int longTrackPoints = 0;  // > 0: one more, very long track
  bool parameterFiles = true;
};

// Returns "" on success, else a message.
std::string WriteDemoDevice(const std::string& root, const DemoDeviceOptions& options);
