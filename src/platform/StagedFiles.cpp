#include "platform/StagedFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/FileReplacement.h"
#include "platform/Trash.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNumberDigits = 10;

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

bool NumberedName(std::string_view name, std::string_view prefix, std::string_view suffix, unsigned long* number) {
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      !EndsWith(name, suffix))
    return false;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > kMaxNumberDigits || (digits.size() > 1 && digits[0] == '0')) return false;
  unsigned long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  *number = n;
  return true;
}

bool FileSetNames::Has(std::string_view name) const {
  if (std::find(exact.begin(), exact.end(), name) != exact.end()) return true;
  unsigned long n = 0;
  for (const Numbered& form : numbered)
    if (NumberedName(name, form.prefix, form.suffix, &n) && n >= form.from) return true;
  return false;
}

StagedFiles::~StagedFiles() {
  Abort();
}

std::string StagedFiles::Stage(const std::string& name) {
  FileReplacement file;
  // Its writer replaces the file through the step and flushes it then: the commit's rename
  // needs no second flush.
  if (!file.Begin(name, Durability::NotFlushed)) return {};
  ::close(file.ReleaseFd());
  m_files.push_back(std::move(file));
  return m_files.back().TempPath();
}

void StagedFiles::Drop(const std::string& tempPath) {
  for (auto it = m_files.begin(); it != m_files.end(); ++it) {
    if (it->TempPath() != tempPath) continue;
    m_files.erase(it);  // removes the file
    return;
  }
}

bool StagedFiles::Commit() {
  // Every target is asked first (one may have been made read-only meanwhile): a set is renamed
  // whole or not at all.
  for (const auto& file : m_files)
    if (!file.MayStillReplace()) {
      Abort();
      return false;
    }
  bool ok = true;
  std::vector<std::string> folders, renamed;
  for (FileReplacement& file : m_files) {
    if (ok) ok = file.Finish(false);
    file.Abandon();
    const std::string folder = fs::path(file.Target()).parent_path().string();
    if (ok && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
      renamed.push_back(file.Target());
    }
  }
  // Once a folder for the set: its renames are durable together.
  for (const std::string& target : renamed) SyncFolderOf(target);
  m_files.clear();
  return ok;
}

bool StagedFiles::Commit(const FileSetNames& own, std::vector<std::string>* kept) {
  std::vector<std::string> named;
  named.reserve(2 * m_files.size());
  // A link's file beside it is the set's too.
  for (const auto& file : m_files) {
    named.push_back(file.Name());
    if (file.Target() != file.Name()) named.push_back(file.Target());
  }
  if (!Commit()) return false;
  // The staged targets are the folder's path + their names, as the set's writers make them.
  const std::string& folder = own.folder;
  if (folder.empty() || folder.back() != '/') return true;
  std::sort(named.begin(), named.end());
  // Gathered first: the folder is not changed while it is read.
  std::vector<std::string> leftovers;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const std::string name = it->path().filename().string();
    // A link is no file of ours, whatever it points at.
    if (it->symlink_status(typeEc).type() != fs::file_type::regular || !own.Has(name)) continue;
    const std::string path = folder + name;
    if (!std::binary_search(named.begin(), named.end(), path)) leftovers.push_back(path);
  }
  if (leftovers.empty()) return true;
  // What a kill in an earlier retire left in the trash goes first.
  const std::string trash = HomeTrashFolder();
  RemoveOwnTrashLeftovers(trash);
  for (const std::string& path : leftovers) {
    if (MoveToTrash(path, trash) != TrashResult::Failed) continue;
    // Without a trash a file goes for good: never one its user made read-only.
    if (!MayReplace(path)) {
      if (kept) kept->push_back(path);
    } else {
      ::unlink(path.c_str());
    }
  }
  return true;
}

void StagedFiles::Abort() {
  m_files.clear();  // each removes its file
}
