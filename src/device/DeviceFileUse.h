// Device files (the parameter files, the marks, the favourite tracks and their index) are read and
// written only as regular files reached through the user's own links or root's: another user's
// link would aim the program at a file of that user's choice, and a FIFO, device or folder at the
// name holds nothing of the device's. A command asks for every device file it reads or changes
// before it does anything, so a refused one changes nothing, and its message names the file.
#pragma once

#include <string>
#include <vector>

#include "platform/AtomicFile.h"

struct UnusableFile {
  std::string path;                           // as found on the device
  ReplaceRefusal why = ReplaceRefusal::None;  // ForeignLink or NotRegular
  explicit operator bool() const { return why != ReplaceRefusal::None; }
};

// Why the device file at `path` cannot be used; nothing for a file that can, or is missing (it is
// made, or the command goes on without it as before).
UnusableFile UnusableDeviceFile(const std::string& path);
// The first of `paths` that cannot be used.
UnusableFile FirstUnusableDeviceFile(const std::vector<std::string>& paths);

// The window's words for each reason, put after the file's path: "<path> cannot be used: ...";
// English while no language is loaded (empty texts).
struct UnusableFileTexts {
  const char* foreignLink;
  const char* notRegular;
};
std::string UnusableFileMessage(const UnusableFile& file, const UnusableFileTexts& texts);
