// Standard ZIP archives (PKWARE note, deflate per RFC 1951) over minizip and zlib, for every
// archive the program writes: KMZ files, zipped map pages and shapefiles.
// Every step is checked and the first failure sticks, so Close() alone tells whether the archive
// is whole; a failed archive is removed rather than left half-written under its name.
#pragma once

#include <string>
#include <string_view>

class ZipWriter {
 public:
  static constexpr int kDeflateLevel = 8;

  ZipWriter() = default;
  ~ZipWriter();  // an archive still open is closed (and removed if anything failed)
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates (or replaces) the archive at `archivePath`. False when it cannot be created.
  bool Create(const std::string& archivePath);
  // Adds the file at `filePath` under `nameInArchive` (UTF-8; general-purpose flag bit 11 set
  // when it is not plain ASCII). Deflated at level 8, stored when the name has an
  // already-compressed suffix. The entry's time is the file's modification time.
  bool AddFile(const std::string& filePath, const std::string& nameInArchive);
  // Writes the central directory and closes. True only when Create, every AddFile and the close
  // succeeded; otherwise nothing is left and an archive already at the path stays as it was.
  bool Close();
  bool IsOpen() const { return m_zip != nullptr; }
  bool Failed() const { return m_failed; }

 private:
  void* m_zip = nullptr;  // zipFile
  bool m_failed = false;
  std::string m_path;
  std::string m_tempPath;
};

// True for names whose suffix marks data that is already compressed (.jpg, .png, .zip, ...);
// such entries are stored, since deflating them only costs time.
bool IsAlreadyCompressedName(std::string_view name);
