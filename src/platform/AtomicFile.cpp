/*
 * Writes a file through a FileReplacement. Open begins replacing the target, Write appends to its
 * descriptor, Commit or CommitNew finish it, and Abort or the destructor abandon it. One failed
 * Write marks the object failed, so later writes and the commit fail and abandon instead of
 * publishing a partial file. WriteFileAtomically runs Open, Write and Commit for one buffer.
 */
#include "platform/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileReplacement.h"
#include "platform/WriteSteps.h"

namespace {

// Loops until every byte is written, retrying when a signal interrupts write; a zero-byte write
// counts as failure so the loop cannot spin.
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

}  // namespace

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
  // Reopening abandons any replacement in progress and clears the failure flag and byte count; the
  // FileReplacement object is reused across opens.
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
  // m_written is the running total since Open and is reported with each step.
  NoteWriteStep(WriteStep::Written, m_replacement->TempPath(), m_replacement->Target(), m_written);
  return true;
}

// mode is masked to its permission, setuid, setgid and sticky bits before fchmod.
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
