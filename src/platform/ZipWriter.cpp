/*
 * Builds a ZIP archive in a temporary file made by FileReplacement and, on Close, either puts that
 * file in the target's place or abandons it. minizip writes the entries. Stored entries go through
 * its ordinary write path. Deflated entries are compressed by one ParallelDeflater and handed to
 * minizip raw, with size and CRC given when the entry closes. The calls run in order: Create, then
 * AddFile, AddFileWithFramedCopy or BeginEntry/WriteEntry/EndEntry, and then Close or Abort.
 * m_failed is sticky, so any failed step makes Close abandon the temporary file.
 */
#include "platform/ZipWriter.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "platform/FileRead.h"
#include "platform/FileReplacement.h"
#include "platform/WriteSteps.h"

namespace {
constexpr int kUtf8NameFlag = 1 << 11;
// 1 MiB is both the read buffer for files and the most passed to zipWriteInFileInZip in one call,
// whose length is an unsigned.
constexpr size_t kChunk = 1 << 20;

// Lets every return path of AddFile and AddFileWithFramedCopy close the opened file.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

bool HasNonAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// Works on ASCII only, whatever the locale; the suffixes it is compared with are already lower
// case.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the name is lowered, so `suffix` must be given in lower case. Example: "IMG.JPG" has the
// tail ".JPG", which lowers to ".jpg" and matches.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i)
    if (Lower(tail[i]) != suffix[i]) return false;
  return true;
}

// Local calendar fields for the entry's DOS date. A time localtime_r cannot convert, or one before
// 1980, becomes midnight on the first of January 1980.
void FillTime(zip_fileinfo& info, long long mtime) {
  struct tm t = {};
  const time_t when = static_cast<time_t>(mtime);
  if (!localtime_r(&when, &t) || t.tm_year < 80) {
    t = {};
    t.tm_year = 80;  // DOS dates start in 1980
    t.tm_mday = 1;
  }
  info.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
  // struct tm counts years from 1900, but zip_fileinfo takes the full year, so the fallback's 80
  // goes out as 1980.
  info.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
}

// Without the ZIP64 extension an entry's sizes must stay below 4 GiB.
constexpr uint64_t kZip32Limit = 0xFFFFFFFFULL;
}  // namespace

// Tests the suffix only, ignoring case: "MAP.KMZ" is stored and "notes.zip.txt" is deflated. The
// array's 24 must match the count of the list.
bool IsAlreadyCompressedName(std::string_view name) {
  static constexpr std::array<std::string_view, 24> kSuffixes = {
      ".zip", ".kmz", ".jpg", ".jpeg", ".png", ".gif", ".gz",  ".tgz", ".bz2", ".xz",  ".7z",  ".rar",
      ".z",   ".zoo", ".arc", ".lzh",  ".arj", ".mp3", ".mp4", ".avi", ".mov", ".wmv", ".mpg", ".mpeg"};
  for (std::string_view s : kSuffixes)
    if (EndsWithNoCase(name, s)) return true;
  return false;
}

ZipWriter::ZipWriter(unsigned threads) : m_threads(threads) {}

ZipWriter::~ZipWriter() {
  if (m_zip) Close();
}

// On a writer that is still open, this first closes the earlier archive. It then resets m_failed
// and m_written, so one archive's failure does not carry into the next.
bool ZipWriter::Create(const std::string& archivePath) {
  if (m_zip) Close();
  m_failed = false;
  m_path = archivePath;
  m_written = 0;
  // Built beside the target and renamed over it when whole, so a failed export never takes
  // away the archive an earlier one left.
  if (!m_replacement) m_replacement = std::make_unique<FileReplacement>();
  // Begin makes the temporary file beside the target. Its descriptor is closed here because
  // minizip reopens the file by its path.
  if (m_replacement->Begin(archivePath)) {
    // Truncated and filled in place by the zip library, so it keeps the identity it is given here.
    ::close(m_replacement->ReleaseFd());
    m_zip = zipOpen64(m_replacement->TempPath().c_str(), APPEND_STATUS_CREATE);
  }
  // Reached when either Begin or zipOpen64 fails. m_failed stays set, so a later Close returns
  // false without touching the target.
  if (!m_zip) {
    m_failed = true;
    m_replacement->Abandon();
    return false;
  }
  return true;
}

// Refuses the same states as Refuses(), and also an empty name. Any refusal sets m_failed, so the
// whole archive fails, not just this entry.
bool ZipWriter::OpenEntry(const std::string& nameInArchive, long long mtime, bool zip64) {
  if (!m_zip || m_failed || m_inEntry || nameInArchive.empty()) {
    m_failed = true;
    return false;
  }
  // Whether to store or deflate is chosen by name alone: "photo.jpg" is stored, "doc.kml" is
  // deflated.
  const bool store = IsAlreadyCompressedName(nameInArchive);
  // Made before the entry is opened, so a deflater that cannot be made leaves no entry open.
  if (!store && !m_deflater) {
    try {
      // One deflater serves every deflated entry of this writer, including those of archives made
      // by later Create calls.
      m_deflater = std::make_unique<ParallelDeflater>(kDeflateLevel, m_threads);
    } catch (const std::bad_alloc&) {
      m_failed = true;
      return false;
    }
    // A fault hook set before the deflater existed is passed on here.
    m_deflater->SetFaultHook(m_fault);
  }
  zip_fileinfo info = {};
  FillTime(info, mtime);
  const int flags = HasNonAscii(nameInArchive) ? kUtf8NameFlag : 0;
  // Deflated entries are opened raw: the stream comes ready-made from the workers, and the CRC
  // and size are given at the close.
  if (zipOpenNewFileInZip4_64(m_zip, nameInArchive.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              store ? 0 : Z_DEFLATED, store ? 0 : kDeflateLevel, store ? 0 : 1, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, zip64 ? 1 : 0) != ZIP_OK) {
    m_failed = true;
    return false;
  }
  m_inEntry = true;
  m_entryDeflated = !store;
  m_entryZip64 = zip64;
  // Counts the input of stored entries only; deflated entries use the deflater's InBytes.
  m_storedBytes = 0;
  if (m_entryDeflated) {
    // Each compressed piece from the workers passes through this sink, which writes it and, during
    // a framed copy, also keeps it.
    m_deflater->Begin([this](const unsigned char* data, size_t size) {
      if (m_capture) m_capture->append(reinterpret_cast<const char*>(data), size);
      return WriteRaw(data, size);
    });
  }
  return true;
}

// Unlike OpenEntry, this sets no entry state: m_inEntry stays false, so WriteEntry refuses and the
// caller must use WriteRaw and CloseRaw.
bool ZipWriter::OpenRawEntry(const std::string& nameInArchive, long long mtime, bool zip64) {
  if (!m_zip || m_failed || m_inEntry || nameInArchive.empty()) {
    m_failed = true;
    return false;
  }
  zip_fileinfo info = {};
  FillTime(info, mtime);
  const int flags = HasNonAscii(nameInArchive) ? kUtf8NameFlag : 0;
  if (zipOpenNewFileInZip4_64(m_zip, nameInArchive.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              kDeflateLevel, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags,
                              zip64 ? 1 : 0) != ZIP_OK) {
    m_failed = true;
    return false;
  }
  return true;
}

// Example: 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB, with a Written note after each piece.
bool ZipWriter::WriteRaw(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const unsigned n = static_cast<unsigned>(std::min<size_t>(size, kChunk));
    if (zipWriteInFileInZip(m_zip, p, n) != ZIP_OK) return false;
    p += n;
    size -= n;
    // A running total over all entries of the archive, not reset per entry.
    m_written += n;
    NoteWriteStep(WriteStep::Written, m_replacement->TempPath(), m_replacement->Target(), m_written);
  }
  return true;
}

// For a raw entry minizip cannot compute the uncompressed size or the CRC, so the caller supplies
// both here.
bool ZipWriter::CloseRaw(uint64_t inBytes, uint32_t crc) {
  const bool ok = zipCloseFileInZipRaw64(m_zip, inBytes, crc) == ZIP_OK;
  if (!ok) m_failed = true;
  return ok;
}

// Example: 70000 bytes with `last` set make a block of 65535 bytes that is not final, then a final
// block of 4465 bytes. Empty `bytes` still make one block with LEN 0 (do-while), which lets an
// empty tail end the stream.
bool ZipWriter::WriteStoredBlocks(std::string_view bytes, bool last) {
  // A stored block: its header bits (final flag, type 00) padded to the byte, then LEN and its
  // complement, little-endian, then LEN bytes. The stream before it ends on a byte boundary.
  do {
    const size_t n = std::min<size_t>(bytes.size(), 0xFFFF);
    // Only the piece that takes the rest of the bytes can carry the final flag.
    const bool final = last && n == bytes.size();
    const unsigned char header[5] = {static_cast<unsigned char>(final ? 1 : 0), static_cast<unsigned char>(n & 0xFF),
                                     static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(~n & 0xFF),
                                     static_cast<unsigned char>((~n >> 8) & 0xFF)};
    if (!WriteRaw(header, sizeof header) || !WriteRaw(bytes.data(), n)) {
      m_failed = true;
      return false;
    }
    bytes.remove_prefix(n);
  } while (!bytes.empty());
  return true;
}

// zip64 is false, so a streamed entry fails once its input reaches the 32-bit limit.
bool ZipWriter::BeginEntry(const std::string& nameInArchive) {
  return OpenEntry(nameInArchive, static_cast<long long>(std::time(nullptr)), false);
}

bool ZipWriter::WriteEntry(const void* data, size_t size) {
  if (!m_inEntry || m_failed) {
    m_failed = true;
    return false;
  }
  if (m_entryDeflated) {
    if (!m_deflater->Write(data, size)) m_failed = true;
    // Checked after the write: once the input reaches kZip32Limit on an entry without zip64, the
    // archive fails.
    if (!m_entryZip64 && m_deflater->InBytes() >= kZip32Limit) m_failed = true;
    return !m_failed;
  }
  // Stored bytes are counted before they are written, so a piece that would cross the limit never
  // reaches the file.
  m_storedBytes += size;
  if (!m_entryZip64 && m_storedBytes >= kZip32Limit) m_failed = true;
  if (!m_failed && !WriteRaw(data, size)) m_failed = true;
  return !m_failed;
}

// m_inEntry is cleared first. Each close step still runs after a failure, and every call sits left
// of `&& ok` so a failure never skips it.
bool ZipWriter::EndEntryStep() {
  m_inEntry = false;
  bool ok = !m_failed;
  if (m_entryDeflated) {
    ok = m_deflater->Finish() && ok;
    // The compressed size must stay below the limit as well.
    if (!m_entryZip64 && m_deflater->OutBytes() >= kZip32Limit) ok = false;
    ok = zipCloseFileInZipRaw64(m_zip, m_deflater->InBytes(), m_deflater->Crc()) == ZIP_OK && ok;
  } else {
    ok = zipCloseFileInZip(m_zip) == ZIP_OK && ok;
  }
  if (!ok) m_failed = true;
  return ok;
}

// Ending when no entry is open is a caller error and fails the archive.
bool ZipWriter::EndEntry() {
  if (!m_inEntry) {
    m_failed = true;
    return false;
  }
  return EndEntryStep();
}

// The file open for reading when it is a regular file, with its status; null otherwise.
std::unique_ptr<FILE, FileCloser> OpenRegularFile(const std::string& path, struct stat& st) {
  const int fd = OpenRegularForReading(path, &st);
  if (fd < 0) return nullptr;
  std::unique_ptr<FILE, FileCloser> in(::fdopen(fd, "rb"));
  // If fdopen fails, no FILE owns the descriptor yet, so it is closed here.
  if (!in) ::close(fd);
  return in;
}

// Stops at the first short read, which is either end of file or an error; ferror tells them apart.
// A WriteEntry failure has already set m_failed.
void ZipWriter::WriteEntryFrom(FILE* in) {
  std::vector<char> buffer(kChunk);
  for (;;) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    // The n > 0 test keeps the empty read at end of file from writing anything.
    if (n > 0 && !WriteEntry(buffer.data(), n)) break;
    if (n < buffer.size()) {
      if (std::ferror(in)) m_failed = true;
      break;
    }
  }
}

bool ZipWriter::AddFile(const std::string& filePath, const std::string& nameInArchive) {
  struct stat st = {};
  std::unique_ptr<FILE, FileCloser> in = Refuses() ? nullptr : OpenRegularFile(filePath, st);
  if (!in) {
    m_failed = true;
    return false;
  }
  // The size at opening decides zip64: a file of 4 GiB or more gets the extension.
  const bool zip64 = static_cast<unsigned long long>(st.st_size) >= kZip32Limit;
  if (!OpenEntry(nameInArchive, static_cast<long long>(st.st_mtime), zip64)) return false;
  WriteEntryFrom(in.get());
  // EndEntryStep rather than EndEntry, because OpenEntry has just opened the entry.
  return EndEntryStep();
}

bool ZipWriter::AddFileWithFramedCopy(const std::string& filePath, const std::string& nameInArchive,
                                      const std::string& copyName, std::string_view head, std::string_view tail) {
  // A stored name would leave m_deflater unused and nothing to capture, so either name having an
  // already-compressed suffix fails the archive.
  const bool refused = Refuses() || IsAlreadyCompressedName(nameInArchive) || IsAlreadyCompressedName(copyName);
  struct stat st = {};
  std::unique_ptr<FILE, FileCloser> in = refused ? nullptr : OpenRegularFile(filePath, st);
  if (!in) {
    m_failed = true;
    return false;
  }
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  // Decided for both entries from the copy's size, which holds the file, the head and the tail.
  const bool zip64 = fileSize + head.size() + tail.size() >= kZip32Limit;
  // The file's entry: its blocks all end with a sync flush, kept for the copy, and the entry's
  // stream is closed by an empty final block (fixed codes: final flag, type 01, end code).
  std::string blocks;
  if (!OpenEntry(nameInArchive, static_cast<long long>(st.st_mtime), zip64)) return false;
  // Points at a local string only while the file is read; it is cleared before `blocks` goes out
  // of scope.
  m_capture = &blocks;
  WriteEntryFrom(in.get());
  // This entry is closed here by hand with the empty final block, not through EndEntryStep.
  m_inEntry = false;
  // Finish(false) leaves the ending to the two bytes written next.
  bool ok = m_deflater->Finish(false) && !m_failed;
  // Cleared before the empty final block, so the captured blocks do not end the stream; the copy
  // ends with the tail's final stored block instead.
  m_capture = nullptr;
  static constexpr unsigned char kEmptyFinalBlock[2] = {0x03, 0x00};
  ok = ok && WriteRaw(kEmptyFinalBlock, sizeof kEmptyFinalBlock);
  const uint64_t inBytes = m_deflater->InBytes();
  const uint32_t crc = m_deflater->Crc();
  if (!ok) m_failed = true;
  // CloseRaw runs even when `ok` is false, so minizip's entry is always closed.
  if (!CloseRaw(inBytes, crc) || !ok) return false;
  // Checked before the copy is opened, so an oversized copy fails the archive without any of it
  // being written.
  if (!zip64 && blocks.size() + head.size() + tail.size() + 64 >= kZip32Limit) {
    m_failed = true;
    return false;
  }

  // The copy: head, the same blocks, tail. The blocks never reach back before their own start,
  // so the head in front of them changes nothing they refer to.
  if (!OpenRawEntry(copyName, static_cast<long long>(st.st_mtime), zip64)) return false;
  // The CRC of head, file and tail without reading the file again. Example: head "ab", a 1000-byte
  // file and tail "c" give the CRC of the 1003-byte concatenation.
  uLong copyCrc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
  copyCrc = crc32_combine(copyCrc, crc, static_cast<z_off_t>(inBytes));
  copyCrc =
      crc32_combine(copyCrc, crc32(0, reinterpret_cast<const Bytef*>(tail.data()), static_cast<uInt>(tail.size())),
                    static_cast<z_off_t>(tail.size()));
  // An empty head needs no block, but the tail is always written because it carries the final
  // flag.
  ok = (head.empty() || WriteStoredBlocks(head, false)) && WriteRaw(blocks.data(), blocks.size()) &&
       WriteStoredBlocks(tail, true);
  if (!ok) m_failed = true;
  return CloseRaw(head.size() + inBytes + tail.size(), static_cast<uint32_t>(copyCrc)) && ok;
}

// With no archive open, this returns the sticky state, so a Close after a failed Create still
// reports failure. zipClose runs even on failure, so the file is closed before it is abandoned.
bool ZipWriter::Close() {
  if (!m_zip) return !m_failed;
  if (m_inEntry) EndEntryStep();
  if (zipClose(m_zip, nullptr) != ZIP_OK) m_failed = true;
  m_zip = nullptr;
  if (m_failed)
    m_replacement->Abandon();
  else if (!m_replacement->Finish())
    m_failed = true;
  return !m_failed;
}

// m_failed is set before Close, so the temporary file is abandoned and the target keeps its
// earlier archive.
void ZipWriter::Abort() {
  if (!m_zip) return;
  m_failed = true;
  Close();
}
