/*
 * Keeps the device's LOG store. ScanLogStore lists the day folders and their LOG files as sorted
 * rows, deleting files shorter than one record and any day folder they leave without a LOG file;
 * DeleteLogRow removes a single row the same way. An import runs in two steps. PrepareLogImport
 * only reads the chosen PC file: it checks the type, header and first record and names the target
 * from that record's time. CommitLogImport then creates the day folder and copies the chosen byte
 * range through a temporary file. The caller passes the LogImport from the first step to the
 * second, and uses targetDiffers to ask before a different file is replaced.
 */
#include "device/LogStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "common/Settings.h"
#include "common/Time.h"
#include "device/LogRecordFile.h"
#include "device/TesRecord.h"
#include "platform/AtomicFile.h"
#include "platform/FileLookup.h"
#include "platform/FolderFiles.h"
#include "platform/PathWalk.h"

namespace fs = std::filesystem;

namespace {

// 64 KiB per read. Copies and comparisons of longer ranges loop over it, e.g. 150000 bytes go as
// 65536, 65536 and 18928.
constexpr size_t kChunk = 1 << 16;

// The first record's UTC fields name the day folder and the file (no zone applied).
void NamesForRecord(uint32_t time, std::string& day, std::string& file) {
  // Both names come from one CalendarTime, so a file always lands in the folder of its own date,
  // e.g. "20130325" and "10_20_30.TES".
  const CalendarTime t = WithFullYear(UnpackTesTime(time));
  char buf[kDateTimeRoom];
  day.assign(buf, PutDate(buf, t, kNoSeparator));
  file.assign(buf, PutClock(buf, t, '_'));
  file += ".TES";
}

// Compares length bytes of source from offset with the whole of target.
bool SameContent(const fs::path& source, uint64_t offset, uint64_t length, const fs::path& target) {
  std::error_code ec;
  // A size that differs from length settles it before any file is opened; a missing target also
  // returns false here.
  const auto targetSize = fs::file_size(target, ec);
  if (ec || targetSize != length) return false;
  LogRecordFile a, b;
  if (a.Open(source.string()) != LogRecordFile::Opened::Ok || b.Open(target.string()) != LogRecordFile::Opened::Ok)
    return false;
  std::string bufA(kChunk, '\0'), bufB(kChunk, '\0');
  for (uint64_t done = 0; done < length;) {
    // The last pass reads only what is left, never past length.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length - done, kChunk));
    // Source is read from offset and the target from 0, so a TK2 file compares without its header.
    if (!a.ReadBytesAt(offset + done, bufA.data(), n) || !b.ReadBytesAt(done, bufB.data(), n)) return false;
    if (bufA.compare(0, n, bufB, 0, n) != 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

fs::path LogDeviceFolder() {
  return fs::path(ResolveDevicePath(g_szStartDir, {g_strDeviceDir}));
}

fs::path LogRowPath(const std::string& row) {
  return LogDeviceFolder() / row;
}

std::string LogRowSaveName(const std::string& row) {
  std::string name = row;
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

bool IsLogFileName(const std::string& name) {
  // Only the last four characters count, so "a.tes" and ".TES" itself match, while names shorter
  // than four characters never do.
  return name.size() >= 4 && EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - 4), ".TES");
}

LogListing ScanLogStore(const fs::path& deviceFolder) {
  LogListing listing;
  std::error_code ec;
  // An unreadable device folder gives an empty listing with ok false.
  fs::directory_iterator it(deviceFolder, ec), end;
  if (ec) return listing;
  int count = 0;
  std::vector<std::string> days;
  for (; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Plain files are kept too; ListDayFolder cannot iterate them and adds nothing for them.
    if (name != "." && name != ".." && name != "SYS") days.push_back(name);
  }
  // Only errors while enumerating the device folder clear ok; a day folder that cannot be read is
  // skipped without notice.
  listing.ok = !ec;
  // Folders are listed after the enumeration, so deleting in one never disturbs the other.
  for (const std::string& day : days) count = ListDayFolder(deviceFolder, day, count, listing.rows);
  // Zero-padded names make text order time order, so the last row is the newest.
  std::sort(listing.rows.begin(), listing.rows.end());
  return listing;
}

int ListDayFolder(const fs::path& deviceFolder, const std::string& dayFolder, int count,
                  std::vector<std::string>& rows) {
  const fs::path folder = deviceFolder / dayFolder;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // An unreadable folder adds no rows and returns count unchanged.
  if (ec) return count;
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    std::error_code typeEc;
    const std::string name = it->path().filename().string();
    // Subfolders with a LOG-like name are skipped; a failed type check counts as not a directory.
    if (IsLogFileName(name) && !it->is_directory(typeEc)) names.push_back(name);
  }
  if (names.empty()) return count;
  for (const std::string& name : names) {
    const fs::path file = folder / name;
    std::error_code sizeEc;
    const auto size = fs::file_size(file, sizeEc);
    // Only a file whose size is known and below one record is deleted; one whose size cannot be
    // read stays listed.
    if (!sizeEc && size < kTesRecordSize) {
      RemoveFile(file.string());
      continue;
    }
    rows.push_back(dayFolder + "/" + name);
    ++count;
  }
  // names is not empty here, so back() is valid, and any name serves because RemoveEmptyDayFolder
  // takes its parent. This removes the folder when every file in it was short and got deleted.
  RemoveEmptyDayFolder(folder / names.back());
  return count;
}

void RemoveEmptyDayFolder(const fs::path& filePath) {
  const fs::path folder = filePath.parent_path();
  // A bare file name has no folder to remove.
  if (folder.empty()) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return;
  // Any remaining LOG file keeps the folder; other files are left for fs::remove to refuse.
  for (; it != end; it.increment(ec))
    if (IsLogFileName(it->path().filename().string())) return;
  // A read error, or a folder reached through another user's link, keeps the folder.
  if (ec || !ReachedByOwnLinks(folder.string())) return;
  fs::remove(folder, ec);  // refuses a folder that still holds other files
}

bool DeleteLogRow(const std::string& row) {
  const fs::path file = LogRowPath(row);
  const bool removed = RemoveFile(file.string());
  // Tried even when the file could not be deleted; the folder only goes once no LOG file is left
  // in it.
  RemoveEmptyDayFolder(file);
  return removed;
}

LogImport PrepareLogImport(const std::string& chosenPath, int filterIndex) {
  LogImport imp;
  imp.source = chosenPath;
  // Any case, as the open dialog lists them.
  std::string ext = fs::path(chosenPath).extension().string();
  // Uppercased so that "x.tes" and "x.Tes" pass the TES filter.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!((filterIndex == kLogImportFilterTes && ext == ".TES") ||
        (filterIndex == kLogImportFilterTk2 && ext == ".TK2"))) {
    imp.result = LOGIMP_ERR_TYPE;
    return imp;
  }
  imp.tk2 = filterIndex == kLogImportFilterTk2;
  LogRecordFile in;
  const LogRecordFile::Opened opened = in.Open(chosenPath);
  // Other open results still go on, but without a size they fail at the record or header check
  // below.
  if (opened == LogRecordFile::Opened::CannotOpen || opened == LogRecordFile::Opened::NotAFile) {
    imp.result = LOGIMP_ERR_OPEN;
    return imp;
  }
  std::error_code ec;
  const bool sized = opened == LogRecordFile::Opened::Ok;  // else its size could not be taken
  const uint64_t size = in.Size();
  unsigned char record[kTesRecordSize];
  if (!imp.tk2) {
    // A TES file must hold at least one whole record; all of it, whatever its length, is then
    // copied.
    if (!sized || !in.ReadBytesAt(0, record, sizeof record)) {
      imp.result = LOGIMP_ERR_TES_RECORD;
      return imp;
    }
    imp.offset = 0;
    imp.length = size;
  } else {
    unsigned char header[kTk2HeaderSize];
    if (!sized || !in.ReadBytesAt(0, header, sizeof header)) {
      imp.result = LOGIMP_ERR_TK2_HEADER;
      return imp;
    }
    const unsigned char* n = header + kTk2RecordCountOffset;
    // Little-endian count in the 1024-byte header. E.g. bytes 03 00 00 00 give 3 records, and a
    // length of 3 * kTesRecordSize bytes starting at offset 1024.
    const uint64_t records = static_cast<uint64_t>(n[0]) | (static_cast<uint64_t>(n[1]) << 8) |
                             (static_cast<uint64_t>(n[2]) << 16) | (static_cast<uint64_t>(n[3]) << 24);
    if (records == 0) {
      imp.result = LOGIMP_ERR_TK2_HEADER;
      return imp;
    }
    // Checked before anything is written: a short file never leaves a partial LOG file behind.
    if (size < kTk2HeaderSize + records * kTesRecordSize || !in.ReadBytesAt(kTk2HeaderSize, record, sizeof record)) {
      imp.result = LOGIMP_ERR_TK2_RECORDS;
      return imp;
    }
    // Only the counted records are copied; any bytes after them in the file are left out.
    imp.offset = kTk2HeaderSize;
    imp.length = records * kTesRecordSize;
  }
  const TesRecord first = ReadTesRecord(record);
  // A bad time would name a folder like "20000000": refuse the file instead.
  if (!IsPlausibleTesTime(first.time)) {
    imp.result = imp.tk2 ? LOGIMP_ERR_TK2_RECORDS : LOGIMP_ERR_TES_RECORD;
    return imp;
  }
  std::string day, file;
  NamesForRecord(first.time, day, file);
  const fs::path device = LogDeviceFolder();
  imp.dayFolder = ResolveDevicePath(device.string(), {day});
  imp.target = ResolveDevicePath(device.string(), {day, file});
  // ResolveDevicePath may match existing names in another case, so row is built from the resolved
  // target rather than from day and file.
  imp.row = imp.target.parent_path().filename().string() + "/" + imp.target.filename().string();
  if (fs::exists(imp.target, ec)) {
    // The chosen file is itself the device file at that name; copying it onto itself is skipped.
    if (fs::equivalent(imp.source, imp.target, ec) && !ec) {
      imp.result = LOGIMP_SAME_FILE;
      return imp;
    }
    // Read only when the target exists. Identical content leaves targetDiffers false, so no
    // replace question is needed.
    imp.targetDiffers = !SameContent(imp.source, imp.offset, imp.length, imp.target);
  }
  imp.result = LOGIMP_OK;
  return imp;
}

LogImportResult CommitLogImport(const LogImport& imp) {
  // A failed preparation, or SAME_FILE, is handed back unchanged and nothing is written.
  if (imp.result != LOGIMP_OK) return imp.result;
  std::error_code ec;
  bool createdDay = false;
  // Another user's link as the day folder (or on the way to it) is no folder of the device's.
  if (!ReachedByOwnLinks(imp.dayFolder.string(), LastName::Follow))
    return imp.tk2 ? LOGIMP_ERR_TK2_FOLDER : LOGIMP_ERR_TES_FOLDER;
  if (!fs::is_directory(imp.dayFolder, ec)) {
    fs::create_directory(imp.dayFolder, ec);  // one level: the device folder must be there
    if (ec) return imp.tk2 ? LOGIMP_ERR_TK2_FOLDER : LOGIMP_ERR_TES_FOLDER;
    // Only a folder made here is removed on failure; an existing day folder is never touched.
    createdDay = true;
  }
  // A failure leaves no day folder it made (an emptied one would show as a day without tracks).
  auto failed = [&](LogImportResult r) {
    if (createdDay) fs::remove(imp.dayFolder, ec);  // only ever removes an empty folder
    return r;
  };
  const LogImportResult writeFailed = imp.tk2 ? LOGIMP_ERR_TK2_WRITE : LOGIMP_ERR_TES_COPY;
  LogRecordFile in;
  // The source is opened again because the prepare step's file has gone out of scope. For TES
  // files, every failure after the folder check reports TES_COPY.
  if (in.Open(imp.source.string()) != LogRecordFile::Opened::Ok)
    return failed(imp.tk2 ? LOGIMP_ERR_OPEN : LOGIMP_ERR_TES_COPY);
  {
    AtomicFile out;
    if (!out.Open(imp.target.string())) return failed(imp.tk2 ? LOGIMP_ERR_TK2_CREATE : LOGIMP_ERR_TES_COPY);
    std::string buf(kChunk, '\0');
    bool ok = true;
    // The loop stops at the first failed read or write; nothing reaches the target name unless
    // Commit succeeds.
    for (uint64_t done = 0; done < imp.length && ok;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(imp.length - done, kChunk));
      ok = in.ReadBytesAt(imp.offset + done, buf.data(), n) && out.Write(buf.data(), n);
      done += n;
    }
    if (ok && out.Commit()) return LOGIMP_OK;
  }  // the temporary file goes with `out`, before the folder is removed
  return failed(writeFailed);
}

const char* LogImportMessage(LogImportResult result) {
  // Each error maps to the code the header lists beside it; OK and SAME_FILE need no message.
  switch (result) {
    case LOGIMP_OK:
    case LOGIMP_SAME_FILE:
      return "";
    case LOGIMP_ERR_TYPE:
      return "Invalid LOG File type.";
    case LOGIMP_ERR_OPEN:
      return "Copy LOG File to device failed.(1)";
    case LOGIMP_ERR_TES_RECORD:
      return "Copy LOG File to device failed.(2)";
    case LOGIMP_ERR_TES_FOLDER:
      return "Copy LOG File to device failed.(3)";
    case LOGIMP_ERR_TES_COPY:
      return "Copy LOG File to device failed.(4)";
    case LOGIMP_ERR_TK2_HEADER:
      return "Copy LOG File to device failed.(TK2_2)";
    case LOGIMP_ERR_TK2_RECORDS:
      return "Copy LOG File to device failed.(TK2_3)";
    case LOGIMP_ERR_TK2_FOLDER:
      return "Copy LOG File to device failed.(TK2_4)";
    case LOGIMP_ERR_TK2_CREATE:
      return "Copy LOG File to device failed.(TK2_5)";
    case LOGIMP_ERR_TK2_WRITE:
      return "Copy LOG File to device failed.(TK2_6)";
  }
  // Reached only for a value outside the enum.
  return "";
}

std::string LogImportReplaceQuestion(const LogImport& imp) {
  // Names the row that would be replaced, as it appears in the listing.
  return "The device already holds a different LOG file " + imp.row + ".\nReplace it?";
}
