// Finding "the drive the program started from" on a computer where the program is installed and
// the logger is mounted somewhere: the folder named on the command line, else the current folder
// or the program's folder when it holds KRV505, else a mounted removable volume holding it.
// The search is a pure function over the mount table and folder probes it is given, so every
// combination of mounts can be tried without mounting anything.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct MountEntry {
  std::string source;      // "/dev/sdb1"
  std::string mountPoint;  // octal escapes of the table already decoded
  std::string type;        // "vfat"
};

// The entries of a mount table in the format of /proc/self/mounts (fstab layout); malformed
// lines are skipped.
std::vector<MountEntry> ParseMountTable(std::string_view text);

struct DeviceSearchInput {
  std::string deviceFolderName = "KRV505";
  std::string commandLineFolder;  // "" when none was given; already absolute
  std::string currentFolder;
  std::string programFolder;
  std::string userName;  // for /media/<user> and /run/media/<user>
  std::vector<MountEntry> mounts;
  // True when the folder holds a directory of the device folder's name (any case).
  std::function<bool(const std::string& folder)> holdsDevice;
  // True when the block device behind a mount is removable.
  std::function<bool(const std::string& source)> isRemovable;
};

struct DeviceSearchResult {
  bool found = false;
  std::string startFolder;  // the folder holding KRV505; when none was found, the current folder
  std::string lookedIn;     // one line naming where the search looked, for the failure message
};

DeviceSearchResult FindStartFolder(const DeviceSearchInput& input);

// The same over this computer: /proc/self/mounts, sysfs for removable devices, the program's
// own folder and the user of the process.
DeviceSearchResult FindStartFolderHere(const std::string& commandLineFolder, const std::string& deviceFolderName);
// The probe of holdsDevice on the real file system: a directory (or a link to one), not a file.
bool FolderHoldsDevice(const std::string& folder, const std::string& deviceFolderName);
