// The files of one output that belong together (a map page, its data file, its photo copies and
// their archive): each is written whole under a temporary name of its own beside its target, and
// they take their names together only once all of them are written. A failure or a kill on the
// way leaves every earlier file of the set as it was, and no file that names a missing one.
#pragma once

#include <string>
#include <utility>
#include <vector>

class StagedFiles {
 public:
  StagedFiles() = default;
  ~StagedFiles();  // what was not committed is removed (Abort)
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // A new empty temporary file beside `target` (the program's own temporary name) for a writer
  // to replace whole, as every writer here does with its path; "" when it cannot be made or the
  // target is a folder or anything else but a regular file.
  std::string Stage(const std::string& target);
  // Removes one staged file and forgets it: its target is left out of the commit.
  void Drop(const std::string& tempPath);
  // Renames every staged file over its target, in staging order. False when a rename failed;
  // the files staged after it are removed then.
  bool Commit();
  // Removes every staged file; the targets stay as they were.
  void Abort();

 private:
  std::vector<std::pair<std::string, std::string>> m_files;  // temporary path, target
};
