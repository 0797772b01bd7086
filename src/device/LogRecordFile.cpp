/*
 * Reads fixed-size TES records through one descriptor with explicit seeks. Open fixes the size
 * once, Records derives the count from that size and the header length, and every read is bounded
 * by it. m_next tracks the next record so ReadRecords stops at the end as opened. ReadBytesAt
 * moves the position, so record reads after it need SeekRecord; ReadHead reseeks to record 0
 * itself.
 */
#include "device/LogRecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileRead.h"

LogRecordFile::~LogRecordFile() {
  if (m_fd >= 0) ::close(m_fd);
}

LogRecordFile::Opened LogRecordFile::Open(const std::string& path, size_t headerBytes) {
  // A reopen first closes and clears everything, so a failed open leaves the object closed.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_size = 0;
  m_header = headerBytes;
  m_next = 0;
  // A folder, FIFO or device is no LOG file; the open never waits on one.
  const int fd = OpenRegularForReading(path);
  // EINVAL is mapped to NotAFile; any other failure is CannotOpen.
  if (fd < 0) return errno == EINVAL ? Opened::NotAFile : Opened::CannotOpen;
  // The size comes from seeking to the end, and the position is then put at the first record.
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0 || ::lseek(fd, static_cast<off_t>(headerBytes), SEEK_SET) < 0) {
    ::close(fd);
    return Opened::SizeUnknown;
  }
  m_fd = fd;
  m_size = static_cast<uint64_t>(end);
  return Opened::Ok;
}

bool LogRecordFile::ReadHead(void* buf, size_t size) {
  // A head longer than the size at the open is refused before any read.
  if (m_fd < 0 || size > m_size || ::lseek(m_fd, 0, SEEK_SET) < 0) return false;
  if (ReadExactly(m_fd, buf, size) != 1) return false;
  return SeekRecord(0);
}

bool LogRecordFile::SeekRecord(uint64_t index) {
  // An index equal to Records() is allowed: it sits at the end, and the next read returns 0.
  if (m_fd < 0 || index > Records()) return false;
  if (::lseek(m_fd, static_cast<off_t>(m_header + index * kTesRecordSize), SEEK_SET) < 0) return false;
  m_next = index;
  return true;
}

long LogRecordFile::ReadRecords(unsigned char* buf, size_t count) {
  if (m_fd < 0) return -1;
  const uint64_t left = Records() - m_next;
  // For example, with Records() 10, m_next 8 and count 5, two records are asked for.
  const size_t ask = static_cast<size_t>(count < left ? count : left);
  const long got = ReadUpTo(m_fd, buf, ask * kTesRecordSize);
  if (got < 0) return -1;
  const size_t whole = static_cast<size_t>(got) / kTesRecordSize;
  m_next += whole;
  // After a part record, reseek to the start of the next whole record so its bytes are read again
  // by the next call.
  if (whole * kTesRecordSize != static_cast<size_t>(got)) SeekRecord(m_next);  // a part record is not read
  return static_cast<long>(whole);
}

bool LogRecordFile::ReadRecordAt(uint64_t index, TesRecord& record) {
  unsigned char bytes[kTesRecordSize];
  if (index >= Records() || !SeekRecord(index) || ReadRecords(bytes, 1) != 1) return false;
  record = ReadTesRecord(bytes);
  return true;
}

LogEnds ReadLogEnds(const std::string& path) {
  LogEnds ends;
  struct stat st {};
  // Missing or non-regular files return Unreadable with 0 records. The count comes from stat,
  // before the open takes its own size.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ends;
  ends.records = static_cast<uint64_t>(st.st_size) / kTesRecordSize;
  LogRecordFile file;
  if (file.Open(path) != LogRecordFile::Opened::Ok) {
    ends.result = LogEndsRead::CannotOpen;
    return ends;
  }
  unsigned char bytes[kTesRecordSize];
  // A file shorter than one record fails here, before the last-record offset could wrap.
  if (!file.ReadBytesAt(0, bytes, sizeof bytes)) {
    ends.result = LogEndsRead::FirstFailed;
    return ends;
  }
  ends.first = ReadTesRecord(bytes);
  // The final kTesRecordSize bytes of the size at the open, whether or not the file is a whole
  // number of records.
  if (!file.ReadBytesAt(file.Size() - kTesRecordSize, bytes, sizeof bytes)) {
    ends.result = LogEndsRead::LastFailed;
    return ends;
  }
  ends.last = ReadTesRecord(bytes);
  ends.result = LogEndsRead::Ok;
  return ends;
}

bool LogRecordFile::ReadBytesAt(uint64_t offset, void* buf, size_t size) {
  // Compares against m_size - offset rather than offset + size, so a large size cannot overflow
  // the test.
  if (m_fd < 0 || offset > m_size || size > m_size - offset) return false;
  if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  return ReadExactly(m_fd, buf, size) == 1;
}
