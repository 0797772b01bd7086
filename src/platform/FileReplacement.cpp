#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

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
// opened; a writer that reads the link and renames over its target must make the check itself.
ReplaceRefusal ResolveReplaceTarget(const std::string& name, std::string* target) {
  const uid_t me = ::geteuid();
  std::string path = name;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    *target = path;
    struct stat st;
    // Missing (or not to be looked at): the file is made there, or the making fails.
    if (::lstat(path.c_str(), &st) != 0) return ReplaceRefusal::None;
    if (S_ISREG(st.st_mode)) return ReplaceRefusal::None;
    if (!S_ISLNK(st.st_mode)) return ReplaceRefusal::NotRegular;
    if (st.st_uid != me && st.st_uid != 0) return ReplaceRefusal::ForeignLink;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return ReplaceRefusal::Failed;
    const fs::path next(std::string(buf, static_cast<size_t>(n)));
    path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
  }
  return ReplaceRefusal::Failed;  // a loop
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
  m_refusal = ResolveReplaceTarget(name, &m_target);
  if (m_refusal == ReplaceRefusal::ForeignLink || m_refusal == ReplaceRefusal::NotRegular)
    t_lastRefused = RefusedName{name, m_refusal};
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
  NoteWriteStep(WriteStep::Renaming, temp, m_name);
  const NewFileResult result = RenameNoReplace(temp, m_name);
  if (result == NewFileResult::Created && syncFolder) SyncFolderOf(m_name);
  return result;
}

void FileReplacement::Abandon() {
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}
