// A folder of the program's own for work files under fixed names (a shapefile's parts), so that
// they never stand beside the user's files: made fresh in the temporary folder ($TMPDIR, else
// /tmp) with a name no one else holds, open to its user alone, and removed with everything in it.
#pragma once

#include <string>

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder with a trailing "/"; "" when it could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};
