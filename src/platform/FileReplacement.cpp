#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/PathWalk.h"
#include "platform/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Gives the finished temporary file the target's name unless a file has that name already; the
// temporary file is removed unless it became the target.
NewFileResult RenameNoReplace(const std::string& tempPath, const std::string& target) {
  if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return NewFileResult::Created;
  const int error = errno;
  NewFileResult result = NewFileResult::Failed;
  if (error == EEXIST) {
    result = NewFileResult::Exists;
  } else if ((error == EINVAL || error == ENOSYS) && !Exists(target)) {
    // A file system without the no-replace rename: the check just made has to do.
    if (::rename(tempPath.c_str(), target.c_str()) == 0) return NewFileResult::Created;
  } else if (error == EINVAL || error == ENOSYS) {
    result = NewFileResult::Exists;
  }
  ::unlink(tempPath.c_str());
  return result;
}

}  // namespace

// The kernel's own guard (fs.protected_symlinks) stops a link in a sticky folder only when it is
// opened; a writer that reads the link and renames over its target must make the check itself, for
// every link on the way (PathWalk).
ReplaceRefusal ResolveReplaceTarget(const std::string& name, std::string* target, std::string* refusedLink) {
  const WalkedPath walked = WalkPath(name, LastName::Follow);
  if (walked.refusal != WalkRefusal::None) {
    *target = walked.refusal == WalkRefusal::ForeignLink ? walked.link : name;
    if (refusedLink) *refusedLink = walked.link;
    return walked.refusal == WalkRefusal::ForeignLink ? ReplaceRefusal::ForeignLink : ReplaceRefusal::Failed;
  }
  *target = walked.path;
  struct stat st;
  // Missing (or not to be looked at): the file is made there, or the making fails.
  if (::lstat(target->c_str(), &st) != 0 || S_ISREG(st.st_mode)) return ReplaceRefusal::None;
  return ReplaceRefusal::NotRegular;
}

FileReplacement::~FileReplacement() {
  Abandon();
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_refusal(other.m_refusal),
      m_name(std::move(other.m_name)),
      m_target(std::move(other.m_target)),
      m_tempPath(std::exchange(other.m_tempPath, std::string())) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Abandon();
    m_fd = std::exchange(other.m_fd, -1);
    m_refusal = other.m_refusal;
    m_name = std::move(other.m_name);
    m_target = std::move(other.m_target);
    m_tempPath = std::exchange(other.m_tempPath, std::string());
  }
  return *this;
}

namespace {
thread_local RefusedName t_lastRefused;
}  // namespace

const RefusedName& LastRefusedName() {
  return t_lastRefused;
}

void ClearLastRefusedName() {
  t_lastRefused = RefusedName();
}

bool FileReplacement::Begin(const std::string& name) {
  Abandon();
  m_name = name;
  std::string refusedLink;
  m_refusal = ResolveReplaceTarget(name, &m_target, &refusedLink);
  if (m_refusal == ReplaceRefusal::ForeignLink || m_refusal == ReplaceRefusal::NotRegular)
    t_lastRefused = RefusedName{refusedLink.empty() ? name : refusedLink, m_refusal};
  if (m_refusal != ReplaceRefusal::None) return false;
  if (!MayReplace(m_target)) {
    m_refusal = ReplaceRefusal::NotWritable;
    return false;
  }
  m_fd = CreateReplacementBeside(m_target, &m_tempPath, &m_refusal);
  if (m_fd < 0) {
    m_tempPath.clear();
    return false;
  }
  NoteWriteStep(WriteStep::Staged, m_tempPath, m_target);
  return true;
}

int FileReplacement::ReleaseFd() {
  return std::exchange(m_fd, -1);
}

bool FileReplacement::MayStillReplace() const {
  return MayReplace(m_target);
}

bool FileReplacement::SyncTemp() {
  int fd = std::exchange(m_fd, -1);
  if (fd < 0) fd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
  return ok;
}

bool FileReplacement::Finish(bool syncFolder) {
  if (m_tempPath.empty() || !SyncTemp()) return false;
  const std::string temp = std::exchange(m_tempPath, std::string());
  if (!MayStillReplace()) {
    ::unlink(temp.c_str());
    return false;
  }
  NoteWriteStep(WriteStep::Renaming, temp, m_target);
  if (::rename(temp.c_str(), m_target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (syncFolder) SyncFolderOf(m_target);
  return true;
}

NewFileResult FileReplacement::FinishNew(bool syncFolder) {
  if (m_tempPath.empty() || !SyncTemp()) return NewFileResult::Failed;
  const std::string temp = std::exchange(m_tempPath, std::string());
  // The name itself is made, in its folder as resolved: no folder link of another user's on the way.
  const WalkedPath named = WalkPath(m_name, LastName::Keep);
  if (named.refusal != WalkRefusal::None) {
    ::unlink(temp.c_str());
    return NewFileResult::Failed;
  }
  NoteWriteStep(WriteStep::Renaming, temp, m_name);
  const NewFileResult result = RenameNoReplace(temp, named.path);
  if (result == NewFileResult::Created && syncFolder) SyncFolderOf(named.path);
  return result;
}

void FileReplacement::Abandon() {
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}
