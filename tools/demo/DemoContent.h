// Demo favourite tracks, marks and mark icons for the demo device: what the favourite-track
// window and the mark editor show without a real logger.
#pragma once

#include <string>

// Writes, inside the device folder (<root>/KRV505): MFT/HEADER.MFT with two tracks,
// SYS/SYSTEM.BIN, SYS/MARK.BIN with a few marks and SYS/ICON/0.bmp .. 31.bmp.
// Returns "" on success, else a message.
std::string WriteDemoDeviceContent(const std::string& deviceDir);
