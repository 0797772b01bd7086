// Standard ZIP archives (PKWARE note, deflate per RFC 1951) over minizip and zlib, for every
// archive the program writes: KMZ files, zipped map pages and shapefiles.
// Deflated entries are compressed on every core (ParallelDeflater) into one standard level-8
// stream; entries can be streamed in as they are generated, so no temporary file is read back.
// Every step is checked and the first failure sticks, so Close() alone tells whether the archive
// is whole; a failed archive is removed rather than left half-written under its name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ParallelDeflate.h"

class FileReplacement;

class ZipWriter {
 public:
  static constexpr int kDeflateLevel = 8;

  // threads 0: one deflate worker per core.
  explicit ZipWriter(unsigned threads = 0);
  ~ZipWriter();  // an archive still open is closed (and removed if anything failed)
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates (or replaces) the archive at `archivePath` through the replacement step of
  // platform/FileReplacement.h. False when it cannot be created, an archive its user may not
  // write is there (MayReplace), its owner cannot be kept, another user's link or anything but a
  // regular file is at the name; nothing is left then. The new archive keeps the old one's owner,
  // group, mode and extended attributes; a link of the writer's own is written through to the
  // archive it names and stays.
  bool Create(const std::string& archivePath);
  // Adds the file at `filePath` under `nameInArchive` (UTF-8; general-purpose flag bit 11 set
  // when it is not plain ASCII). Deflated at level 8, stored when the name has an
  // already-compressed suffix. The entry's time is the file's modification time.
  bool AddFile(const std::string& filePath, const std::string& nameInArchive);
  // Adds the file at `filePath` as `nameInArchive` and a second entry `copyName` that holds
  // head + the file's bytes + tail, both from one compressed stream: the file is deflated once,
  // and the copy's stream is head and tail in stored blocks around the file's blocks. Both names
  // must be deflated ones (no already-compressed suffix); both entries take the file's time.
  bool AddFileWithFramedCopy(const std::string& filePath, const std::string& nameInArchive, const std::string& copyName,
                             std::string_view head, std::string_view tail);
  // An entry written piece by piece (same naming and storing rules as AddFile; the time is now):
  // BeginEntry, any number of WriteEntry, EndEntry. A failure in any step fails the archive.
  bool BeginEntry(const std::string& nameInArchive);
  bool WriteEntry(const void* data, size_t size);
  bool EndEntry();
  bool InEntry() const { return m_inEntry; }
  // Test seam: run by the deflate workers before each block (see ParallelDeflater::FaultHook).
  // The installed program sets none; this setter is built into the test programs only
  // (ZipWriterTestSeam.cpp).
  void SetFaultHookForTest(ParallelDeflater::FaultHook hook);
  // Ends an open entry, writes the central directory and closes. True only when Create, every AddFile and the close
  // succeeded; otherwise nothing is left and an archive already at the path stays as it was.
  bool Close();
  // Drops the archive under way: nothing is left, an archive already at the path stays.
  void Abort();
  bool IsOpen() const { return m_zip != nullptr; }
  bool Failed() const { return m_failed; }

 private:
  // No archive open, an earlier step failed, or an entry is still open: nothing more is added.
  bool Refuses() const { return !m_zip || m_failed || m_inEntry; }
  bool OpenEntry(const std::string& nameInArchive, long long mtime, bool zip64);
  // A deflated entry whose stream the caller writes ready-made (WriteRaw, then CloseRaw).
  bool OpenRawEntry(const std::string& nameInArchive, long long mtime, bool zip64);
  bool WriteRaw(const void* data, size_t size);
  bool CloseRaw(uint64_t inBytes, uint32_t crc);
  // Stored deflate blocks holding `bytes`; `last` marks the final one.
  bool WriteStoredBlocks(std::string_view bytes, bool last);
  bool EndEntryStep();
  // The rest of `in` into the open entry; a read failure fails the archive.
  void WriteEntryFrom(FILE* in);

  const unsigned m_threads;
  std::unique_ptr<ParallelDeflater> m_deflater;  // made with the first deflated entry
  ParallelDeflater::FaultHook m_fault;
  void* m_zip = nullptr;  // zipFile
  bool m_failed = false;
  bool m_inEntry = false;
  bool m_entryDeflated = false;
  bool m_entryZip64 = false;
  uint64_t m_storedBytes = 0;
  uint64_t m_written = 0;            // bytes handed to the archive file's entries
  std::string* m_capture = nullptr;  // also receives the compressed stream of the entry (framed copies)
  std::string m_path;
  std::unique_ptr<FileReplacement> m_replacement;  // the temporary archive and its target
};

// True for names whose suffix marks data that is already compressed (.jpg, .png, .zip, ...);
// such entries are stored, since deflating them only costs time.
bool IsAlreadyCompressedName(std::string_view name);
