// The one step every writer takes to replace a file whole (AtomicFile, OutputFile, ZipWriter,
// StagedFiles, and through them copies, the trash's copies across file systems, photos and device
// files): the name is resolved, checked, given a temporary file beside it that takes its identity,
// and the finished temporary file is flushed to the disk (unless it is a work file) and renamed
// over it. The rules on names and the program's own temporary names live here too, so that the
// writers stand on this step and it on none of them.
//
// What it refuses, before anything is made:
// - a link another user made (neither the writer's own nor root's), anywhere in a chain of links
//   and on the way to the file (a folder link):
//   in a shared folder such as /tmp it would point the writer at that user's choice of file;
// - anything but a regular file at the name (a FIFO would hold the writer for good, a device
//   would swallow the output, a folder cannot be replaced);
// - a file its user may not write (MayReplace), or whose owner and group the new file cannot keep.
// A link of the writer's own (or root's) is written through: the temporary file lies beside the
// file it names, which is replaced, and the link stays.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Why a file is not replaced before anything is made (None: it may be).
enum class ReplaceRefusal {
  None,
  NotWritable,   // its user may not write it (MayReplace)
  OwnerNotKept,  // another user's (or group's) file: a new file made by this user could not be theirs
  ForeignLink,   // the name is a link of another user (not root's): never followed
  NotRegular,    // a FIFO, device, socket or folder stands at the name
  Failed,        // the temporary file could not be made, or the file's attributes not given to it
};

enum class NewFileResult {
  Created,
  Exists,  // a file of the target's name was there: it is untouched and the new one is gone
  Failed,
};

// Whether a replacement is flushed to the disk before it takes the name.
enum class Durability {
  Flushed,     // what the user keeps (outputs, copies, photos, device files): once, before the rename
  NotFlushed,  // a work file the program makes again at every run, or a staged file its writer flushed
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

// The file a name stands for, following only links of the writer's own or root's, on the way to it
// as at its name (relative to the link's folder; the file need not exist): None with `*target` set,
// else ForeignLink (the link in `*refusedLink` when given), NotRegular (the name or the file behind
// it is no regular file), or Failed (a loop of links, an unreadable link).
ReplaceRefusal ResolveReplaceTarget(const std::string& name, std::string* target, std::string* refusedLink = nullptr);

// Gives the open new file `fd` the identity of the file `target` it is to replace: its owner and
// group (fchown: root always, another user only for their own file and a group of theirs), every
// extended attribute (security.* where the writer may), then its mode. A missing target, or one
// that is no regular file (a link is not followed: the caller resolved it), has none to give.
// OwnerNotKept or Failed when a step is refused.
ReplaceRefusal GiveIdentityOf(const std::string& target, int fd);
// A new temporary file beside `target` (which the caller has resolved, ResolveReplaceTarget) with
// the identity of the file it will replace (GiveIdentityOf): its descriptor, or -1 with nothing
// left and `refusal` saying why.
int CreateReplacementBeside(const std::string& target, std::string* tempPath, ReplaceRefusal* refusal = nullptr);
// Creates a new temporary file beside `target` (O_EXCL, mode of an existing regular target kept)
// and returns its descriptor, or -1; `tempPath` receives its path.
int CreateTempFileBeside(const std::string& target, std::string* tempPath);

// Makes the renames in the folder of `path` durable (fsync of the folder). Some file systems
// refuse it on a folder; the renames stand anyway, so that is no failure.
void SyncFolderOf(const std::string& path);

// The program's own temporary names, the one pattern every writer uses:
// "." + stem + ".krv" + place + boot + "." + pid + "." + start + "." + counter + "." + 8 hex + ".tmp",
// where the stem is the target's name cut to at most kOwnTempStemBytes (whole characters): short,
// so that a target of any name a file system holds has a temporary name it holds too. The writer
// is named by its process number and start time (ProcessMark, platform/OwnProcess.h), with 8 hex
// digits each for its host and process namespace (place) and its boot, so a sweep removes only
// what a writer of this program that is gone left, never a user's file of a similar name, another
// program's temporary file or one a live writer holds.
inline constexpr size_t kOwnTempStemBytes = 48;
// The name process `pid` of this host and boot makes (its start looked up; "0" when it has none).
std::string OwnTempName(std::string_view targetName, long pid, unsigned counter, unsigned random);
bool IsOwnTempName(std::string_view fileName);
// The part of a target's name that its temporary names carry.
std::string_view OwnTempStem(std::string_view targetName);
// What an own temporary name says of its writer.
struct OwnTempParts {
  std::string_view stem;
  long pid = 0;
  bool here = false;  // made on this host, in this process namespace
  bool thisBoot = false;
  std::string_view started;
};
bool SplitOwnTempName(std::string_view fileName, OwnTempParts* parts);
// Whether the writer that made an own temporary file of this name is gone: one of an earlier boot
// here, or one of this boot whose process is gone (ProcessGone). Another host's or sandbox's never.
bool OwnTempWriterGone(std::string_view fileName);
// Removes the regular files of `folder` (not its sub-folders, never through a link) whose names
// are the program's own temporary names and whose writer is gone (OwnTempWriterGone): what a crash
// or a kill left behind. A writer at work, in this process or another, keeps its files. Returns
// how many.
int RemoveStaleTempFiles(const std::string& folder);

// The last name a writer of this thread was refused for a link of another user or something that
// is no regular file, so that the command that asked can name it to the user (a conversion's
// writers report only that an output could not be opened). Cleared by the command first.
struct RefusedName {
  std::string name;  // as the writer was given it, or the folder link refused on the way
  ReplaceRefusal refusal = ReplaceRefusal::None;
};
const RefusedName& LastRefusedName();
void ClearLastRefusedName();

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // an unfinished replacement leaves nothing (Abandon)
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Resolves and checks `name` and makes the temporary file beside the file behind it, open for
  // writing with the identity of the file it replaces. False, with Refusal() saying why and
  // nothing made, when any rule above refuses or the file cannot be made. `durability` says
  // whether Finish flushes the file before its rename.
  bool Begin(const std::string& name, Durability durability = Durability::Flushed);
  ReplaceRefusal Refusal() const { return m_refusal; }
  // The temporary file's descriptor while this holds it (-1 after ReleaseFd or Finish).
  int Fd() const { return m_fd; }
  // Hands the descriptor to the caller, who closes it (a stdio stream over it); Finish syncs the
  // file by its path then.
  int ReleaseFd();
  // True while the target may still be replaced: it is asked again (MayReplace) just before a
  // rename, as it may have been made read-only meanwhile.
  bool MayStillReplace() const;
  // fsync of the temporary file (Durability::Flushed; told to platform/WriteSteps.h), close,
  // MayStillReplace, rename over the target (told first), and with `syncFolder` an fsync of the
  // folder where the name is kept (EntryIsKept). The temporary file is removed on any failure; the target is then as it
  // was.
  bool Finish(bool syncFolder = true);
  // The same for a file that never replaces one already there: the no-replace rename to the name
  // as given, a link of that name counting as a file there.
  NewFileResult FinishNew(bool syncFolder = true);
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  const std::string& Name() const { return m_name; }          // as given
  const std::string& Target() const { return m_target; }      // the file behind it
  const std::string& TempPath() const { return m_tempPath; }  // "" once finished or abandoned

 private:
  // Whether the folder is made durable after the rename (syncFolder): not for a work file, nor
  // for a file written to a staged file's temporary name.
  bool EntryIsKept() const;
  // fsync (where flushed) and close of the temporary file (reopened by its path when the
  // descriptor was handed on); false, with the file removed, when either fails.
  bool SyncTemp();

  int m_fd = -1;
  Durability m_durability = Durability::Flushed;
  ReplaceRefusal m_refusal = ReplaceRefusal::None;
  std::string m_name, m_target, m_tempPath;
};
