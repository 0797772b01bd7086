// The files of an output folder that a list shows: one walk of the folder for every window's list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FolderFiles {
  std::vector<std::string> names;  // bare names, sorted by their bytes
  bool complete = false;           // the folder was read to its end
};

// The regular files of folder (a link counts as the file it points at) whose names `wanted` takes.
// A folder that cannot be read, or stops part way, gives what was read with complete false.
FolderFiles ListFolderFiles(const std::string& folder, const std::function<bool(std::string_view name)>& wanted);

// Removes a listed file of a folder (an empty folder of that name too), never through another
// user's link on the way; false when nothing went.
bool RemoveFile(const std::string& path);
