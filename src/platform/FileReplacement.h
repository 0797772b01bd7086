// The one step every writer takes to replace a file whole (AtomicFile, OutputFile, ZipWriter,
// StagedFiles, and through them copies, the trash's copies across file systems, photos and device
// files): the name is resolved, checked, given a temporary file beside it that takes its identity,
// and the finished temporary file is flushed to the disk and renamed over it.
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

#include <string>

#include "platform/AtomicFile.h"

// The file a name stands for, following only links of the writer's own or root's, on the way to it
// as at its name (relative to the link's folder; the file need not exist): None with `*target` set,
// else ForeignLink (the link in `*refusedLink` when given), NotRegular (the name or the file behind
// it is no regular file), or Failed (a loop of links, an unreadable link).
ReplaceRefusal ResolveReplaceTarget(const std::string& name, std::string* target, std::string* refusedLink = nullptr);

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
  // nothing made, when any rule above refuses or the file cannot be made.
  bool Begin(const std::string& name);
  ReplaceRefusal Refusal() const { return m_refusal; }
  // The temporary file's descriptor while this holds it (-1 after ReleaseFd or Finish).
  int Fd() const { return m_fd; }
  // Hands the descriptor to the caller, who closes it (a stdio stream over it); Finish syncs the
  // file by its path then.
  int ReleaseFd();
  // True while the target may still be replaced: it is asked again (MayReplace) just before a
  // rename, as it may have been made read-only meanwhile.
  bool MayStillReplace() const;
  // fsync of the temporary file, close, MayStillReplace, rename over the target (told to
  // platform/WriteSteps.h first), and with `syncFolder` an fsync of the folder. The temporary file
  // is removed on any failure; the target is then as it was.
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
  // fsync and close of the temporary file (reopened by its path when the descriptor was handed
  // on); false, with the file removed, when either fails.
  bool SyncTemp();

  int m_fd = -1;
  ReplaceRefusal m_refusal = ReplaceRefusal::None;
  std::string m_name, m_target, m_tempPath;
};
