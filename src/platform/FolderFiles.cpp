/*
 * Lists and removes an output folder's files. ListFolderFiles walks the folder once and keeps the
 * regular files whose names the filter takes, sorted. RemoveFile deletes a path only when
 * ReachedByOwnLinks accepts the way to it.
 */
#include "platform/FolderFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/PathWalk.h"

namespace fs = std::filesystem;

FolderFiles ListFolderFiles(const std::string& folder, const std::function<bool(std::string_view name)>& wanted) {
  FolderFiles out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    // The filter runs first, so the type, which follows a link, is asked only for wanted names. An
    // entry whose type cannot be read is dropped.
    if (wanted(name) && it->is_regular_file(typeError)) out.names.push_back(std::move(name));
  }
  out.complete = !ec;
  std::sort(out.names.begin(), out.names.end());
  return out;
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  return ReachedByOwnLinks(path) && fs::remove(path, ec);
}
