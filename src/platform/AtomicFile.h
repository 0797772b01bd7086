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
#include <string_view>
#include <vector>

enum class AtomicWriteResult {
  Ok,
  OpenFailed,   // the target may not be written, or the temporary file could not be created
  WriteFailed,  // a write, fsync, close or the rename failed (the target is unchanged)
};

// Why a file is not replaced before anything is made (None: it may be).
enum class ReplaceRefusal {
  None,
  NotWritable,   // its user may not write it (MayReplace)
  OwnerNotKept,  // another user's (or group's) file: a new file made by this user could not be theirs
  ForeignLink,   // the name is a link of another user (not root's): never followed
  NotRegular,    // a FIFO, device, socket or folder stands at the name
  Failed,        // the temporary file could not be made, or the file's attributes not given to it
};

// False when a file (or a link's file) of that name is there and its user may not write it
// (access(W_OK): root is refused an immutable file or one on a read-only mount) or it is
// append-only (which access lets through while the rename fails). A missing file may be made.
bool MayReplace(const std::string& target);
// False when a file of that name is there and its user may not remove it: one they may not write
// (read-only, immutable), an append-only one, one in a folder they may not change, or another
// user's in a sticky folder. A missing file needs no removal.
bool MayRemove(const std::string& path);

// What a step that changes several files will do to each, asked before it changes the first, so
// that a step one of its files refuses changes nothing and can say which file.
enum class FileChange {
  Replace,  // written whole (AtomicFile), or made when missing: the file and its folder
  Remove,
};
struct PlannedChange {
  FileChange change;
  std::string path;
};
// The path of the first change of `plan` that may not be made; "" when every one may.
std::string FirstRefusedChange(const std::vector<PlannedChange>& plan);

// Writes `size` bytes as the whole new content of `path` (a refused owner is OpenFailed).
AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size);

enum class NewFileResult {
  Created,
  Exists,  // a file of the target's name was there: it is untouched and the new one is gone
  Failed,
};

class FileReplacement;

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

// Gives the open new file `fd` the identity of the file `target` it is to replace: its owner and
// group (fchown: root always, another user only for their own file and a group of theirs), every
// extended attribute (security.* where the writer may), then its mode. A missing target, or one
// that is no regular file (a link is not followed: the caller resolved it), has none to give.
// OwnerNotKept or Failed when a step is refused.
ReplaceRefusal GiveIdentityOf(const std::string& target, int fd);
// A new temporary file beside `target` (which the caller has resolved, ResolveReplaceTarget) with
// the identity of the file it will replace (GiveIdentityOf): its descriptor, or -1 with nothing
// left and `refusal` saying why. The replacement step (platform/FileReplacement.h) makes its
// temporary files so.
int CreateReplacementBeside(const std::string& target, std::string* tempPath, ReplaceRefusal* refusal = nullptr);

// Makes the renames in the folder of `path` durable (fsync of the folder). Some file systems
// refuse it on a folder; the renames stand anyway, so that is no failure.
void SyncFolderOf(const std::string& path);

// The program's own temporary names, the one pattern every writer uses:
// "." + stem + "." + pid + "." + counter + "." + 8 hex digits + ".tmp", where the stem is the
// target's name cut to at most kOwnTempStemBytes (whole characters): short, so that a target of
// any name a file system holds has a temporary name it holds too. The start-up sweep removes a
// crash's leftovers by this pattern, so a user's file of a similar name stays.
inline constexpr size_t kOwnTempStemBytes = 48;
std::string OwnTempName(std::string_view targetName, long pid, unsigned counter, unsigned random);
bool IsOwnTempName(std::string_view fileName);
// The part of a target's name that its temporary names carry.
std::string_view OwnTempStem(std::string_view targetName);
// Removes the regular files of `folder` (not its sub-folders, never through a link) whose names
// are the program's own temporary names: what a crash or a kill left behind. Returns how many.
// At start-up, when no writer of this program can be running; while the program runs, with
// `keepThisProcess`, which leaves the temporary files of this process (a writer at work) alone.
int RemoveStaleTempFiles(const std::string& folder, bool keepThisProcess = false);

// Creates a new temporary file beside `target` (O_EXCL, mode of an existing regular target kept)
// and returns its descriptor, or -1; `tempPath` receives its path.
int CreateTempFileBeside(const std::string& target, std::string* tempPath);
