/*
 * Copies a regular file whole. CopyFileWhole opens the source with OpenRegularForReading and stops
 * when the target is the same device and inode. Otherwise it streams the bytes with CopyRestOf
 * into an AtomicFile, committing it only when every read and write succeeded and aborting it
 * otherwise. CopyReplacing reduces the result to true only for Ok.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileRead.h"

namespace {

bool SameFile(const struct stat& a, const std::string& to) {
  struct stat b;
  // A target that does not exist yet fails stat, so it is never the same file and the copy goes
  // on.
  if (::stat(to.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileCopyResult CopyFileWhole(const std::string& from, const std::string& to) {
  struct stat st;
  const int in = OpenRegularForReading(from, &st);
  if (in < 0) return FileCopyResult::SourceMissing;
  if (SameFile(st, to)) {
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

bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return CopyFileWhole(from.string(), to.string()) == FileCopyResult::Ok;
}

// The writer reports its own steps (staged, bytes written, renaming).
FileCopyResult CopyRestOf(int in, AtomicFile& out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    // An interrupted read is retried. A short read is written as it is, and the loop reads again
    // until read returns 0.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileCopyResult::ReadFailed;
    if (n == 0) return FileCopyResult::Ok;
    if (!out.Write(buffer.data(), static_cast<size_t>(n))) return FileCopyResult::WriteFailed;
  }
}
