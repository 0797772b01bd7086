/*
 * Opens and reads regular files without following another user's links. OpenRegularByLinkRule
 * resolves the name with ResolveReplaceTarget, then opens the result through OpenRegularNoFollow.
 * The whole-file reads and CopyByLinkRule are built on these two opens.
 */
#include "platform/LinkRuleRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/FileReplacement.h"

int OpenRegularByLinkRule(const std::string& path, struct stat* status) {
  std::string target;
  const ReplaceRefusal refusal = ResolveReplaceTarget(path, &target);
  if (refusal != ReplaceRefusal::None) {
    // ForeignLink becomes EPERM; NotRegular and Failed both become EINVAL.
    errno = refusal == ReplaceRefusal::ForeignLink ? EPERM : EINVAL;
    return -1;
  }
  return OpenRegularNoFollow(target, status);
}

int OpenRegularNoFollow(const std::string& resolved, struct stat* status) {
  // No link is followed: one put there since the name was resolved is refused. O_NONBLOCK: a FIFO
  // put there would hold the open.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat own {};
  struct stat& st = status ? *status : own;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // O_NONBLOCK is cleared only after the file is known to be regular, so later reads on the
  // returned descriptor block as usual.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

bool ReadWholeOf(int fd, const struct stat& st, std::string& out, size_t maxBytes, mode_t* mode) {
  if (fd < 0) return false;
  // The size comes from the fstat of the open file. A file larger than maxBytes is refused before
  // any read, and exactly that many bytes are then asked of ReadExactly.
  bool ok = static_cast<uintmax_t>(st.st_size) <= maxBytes;
  if (ok) {
    if (mode) *mode = st.st_mode & 07777;
    out.resize(static_cast<size_t>(st.st_size));
    ok = ReadExactly(fd, out.data(), out.size()) == 1;
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool ReadWholeByLinkRule(const std::string& path, std::string& out, size_t maxBytes, mode_t* mode) {
  struct stat st {};
  const int fd = OpenRegularByLinkRule(path, &st);
  return ReadWholeOf(fd, st, out, maxBytes, mode);
}

bool ReadWholeNoFollow(const std::string& resolved, std::string& out, size_t maxBytes, mode_t* mode) {
  struct stat st {};
  const int fd = OpenRegularNoFollow(resolved, &st);
  return ReadWholeOf(fd, st, out, maxBytes, mode);
}

FileCopyResult CopyByLinkRule(const std::string& from, const std::string& to) {
  struct stat st {};
  const int in = OpenRegularByLinkRule(from, &st);
  if (in < 0) return FileCopyResult::SourceMissing;
  struct stat at {};
  // stat follows links at `to`, so a destination that is the source itself by device and inode,
  // even through a link, gives SameFile before anything is made.
  if (::stat(to.c_str(), &at) == 0 && at.st_dev == st.st_dev && at.st_ino == st.st_ino) {
    ::close(in);
    return FileCopyResult::SameFile;
  }
  AtomicFile out;
  if (!out.Open(to)) {
    ::close(in);
    return FileCopyResult::WriteFailed;
  }
  const FileCopyResult copied = CopyRestOf(in, out);
  ::close(in);
  if (copied != FileCopyResult::Ok) {
    out.Abort();
    return copied;
  }
  return out.Commit() ? FileCopyResult::Ok : FileCopyResult::WriteFailed;
}
