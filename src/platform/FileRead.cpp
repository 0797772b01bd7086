/*
 * Opens and reads regular files within bounds. OpenRegularForReading walks the path with WalkPath
 * and turns a refusal into -1, with errno EACCES for a foreign link and ELOOP otherwise. It then
 * hands the resolved name to OpenResolvedForReading, which opens with O_NOFOLLOW and O_NONBLOCK,
 * rejects non-regular files after fstat, and clears O_NONBLOCK before returning the descriptor.
 * ReadUpTo loops over read until the size is reached or the file ends, and every other reader
 * builds on it and closes the descriptor it opened.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PathWalk.h"

int OpenRegularForReading(const std::string& path, struct stat* status) {
  // Another user's link, at the name or on the way to it, is not read through.
  const WalkedPath walked = WalkPath(path, LastName::Follow);
  if (walked.refusal != WalkRefusal::None) {
    errno = walked.refusal == WalkRefusal::ForeignLink ? EACCES : ELOOP;
    return -1;
  }
  // The walk left no link at the name.
  return OpenResolvedForReading(walked.path, status);
}

int OpenResolvedForReading(const std::string& resolved, struct stat* status) {
  // O_NONBLOCK: a FIFO without a writer would hold the open (and the thread) for good.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat own {};
  // When the caller passes no status, fstat fills a local one so the regular-file check still
  // runs.
  struct stat& st = status ? *status : own;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // EINVAL replaces whatever errno fstat left, so a failed fstat and a non-regular file report
    // the same error.
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long ReadUpTo(int fd, void* buf, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, static_cast<char*>(buf) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

int ReadExactly(int fd, void* buf, size_t size) {
  const long got = ReadUpTo(fd, buf, size);
  if (got < 0) return -1;
  return static_cast<size_t>(got) == size ? 1 : 0;
}

long ReadFilePrefix(const std::string& path, void* buf, size_t size) {
  const int fd = OpenRegularForReading(path);
  if (fd < 0) return -1;
  const long got = ReadUpTo(fd, buf, size);
  ::close(fd);
  return got;
}

std::string ReadFileStart(const std::string& path, size_t limit) {
  std::string text(limit, '\0');
  const long got = ReadFilePrefix(path, text.data(), text.size());
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

namespace {

bool ReadWholeOf(int fd, const struct stat& st, std::string& out, size_t maxBytes, mode_t* mode) {
  if (fd < 0) return false;
  // The size seen at the open is checked before any allocation: with maxBytes 4096, a 5000-byte
  // file returns false without being read.
  bool ok = static_cast<uintmax_t>(st.st_size) <= maxBytes;
  if (ok) {
    if (mode) *mode = st.st_mode & 07777;
    out.resize(static_cast<size_t>(st.st_size));
    // A file that shrank since the fstat makes ReadExactly return 0, and so false, although *mode
    // was already written.
    ok = ReadExactly(fd, out.data(), out.size()) == 1;
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes, mode_t* mode) {
  struct stat st {};
  const int fd = OpenRegularForReading(path, &st);
  return ReadWholeOf(fd, st, out, maxBytes, mode);
}

bool ReadWholeResolvedFile(const std::string& resolved, std::string& out, size_t maxBytes, mode_t* mode) {
  struct stat st {};
  const int fd = OpenResolvedForReading(resolved, &st);
  return ReadWholeOf(fd, st, out, maxBytes, mode);
}
