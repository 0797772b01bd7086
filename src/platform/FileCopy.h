// Copying a file to a place the user chose (Copy to, Copy all to, saving outputs). The copy goes
// through a temporary file beside the target and is renamed over it when whole, so a failed copy
// keeps whatever the target held; a file is never copied onto itself, which would truncate it.
#pragma once

#include <filesystem>
#include <string>

enum class FileCopyResult {
  Ok,
  SameFile,       // source and target are one file (also through links): nothing was written
  SourceMissing,  // the source is not a regular file
  ReadFailed,
  WriteFailed,  // the temporary file could not be made, written or renamed; the target is unchanged
};

FileCopyResult CopyFileWhole(const std::string& from, const std::string& to);
// CopyFileWhole, true only when the copy was made (onto itself is no copy).
bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

class AtomicFile;
// What is left of the open file `in` (from its position) appended to `out`: Ok, ReadFailed or
// WriteFailed. The one copy loop, for writers that change a file's head and keep the rest.
FileCopyResult CopyRestOf(int in, AtomicFile& out);
