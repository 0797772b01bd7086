#include "platform/FileReplacement.h"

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
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <utility>

#include "platform/OwnProcess.h"
#include "platform/PathWalk.h"
#include "platform/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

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

namespace {

constexpr std::string_view kOwnMarker = "krv";

uint32_t Fnv1a(std::string_view text, uint32_t hash = 2166136261u) {
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What this process's temporary names say of it, read once per thread and process (a forked
// child reads its own): no lock a fork could leave held.
struct NameMarks {
  long pid = 0;
  std::string started;  // "0" when it cannot be read
  uint32_t place = 0, boot = 0;
};

const NameMarks& ThisProcessNameMarks() {
  thread_local NameMarks marks;
  const long pid = static_cast<long>(::getpid());
  if (marks.pid != pid) {
    const ProcessMark m = ThisProcessMark();
    marks.pid = pid;
    marks.started = AllDigits(m.started) ? m.started : "0";
    marks.place = Fnv1a(m.pidSpace, Fnv1a(std::string_view("\n", 1), Fnv1a(m.host)));
    marks.boot = Fnv1a(m.boot);
  }
  return marks;
}

std::string MakeOwnTempName(std::string_view targetName, const NameMarks& marks, long pid, std::string_view started,
                            unsigned counter, unsigned random) {
  char tags[32], tail[48];
  std::snprintf(tags, sizeof tags, ".%.*s%08x%08x.%ld.", static_cast<int>(kOwnMarker.size()), kOwnMarker.data(),
                marks.place, marks.boot, pid);
  std::snprintf(tail, sizeof tail, ".%u.%08x.tmp", counter, random);
  std::string name = ".";
  name += OwnTempStem(targetName);
  name += tags;
  name += started;
  name += tail;
  return name;
}

// Takes the field before the last '.' of `name` off its end when it has minCount..maxCount
// characters that `take` accepts.
template <typename Take>
bool TakeField(std::string_view& name, size_t minCount, size_t maxCount, std::string_view* field, Take take) {
  size_t n = 0;
  while (n < name.size() && n <= maxCount && take(name[name.size() - 1 - n])) ++n;
  if (n < minCount || n > maxCount || n == name.size() || name[name.size() - 1 - n] != '.') return false;
  *field = name.substr(name.size() - n);
  name.remove_suffix(n + 1);
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLowerHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f');
}

uint32_t HexValue(std::string_view hex) {
  uint32_t v = 0;
  for (const char c : hex) v = v * 16 + static_cast<uint32_t>(IsDigit(c) ? c - '0' : c - 'a' + 10);
  return v;
}

}  // namespace

std::string OwnTempName(std::string_view targetName, long pid, unsigned counter, unsigned random) {
  const NameMarks& marks = ThisProcessNameMarks();
  const std::string started = pid == marks.pid ? marks.started : ProcessStart(pid);
  return MakeOwnTempName(targetName, marks, pid, AllDigits(started) ? std::string_view(started) : "0", counter, random);
}

bool SplitOwnTempName(std::string_view name, OwnTempParts* parts) {
  constexpr std::string_view kTail = ".tmp";
  if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return false;
  name.remove_suffix(kTail.size());
  std::string_view random, counter, started, pid, tags;
  if (!TakeField(name, 8, 8, &random, IsLowerHex) || !TakeField(name, 1, 10, &counter, IsDigit) ||
      !TakeField(name, 1, 20, &started, IsDigit) || !TakeField(name, 1, 10, &pid, IsDigit) ||
      !TakeField(name, kOwnMarker.size() + 16, kOwnMarker.size() + 16, &tags,
                 [](char c) { return IsLowerHex(c) || (c >= 'k' && c <= 'v'); }) ||
      tags.substr(0, kOwnMarker.size()) != kOwnMarker ||
      !std::all_of(tags.begin() + kOwnMarker.size(), tags.end(), IsLowerHex))
    return false;
  // What is left is "." + the stem of the target's name.
  if (name.size() < 2 || name.front() != '.') return false;
  if (parts) {
    const NameMarks& marks = ThisProcessNameMarks();
    parts->stem = name.substr(1);
    parts->pid = 0;
    for (const char c : pid) parts->pid = parts->pid * 10 + (c - '0');
    parts->here = HexValue(tags.substr(kOwnMarker.size(), 8)) == marks.place;
    parts->thisBoot = HexValue(tags.substr(kOwnMarker.size() + 8, 8)) == marks.boot;
    parts->started = started == "0" ? std::string_view() : started;
  }
  return true;
}

bool IsOwnTempName(std::string_view name) {
  return SplitOwnTempName(name, nullptr);
}

bool OwnTempWriterGone(std::string_view name) {
  OwnTempParts parts;
  if (!SplitOwnTempName(name, &parts) || !parts.here || parts.pid <= 0) return false;
  // A name of an earlier boot here: its writer went with that boot.
  return !parts.thisBoot || ProcessGone(parts.pid, parts.started);
}

int RemoveStaleTempFiles(const std::string& folder) {
  // A live writer keeps its files, this process first among them.
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const std::string name = it->path().filename().string();
    if (it->symlink_status(typeEc).type() != fs::file_type::regular || !OwnTempWriterGone(name)) continue;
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
  const NameMarks& marks = ThisProcessNameMarks();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        (dir / MakeOwnTempName(t.filename().string(), marks, marks.pid, marks.started, counter++, rd())).string();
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
  NoteWriteStep(WriteStep::FolderSynced, dir, dir);
}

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
      m_durability(other.m_durability),
      m_refusal(other.m_refusal),
      m_name(std::move(other.m_name)),
      m_target(std::move(other.m_target)),
      m_tempPath(std::exchange(other.m_tempPath, std::string())) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Abandon();
    m_fd = std::exchange(other.m_fd, -1);
    m_durability = other.m_durability;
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

bool FileReplacement::Begin(const std::string& name, Durability durability) {
  Abandon();
  m_name = name;
  m_durability = durability;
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
  const bool flush = m_durability == Durability::Flushed;
  // A descriptor handed on was closed by its holder, who saw every write fail or succeed.
  if (fd < 0 && !flush) return true;
  if (fd < 0) fd = ::open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  bool ok = fd >= 0;
  if (ok && flush) {
    ok = ::fsync(fd) == 0;
    NoteWriteStep(WriteStep::Synced, m_tempPath, m_target);
  }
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
  if (syncFolder && EntryIsKept()) SyncFolderOf(m_target);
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
  if (result == NewFileResult::Created && syncFolder && EntryIsKept()) SyncFolderOf(named.path);
  return result;
}

// A work file's name need not outlast a crash, nor a staged file's temporary name: its set's
// commit renames it again and makes that folder durable once.
bool FileReplacement::EntryIsKept() const {
  return m_durability == Durability::Flushed && !IsOwnTempName(fs::path(m_target).filename().string());
}

void FileReplacement::Abandon() {
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}
