// Whole-file replacement for device files and photos: the new content goes into a temporary file
// in the target's folder, is flushed to the disk, and only then renamed over the target, so a
// pulled cable or a full disk leaves either the old file or the new one, never a mix. A rename
// needs only the folder's permission, so a target its user may not write (read-only, immutable,
// on a read-only mount) is refused before anything is made: the rename would override its owner.
// The new file takes the old one's owner, group, mode and extended attributes (the desktop's tags
// and ratings, ACLs), or the old file stays; a link of the writer's own (or root's) is written
// through to the file it names and stays a link, another user's link is never followed, and only
// a regular file is replaced.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileReplacement.h"

enum class AtomicWriteResult {
  Ok,
  OpenFailed,   // the target may not be written, or the temporary file could not be created
  WriteFailed,  // a write, fsync, close or the rename failed (the target is unchanged)
};

// Writes `size` bytes as the whole new content of `path` (a refused owner is OpenFailed).
AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size);

// The same in steps, for content produced piece by piece, through the one replacement step of
// platform/FileReplacement.h. Destroying an uncommitted file removes the temporary file and leaves
// the target untouched. Each step is told to platform/WriteSteps.h (the temporary file made, the
// bytes handed to it, the rename), so a kill test can stop any writer of this class there.
class AtomicFile {
 public:
  AtomicFile();
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside `target`, or beside the file a link of that name names
  // (a link of the writer's own or root's; another user's is refused, ForeignLink). An existing
  // target's owner and group are given to it (fchown: root always, another user only for their
  // own file and a group of theirs), then every extended attribute (security.* where the writer
  // may), then the mode (where the file system allows). False, with Refusal() saying why, when
  // anything but a regular file is at the name (NotRegular), the target may not be replaced
  // (MayReplace), its owner or group cannot be kept, or the temporary file cannot be made or
  // given the rest.
  bool Open(const std::string& target);
  // The same with the permission bits `mode`, for a file that takes another file's (a backup).
  bool Open(const std::string& target, mode_t mode);
  bool IsOpen() const;
  // Sticky: after one failed write every later call fails and Commit reports the failure.
  bool Write(const void* data, size_t size);
  // fsync, close, rename over the target, fsync of the folder. True only when all succeeded; the
  // target is asked again (MayReplace) just before the rename.
  // With syncFolder false the caller makes the folder durable (SyncFolderOf), once for many files.
  bool Commit(bool syncFolder = true);
  // The same for a file that never replaces one already there, a link of its name included
  // (no-replace rename; on a file system without it, a check just before the rename).
  NewFileResult CommitNew(bool syncFolder = true);
  // Removes the temporary file; the target stays as it was.
  void Abort();
  const std::string& TempPath() const;
  // The file written: the target, or the file its link names.
  const std::string& Target() const;
  ReplaceRefusal Refusal() const;

 private:
  std::unique_ptr<FileReplacement> m_replacement;
  bool m_failed = false;
  uint64_t m_written = 0;
};
