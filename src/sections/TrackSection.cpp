/*
 * Cuts a device LOG file into section files and reads their headers back. SplitTesFile reads the
 * LOG in chunks of records and decides at each record whether a new section starts. It counts
 * points, pushes and shakes, and appends the raw record bytes to an in-memory body. When a section
 * ends, the finish step encodes a TrackFileHeader from those counts and the first and last local
 * times, then writes header and body together. ScanLogSections splits every row from
 * ListSectionLogRows through one shared OutputNameClaims, so names stay distinct across files.
 */
#include "sections/TrackSection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "common/Format.h"
#include "common/Settings.h"
#include "common/Units.h"
#include "device/LogRecordFile.h"
#include "device/LogStore.h"
#include "platform/OutputFile.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadChunkRecords = 4096;
// Subtracting this from a seconds-since-2000 count gives seconds since 1970.
constexpr int64_t kUnixEpochSince2000 = -946684800;  // 1970-01-01 counted from 2000-01-01

// The low byte goes first whatever the host's byte order, so a header reads alike on every
// machine.
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint16_t Get16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Writes no terminator. EncodeTrackFileHeader zeroes the buffer first and stores at most 15 of 16
// magic bytes and 26 of 27 text bytes, so each of its fields ends in a zero.
void PutText(unsigned char* p, const std::string& text, size_t maxChars) {
  std::memcpy(p, text.data(), std::min(text.size(), maxChars));
}
// With no zero byte in the field, all maxChars bytes are taken, so a damaged header still yields a
// bounded string.
std::string GetText(const unsigned char* p, size_t maxChars) {
  const void* zero = std::memchr(p, 0, maxChars);
  const size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - p) : maxChars;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

void EncodeTrackFileHeader(const TrackFileHeader& h, unsigned char out[kTrackFileHeaderSize]) {
  namespace o = TrackFileHeaderOffset;
  std::memset(out, 0, kTrackFileHeaderSize);
  PutText(out + o::kMagic, h.magic, 15);
  Put16(out + o::kZoneHundredths, static_cast<uint16_t>(h.zoneHundredths));
  PutText(out + o::kStartText, h.startText, kTrackFileTextLength);
  PutText(out + o::kEndText, h.endText, kTrackFileTextLength);
  Put32(out + o::kStartTime, static_cast<uint32_t>(h.startTime));
  Put32(out + o::kEndTime, static_cast<uint32_t>(h.endTime));
  Put32(out + o::kPointCount, static_cast<uint32_t>(h.pointCount));
  Put32(out + o::kPushCount, static_cast<uint32_t>(h.pushCount));
  Put32(out + o::kShakeCount, static_cast<uint32_t>(h.shakeCount));
}

TrackFileHeader DecodeTrackFileHeader(const unsigned char in[kTrackFileHeaderSize]) {
  namespace o = TrackFileHeaderOffset;
  TrackFileHeader h;
  // Reads all 16 magic bytes, one more than the encoder writes, so a magic with no zero in its
  // field comes back as 16 characters.
  h.magic = GetText(in + o::kMagic, 16);
  h.zoneHundredths = static_cast<int16_t>(Get16(in + o::kZoneHundredths));
  h.startText = GetText(in + o::kStartText, kTrackFileTextLength);
  h.endText = GetText(in + o::kEndText, kTrackFileTextLength);
  h.startTime = static_cast<int32_t>(Get32(in + o::kStartTime));
  h.endTime = static_cast<int32_t>(Get32(in + o::kEndTime));
  h.pointCount = static_cast<int32_t>(Get32(in + o::kPointCount));
  h.pushCount = static_cast<int32_t>(Get32(in + o::kPushCount));
  h.shakeCount = static_cast<int32_t>(Get32(in + o::kShakeCount));
  return h;
}

TrackFileHeaderRead ReadTrackFileHeader(const fs::path& path, TrackFileHeader& header) {
  LogRecordFile file;
  // Only CannotOpen counts as an open failure here; any other Opened value goes on to ReadHead,
  // whose failure reports ReadFailed.
  if (file.Open(path.string(), kTrackFileHeaderSize) == LogRecordFile::Opened::CannotOpen)
    return TrackFileHeaderRead::OpenFailed;
  unsigned char bytes[kTrackFileHeaderSize];
  if (!file.ReadHead(bytes, sizeof bytes)) return TrackFileHeaderRead::ReadFailed;
  header = DecodeTrackFileHeader(bytes);
  return TrackFileHeaderRead::Ok;
}

int32_t MakeLocalTimeValue(int year, int month, int day, int hour, int minute, int second) {
  const int64_t v = SecondsSince2000(year, month, day, hour, minute, second) - kUnixEpochSince2000;
  // A result below 0 (before 1970) or above INT32_MAX gives -1.
  if (v < 0 || v > INT32_MAX) return -1;
  return static_cast<int32_t>(v);
}

int32_t MakeLocalTimeValue(const CalendarTime& t) {
  return MakeLocalTimeValue(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

int16_t ZoneHundredths(double zoneHours) {
  if (!std::isfinite(zoneHours)) return 0;
  return static_cast<int16_t>(std::trunc(std::clamp(zoneHours * 100.0, -2400.0, 2400.0)));
}

std::string TrackFileTimeText(const CalendarTime& t, double zoneHours) {
  char buf[kDateTimeRoom];
  const char* end = PutZonedDateTime(buf, t, zoneHours);
  // Damaged time fields can widen a number; the field holds 26 characters.
  return std::string(buf, std::min<size_t>(static_cast<size_t>(end - buf), kTrackFileTextLength));
}

std::string SectionFileName(const CalendarTime& t, const std::string& extension) {
  char buf[kDateTimeRoom];
  // PutDateTime returns the end of what it wrote, so the name holds exactly the formatted
  // characters, with '_' only between date and time.
  return std::string(buf, PutDateTime(buf, t, kNoSeparator, '_', kNoSeparator)) + extension;
}

SectionSplit SplitTesFile(const fs::path& logFile, const fs::path& outputFolder, const SectionSplitOptions& options,
                          OutputNameClaims& names) {
  return SplitTesFile(logFile, outputFolder, options, CurrentZone(), names);
}

SectionSplit SplitTesFile(const fs::path& logFile, const fs::path& outputFolder, const SectionSplitOptions& options,
                          const RunZone& zone, OutputNameClaims& names) {
  SectionSplit out;
  std::error_code ec;
  // A size that cannot be read sets statusUnreadable as well as SPLIT_ERR_OPEN, which tells it
  // apart from a file that exists but does not open.
  const uintmax_t size = fs::file_size(logFile, ec);
  if (ec) {
    out.statusUnreadable = true;
    out.result = SPLIT_ERR_OPEN;
    return out;
  }
  if (size < kTesRecordSize) {
    out.result = SPLIT_ERR_SHORT;
    return out;
  }
  // Whole records only: 2.5 records' worth of bytes gives 2, and the partial tail is never read.
  const uintmax_t records = size / kTesRecordSize;
  LogRecordFile in;
  if (in.Open(logFile.string()) != LogRecordFile::Opened::Ok) {
    out.result = SPLIT_ERR_OPEN;
    return out;
  }

  const int32_t limit = options.maxPoints > 0 ? options.maxPoints : INT32_MAX;
  TrackFileHeader header;
  header.zoneHundredths = ZoneHundredths(zone.hours);
  LogSection section;
  std::string body;  // the open section's records
  // Local time of the last record appended. finish takes the end time and end text from it, so
  // finish must run before previous moves on to the next section's first record.
  CalendarTime previous;
  OutputFile file;

  // The header is encoded ahead of body in a freshly opened file, and the section joins
  // out.sections only after Close succeeds, so out.sections lists only files that closed without
  // error.
  auto finish = [&]() -> SectionSplitResult {
    section.endTime = MakeLocalTimeValue(previous);
    header.endText = TrackFileTimeText(previous, zone.hours);
    header.startTime = section.startTime;
    header.endTime = section.endTime;
    header.pointCount = section.pointCount;
    header.pushCount = section.pushCount;
    header.shakeCount = section.shakeCount;
    unsigned char bytes[kTrackFileHeaderSize];
    EncodeTrackFileHeader(header, bytes);
    const fs::path path = outputFolder / section.fileName;
    // Made again from the LOG at every scan: a crash costs nothing a flush would keep.
    if (!file.Open(path.string(), OutputFile::Binary, Durability::NotFlushed)) return SPLIT_ERR_CREATE;
    file.WriteBytes(bytes, sizeof bytes);
    file.WriteBytes(body.data(), body.size());
    if (!file.Close()) return SPLIT_ERR_WRITE;  // a section file of an earlier run stays whole
    out.sections.push_back(section);
    return SPLIT_OK;
  };

  // One buffer is reused for every chunk, sized for no more records than the file has: 10 records
  // for a 10-record file, 4096 for a large one.
  std::vector<unsigned char> chunk(static_cast<size_t>(std::min<uintmax_t>(records, kReadChunkRecords)) *
                                   kTesRecordSize);
  for (uintmax_t i = 0; i < records;) {
    const size_t ask = static_cast<size_t>(std::min<uintmax_t>(records - i, kReadChunkRecords));
    const long read = in.ReadRecords(chunk.data(), ask);
    const size_t got = read > 0 ? static_cast<size_t>(read) : 0;
    // i advances here, once per record handled, so records read before a short read are still
    // processed.
    for (size_t k = 0; k < got; ++k, ++i) {
      const unsigned char* bytes = chunk.data() + k * kTesRecordSize;
      const TesRecord r = ReadTesRecord(bytes);
      if (i == 0) {
        out.haveFirstRecord = true;
        out.firstRecord = r;
      }
      const CalendarTime local = WithFullYear(DecodeTesTime(r.time, zone.hours));
      // With the default limit of 10000, the record that finds pointCount at 10000 opens the next
      // section, so no section exceeds the limit.
      const bool starts = i == 0 || (r.flags & TES_FLAG_NEW_TRACK) || section.pointCount >= limit;
      if (starts) {
        // A later start writes the previous section first. A failed write stops the split with
        // that error, and the sections already written stay in out.sections.
        if (i > 0) {
          out.result = finish();
          if (out.result != SPLIT_OK) return out;
        }
        section = LogSection{};
        // Names are claimed when a section starts. Two sections starting in the same second, in
        // this file or in another split under the same claims, get distinct names.
        section.fileName = names.Claim(SectionFileName(local, options.extension));
        section.startTime = MakeLocalTimeValue(local);
        header.startText = TrackFileTimeText(local, zone.hours);
        body.clear();
      }
      ++section.pointCount;
      if (r.flags & TES_FLAG_PUSH) ++section.pushCount;
      if (options.countShake && (r.flags & TES_FLAG_SHAKE_ON)) ++section.shakeCount;
      body.append(reinterpret_cast<const char*>(bytes), kTesRecordSize);
      previous = local;
    }
    // The records of this chunk were already appended, but the open section is never written.
    if (got < ask) {  // the file shrank under us or a read failed
      out.result = SPLIT_ERR_READ;
      return out;
    }
  }
  // The size check guarantees at least one record, so a section is open when the loop completes.
  out.result = finish();
  return out;
}

std::vector<std::string> ListSectionLogRows() {
  return ListSectionLogRows(LogDeviceFolder());
}

std::vector<std::string> ListSectionLogRows(const fs::path& device) {
  std::vector<std::string> days;
  std::error_code ec;
  // An error opening or stepping the device folder ends the listing with what was gathered so far.
  // Entries other than SYS, "." and ".." are taken as day folders without a type check.
  for (fs::directory_iterator it(device, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != "." && name != ".." && name != "SYS") days.push_back(name);
  }
  std::sort(days.begin(), days.end());
  std::vector<std::string> rows;
  for (const std::string& day : days) {
    std::vector<std::string> files;
    std::error_code dayEc;
    // An entry that is not a folder, or cannot be opened, yields no files because its iterator
    // starts with an error.
    for (fs::directory_iterator it(device / day, dayEc), end; !dayEc && it != end; it.increment(dayEc)) {
      std::error_code typeEc;
      const std::string name = it->path().filename().string();
      // If the entry's type cannot be read, is_directory reports false and the name is kept.
      if (IsLogFileName(name) && !it->is_directory(typeEc)) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
      std::error_code sizeEc;
      const uintmax_t size = fs::file_size(device / day / name, sizeEc);
      if (!sizeEc && size < kTesRecordSize) continue;  // an unknown size goes on to the split
      rows.push_back(day + "/" + name);
    }
  }
  return rows;
}

LogSectionScan ScanLogSections(const RunZone& zone, const fs::path& deviceFolder, const fs::path& workFolder) {
  LogSectionScan scan;
  OutputNameClaims names;
  const SectionSplitOptions options;
  for (const std::string& row : ListSectionLogRows(deviceFolder)) {
    SectionSplit split = SplitTesFile(deviceFolder / row, workFolder, options, zone, names);
    if (split.statusUnreadable) scan.unreadable.push_back(row);
    // Each file whose record 0 was read overwrites this, so the last such file wins.
    if (split.haveFirstRecord) {
      scan.haveFirstRecord = true;
      scan.firstRecord = split.firstRecord;
    }
    // SPLIT_ERR_OPEN and SPLIT_ERR_SHORT fall to default and keep earlier sections. An anySplit
    // set by an earlier file stays true after a clear.
    switch (split.result) {
      case SPLIT_OK:
        scan.anySplit = true;
        scan.sections.insert(scan.sections.end(), std::make_move_iterator(split.sections.begin()),
                             std::make_move_iterator(split.sections.end()));
        break;
      case SPLIT_ERR_WRITE:
      case SPLIT_ERR_READ:
      case SPLIT_ERR_CREATE:
        scan.sections.clear();
        break;
      default:
        break;
    }
  }
  return scan;
}

ManualCoordinates ManualCoordinatesOf(const TesRecord& r, bool imperial) {
  ManualCoordinates c;
  // Coordinates are stored in 1e-7 degree units: 251234567 gives 25.1234567, which %f shows as
  // 25.123457.
  const double lat = r.latitude / 1e7;
  const double lon = r.longitude / 1e7;
  if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return c;
  c.onGlobe = true;
  c.south = lat < 0;
  c.west = lon < 0;
  c.latitude = Format("%f", std::fabs(lat));
  c.longitude = Format("%f", std::fabs(lon));
  // The int cast cuts metres toward zero; feet keep four decimals.
  c.altitude = imperial ? Format("%.4f ft", r.altitude * kFeetPerMetre) : Format("%d", static_cast<int>(r.altitude));
  return c;
}
