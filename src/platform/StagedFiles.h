// The files of one output that belong together (a map page, its data file, its photo copies and
// their archive): each is written whole under a temporary name of its own beside its target, and
// they take their names together only once all of them are written, in the order they were
// staged. A set stages what its other files name before them (photo copies, then data files and
// twins, the page and the archive last), so a failure or a kill before the commit leaves every
// earlier file of the set as it was, and a kill between two of its renames leaves no file that
// names a missing or older one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FileReplacement.h"

// The names one kind of set gives its files in its folder, so that a re-made set can tell what an
// earlier set of the same name left from every other file there: exact names, and numbered ones
// (prefix, a number as the writers write it, suffix).
struct FileSetNames {
  struct Numbered {
    std::string prefix, suffix;
    unsigned long from = 0;  // numbers below it may be another set's as well: never retired
  };
  std::string folder;  // where the set lies, ending in "/"
  std::vector<std::string> exact;
  std::vector<Numbered> numbered;
  bool Has(std::string_view name) const;
};

// True when name is prefix + a decimal number without a leading zero (as "%d" writes it) + suffix;
// number receives it.
bool NumberedName(std::string_view name, std::string_view prefix, std::string_view suffix, unsigned long* number);

class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles();  // what was not committed is removed (Abort)
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // A new empty temporary file beside `target` (the program's own temporary name, made by the
  // replacement step of platform/FileReplacement.h) for a writer to replace whole, as every
  // writer here does with its path; "" when it cannot be made, the target is a folder or anything
  // else but a regular file, a link of another user's, or its user may not write it. It has the
  // identity of the file it will replace (owner, group, extended attributes, mode; "" when the
  // owner cannot be kept), and a writer that replaces it gives its own file that identity. A link
  // of the writer's own of the target's name is written through: the temporary file lies beside
  // the file it names, which the commit replaces, and the link stays.
  std::string Stage(const std::string& target);
  // Removes one staged file and forgets it: its target is left out of the commit.
  void Drop(const std::string& tempPath);
  // Renames every staged file over its target, in staging order. Each was flushed to the disk by
  // its writer (the replacement step), so the commit flushes only the folders, once each.
  // Every target is asked first (MayReplace): when one may not be written, nothing is renamed.
  // False then, or when a rename failed; the files staged after it are removed then.
  bool Commit();
  // Commit; then, once every staged file has its name, each other regular file of own.folder that
  // own names is an earlier set's leftover (a track or a photo copy the new set no longer has) and
  // goes the way earlier outputs go at start-up: to the desktop's trash, else removed. Before the
  // first goes, what a kill in an earlier retire left in the trash is cleared
  // (RemoveOwnTrashLeftovers). A leftover the trash cannot take and its user may not write
  // (MayReplace) stays where it is; its path goes to `kept`, so the caller can say so. A failed
  // commit retires nothing.
  bool Commit(const FileSetNames& own, std::vector<std::string>* kept = nullptr);
  // Removes every staged file; the targets stay as they were.
  void Abort();

 private:
  std::vector<FileReplacement> m_files;
};
