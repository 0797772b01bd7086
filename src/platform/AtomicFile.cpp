#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

#include "platform/FileReplacement.h"
#include "platform/PathWalk.h"
#include "platform/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Gives the temporary file the target's owner and group where they differ (a file made by root,
// by a member of the photo's group, in a folder whose group differs). The kernel decides who may:
// root always, another user only the group of a file of their own that they belong to.
bool KeepOwner(int fd, const struct stat& target) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  const uid_t uid = now.st_uid == target.st_uid ? static_cast<uid_t>(-1) : target.st_uid;
  const gid_t gid = now.st_gid == target.st_gid ? static_cast<gid_t>(-1) : target.st_gid;
  if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return true;
  return ::fchown(fd, uid, gid) == 0;
}

// A list call of the xattr family with the buffer grown until the answer fits (it may grow
// between the two calls). -1 with errno set on failure.
template <typename Call>
ssize_t ReadSized(std::string& into, Call call) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size <= 0) {
      into.clear();
      return size;
    }
    into.resize(static_cast<size_t>(size));
    const ssize_t got = call(into.data(), into.size());
    if (got >= 0) {
      into.resize(static_cast<size_t>(got));
      return got;
    }
    if (errno != ERANGE) return -1;
  }
  errno = ERANGE;
  return -1;
}

bool IsSecurityName(const std::string& name) {
  return name.compare(0, 9, "security.") == 0;
}

// What a writer without the privilege is refused on a security.* item (the label a policy gives,
// file capabilities): best effort there, as the new file gets the policy's own label.
bool MaySkip(const std::string& name, int error) {
  return IsSecurityName(name) && (error == EPERM || error == EACCES || error == ENOTSUP);
}

// Every extended attribute of the file at `from` set on the new file: the desktop's tags and
// ratings (user.*), ACLs (system.posix_acl_*), trusted.* for root, security.* where permitted.
// An access ACL that the folder's default ACL gave the new file alone is taken off again.
bool CopyXattrs(const std::string& from, int fd) {
  std::string names;
  if (ReadSized(names, [&](char* buf, size_t size) { return ::llistxattr(from.c_str(), buf, size); }) < 0)
    return errno == ENOTSUP || errno == ENOSYS;  // a file system without them (FAT)
  bool hadAccessAcl = false;
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const size_t end = names.find('\0', at);
    const std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? names.size() : end + 1;
    if (name.empty()) continue;
    if (name == "system.posix_acl_access") hadAccessAcl = true;
    const ssize_t got =
        ReadSized(value, [&](char* buf, size_t size) { return ::lgetxattr(from.c_str(), name.c_str(), buf, size); });
    if (got < 0) {
      if (errno == ENODATA || MaySkip(name, errno)) continue;  // gone meanwhile
      return false;
    }
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0 && !MaySkip(name, errno)) return false;
  }
  if (!hadAccessAcl && ::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP)
    return false;
  return true;
}

}  // namespace

// In this order: a change of owner clears the setuid bits, and the mode sets the ACL's mask as
// the target has it.
ReplaceRefusal GiveIdentityOf(const std::string& target, int fd) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ReplaceRefusal::None;
  if (!KeepOwner(fd, st)) return ReplaceRefusal::OwnerNotKept;
  if (!CopyXattrs(target, fd)) return ReplaceRefusal::Failed;
  (void)::fchmod(fd, st.st_mode & 07777);  // FAT refuses; harmless there
  return ReplaceRefusal::None;
}

std::string_view OwnTempStem(std::string_view targetName) {
  if (targetName.size() <= kOwnTempStemBytes) return targetName;
  size_t cut = kOwnTempStemBytes;
  // Never inside a UTF-8 sequence: the stem stays a name a desktop can show.
  while (cut > 1 && (static_cast<unsigned char>(targetName[cut]) & 0xC0) == 0x80) --cut;
  return targetName.substr(0, cut);
}

std::string OwnTempName(std::string_view targetName, long pid, unsigned counter, unsigned random) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld.%u.%08x.tmp", pid, counter, random);
  std::string name = ".";
  name += OwnTempStem(targetName);
  name += suffix;
  return name;
}

bool IsOwnTempName(std::string_view name) {
  auto digitsBefore = [&](char sep, size_t minCount, size_t maxCount, bool hex) {
    size_t n = 0;
    while (!name.empty() && n <= maxCount) {
      const char c = name.back();
      const bool ok = (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
      if (!ok) break;
      name.remove_suffix(1);
      ++n;
    }
    if (n < minCount || n > maxCount || name.empty() || name.back() != sep) return false;
    name.remove_suffix(1);
    return true;
  };
  constexpr std::string_view kTail = ".tmp";
  if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return false;
  name.remove_suffix(kTail.size());
  if (!digitsBefore('.', 8, 8, true) || !digitsBefore('.', 1, 10, false) || !digitsBefore('.', 1, 19, false))
    return false;
  // What is left is "." + the stem of the target's name.
  return name.size() >= 2 && name.front() == '.';
}

namespace {

// The process number in an own temporary name ("." name "." pid "." counter "." hex ".tmp").
std::string_view TempNamePid(std::string_view name) {
  for (int field = 0; field < 3 && !name.empty(); ++field) name = name.substr(0, name.rfind('.'));
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

int RemoveStaleTempFiles(const std::string& folder, bool keepThisProcess) {
  const std::string ownPid = std::to_string(static_cast<long>(getpid()));
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const std::string name = it->path().filename().string();
    if (it->symlink_status(typeEc).type() != fs::file_type::regular || !IsOwnTempName(name)) continue;
    if (keepThisProcess && TempNamePid(name) == ownPid) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

// O_EXCL with a fresh name each try: no other writer (or a leftover of a crash) is ever reused.
int CreateTempFileBeside(const std::string& target, std::string* tempPath) {
  static std::atomic<unsigned> counter{0};
  const fs::path t(target);
  const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        (dir / OwnTempName(t.filename().string(), static_cast<long>(getpid()), counter++, rd())).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      struct stat st;
      // Keep the target's permissions; FAT refuses fchmod, which is harmless there.
      if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, st.st_mode & 07777);
      *tempPath = path;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

namespace {

std::string FolderOf(const std::string& path) {
  const fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Immutable or append-only (chattr +i / +a): no rename over it, no unlink of it, and for a folder
// no entry of it removed. A file system without these flags (FAT) has neither.
bool HasNoChangeFlag(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// New entries may be made in the folder and old ones replaced or removed.
bool MayChangeFolder(const std::string& folder) {
  return ::access(folder.c_str(), W_OK | X_OK) == 0 && !HasNoChangeFlag(folder);
}

}  // namespace

bool MayReplace(const std::string& target) {
  // A missing file may be made; any other failure (no permission, immutable, read-only mount, a
  // program running from it) refuses.
  if (::access(target.c_str(), W_OK) != 0) return errno == ENOENT;
  return !HasNoChangeFlag(target);
}

namespace {

// The folder lets this entry be replaced or removed: its user may change the folder, and in a
// sticky folder (/tmp) the entry or the folder is theirs.
bool MayChangeEntry(const std::string& path, const struct stat& entry) {
  const std::string folder = FolderOf(path);
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0 || !MayChangeFolder(folder)) return false;
  const uid_t me = ::geteuid();
  return !(dir.st_mode & S_ISVTX) || me == 0 || entry.st_uid == me || dir.st_uid == me;
}

}  // namespace

bool MayRemove(const std::string& path) {
  if (WalkPath(path, LastName::Keep).refusal != WalkRefusal::None) return false;  // another user's folder link
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // A link goes by its own entry; a file its user made read-only stays, as a desktop keeps it.
  if (!S_ISLNK(st.st_mode) && (::access(path.c_str(), W_OK) != 0 || HasNoChangeFlag(path))) return false;
  return MayChangeEntry(path, st);
}

namespace {

// Whether a replacement written by this user can take the file's owner and group (KeepOwner):
// root always; another user only for a file of their own whose group they belong to.
bool MayKeepOwner(const struct stat& target) {
  const uid_t me = ::geteuid();
  if (me == 0) return true;
  if (target.st_uid != me) return false;
  if (target.st_gid == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, target.st_gid) != groups.begin() + got;
}

bool MayReplaceInFolder(const std::string& path) {
  if (WalkPath(path, LastName::Follow).refusal != WalkRefusal::None || !MayReplace(path)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return MayChangeFolder(FolderOf(path));
  struct stat file;
  if (::stat(path.c_str(), &file) == 0 && !MayKeepOwner(file)) return false;
  return MayChangeEntry(path, st);
}

}  // namespace

std::string FirstRefusedChange(const std::vector<PlannedChange>& plan) {
  for (const PlannedChange& c : plan) {
    const bool may = c.change == FileChange::Remove ? MayRemove(c.path) : MayReplaceInFolder(c.path);
    if (!may) return c.path;
  }
  return {};
}

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  AtomicFile f;
  if (!f.Open(path)) return AtomicWriteResult::OpenFailed;
  if (!f.Write(data, size)) return AtomicWriteResult::WriteFailed;
  return f.Commit() ? AtomicWriteResult::Ok : AtomicWriteResult::WriteFailed;
}

AtomicFile::AtomicFile() = default;

AtomicFile::~AtomicFile() {
  Abort();
}

bool AtomicFile::Open(const std::string& target) {
  Abort();
  m_failed = false;
  m_written = 0;
  if (!m_replacement) m_replacement = std::make_unique<FileReplacement>();
  return m_replacement->Begin(target);
}

bool AtomicFile::IsOpen() const {
  return m_replacement && m_replacement->Fd() >= 0;
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (!IsOpen() || m_failed) {
    m_failed = true;
    return false;
  }
  if (!WriteAll(m_replacement->Fd(), data, size)) {
    m_failed = true;
    return false;
  }
  m_written += size;
  NoteWriteStep(WriteStep::Written, m_replacement->TempPath(), m_replacement->Target(), m_written);
  return true;
}

bool AtomicFile::Open(const std::string& target, mode_t mode) {
  if (!Open(target)) return false;
  (void)::fchmod(m_replacement->Fd(), mode & 07777);  // FAT refuses; harmless
  return true;
}

bool AtomicFile::Commit(bool syncFolder) {
  if (!IsOpen() || m_failed) {
    Abort();
    return false;
  }
  return m_replacement->Finish(syncFolder);
}

NewFileResult AtomicFile::CommitNew(bool syncFolder) {
  if (!IsOpen() || m_failed) {
    Abort();
    return NewFileResult::Failed;
  }
  return m_replacement->FinishNew(syncFolder);
}

void AtomicFile::Abort() {
  if (m_replacement) m_replacement->Abandon();
}

const std::string& AtomicFile::TempPath() const {
  static const std::string kNone;
  return m_replacement ? m_replacement->TempPath() : kNone;
}

const std::string& AtomicFile::Target() const {
  static const std::string kNone;
  return m_replacement ? m_replacement->Target() : kNone;
}

ReplaceRefusal AtomicFile::Refusal() const {
  return m_replacement ? m_replacement->Refusal() : ReplaceRefusal::None;
}

int CreateReplacementBeside(const std::string& target, std::string* tempPath, ReplaceRefusal* refusal) {
  ReplaceRefusal why = ReplaceRefusal::None;
  std::string path;
  int fd = CreateTempFileBeside(target, &path);
  if (fd < 0) {
    why = ReplaceRefusal::Failed;
  } else if (why = GiveIdentityOf(target, fd); why != ReplaceRefusal::None) {
    // The temporary file goes; nothing of it was ever visible under a name of the user's.
    ::close(fd);
    ::unlink(path.c_str());
    fd = -1;
  }
  if (refusal) *refusal = why;
  if (fd >= 0) *tempPath = std::move(path);
  return fd;
}

// After the rename: makes the new directory entry durable.
void SyncFolderOf(const std::string& path) {
  const fs::path p(path);
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  (void)::fsync(dfd);  // some file systems refuse it on a folder (EINVAL): the rename stands
  ::close(dfd);
}
