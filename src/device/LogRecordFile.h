// The one reader of LOG records from a file: LOG files (*.TES), section files (a header, then
// records) and the records of a TK2 file. Reads go through platform/FileRead.h, and they are
// bounded: records are taken whole, never more than the file held when it was opened (a LOG the
// logger still writes, or one that grows meanwhile, is read as it was).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/TesRecord.h"

class LogRecordFile {
 public:
  enum class Opened { Ok, CannotOpen, NotAFile, SizeUnknown };  // NotAFile: a folder, FIFO, device

  LogRecordFile() = default;
  ~LogRecordFile();
  LogRecordFile(const LogRecordFile&) = delete;
  LogRecordFile& operator=(const LogRecordFile&) = delete;

  // Opens the file and takes its size; records start after headerBytes (a section file's header).
  Opened Open(const std::string& path, size_t headerBytes = 0);
  bool IsOpen() const { return m_fd >= 0; }
  uint64_t Size() const { return m_size; }  // bytes, at the open
  // Whole records after the header, at the open.
  uint64_t Records() const { return m_size > m_header ? (m_size - m_header) / kTesRecordSize : 0; }

  // Exactly `size` bytes from the file's start (a header): false when the file is shorter or a
  // read fails. The next record read is record 0.
  bool ReadHead(void* buf, size_t size);
  // The next read starts at record `index` (index <= Records()).
  bool SeekRecord(uint64_t index);
  // Up to `count` whole records into buf (count * kTesRecordSize bytes): the number read, fewer
  // only at the end of what the file held when opened (or when it shrank since); -1 when a read
  // fails.
  long ReadRecords(unsigned char* buf, size_t count);
  // One record at `index`: false when it is not there or a read fails.
  bool ReadRecordAt(uint64_t index, TesRecord& record);
  // Exactly `size` bytes from byte `offset` on (a copy of a stretch of the file), bounded by the
  // size at the open: false when they are not all there or a read fails. Record reads after it
  // start with SeekRecord.
  bool ReadBytesAt(uint64_t offset, void* buf, size_t size);

 private:
  int m_fd = -1;
  uint64_t m_size = 0;
  uint64_t m_header = 0;
  uint64_t m_next = 0;  // index of the next record
};

// The first record of a LOG file and the 16 bytes before its end, with its record count (the
// track information of a LOG list row).
enum class LogEndsRead { Ok, Unreadable, CannotOpen, FirstFailed, LastFailed };
struct LogEnds {
  LogEndsRead result = LogEndsRead::Unreadable;
  uint64_t records = 0;  // whole records
  TesRecord first, last;
};
LogEnds ReadLogEnds(const std::string& path);
