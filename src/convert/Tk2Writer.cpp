/*
 * Writes a TK2 track file. It names the file from the first row's time shifted into the request's
 * zone and writes a 1024-byte header whose totals come from one pass over all rows. It then
 * streams the rows' records in chunks of 4096 and copies the finished file into up to two folders
 * of the desktop application. The header is a zero-filled array with little-endian fields at fixed
 * offsets, so unset bytes and the rest of any short text stay zero. The TrackRowSetRelease taken
 * first frees the rows on every return.
 */
#include "convert/Tk2Writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "common/Format.h"
#include "common/Geodesy.h"
#include "common/Time.h"
#include "convert/TrackRows.h"
#include "device/TesRecord.h"
#include "platform/FileCopy.h"
#include "platform/OutputFile.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t kHeaderSize = 1024;
// Byte offsets of the header fields. The text widths given where they are written (16, 20, 20, 40,
// 20 and 27 bytes) end exactly at the next field or leave zero gaps.
constexpr size_t kMagicAt = 0, kFormatVersionAt = 16, kFirmwareAt = 20, kWriterVersionAt = 24;
constexpr size_t kDeviceNameAt = 30, kDeviceInfoAt = 50, kDeviceNumberAt = 70, kConvertedAt = 110;
constexpr size_t kZoneSignAt = 430, kZoneHoursAt = 431, kZoneMinutesAt = 432, kFirstPointAt = 433;
constexpr size_t kRecordCountAt = 460, kTotalSecondsAt = 464, kTotalMetresAt = 468, kPushCountAt = 472;

using Header = std::array<unsigned char, kHeaderSize>;

// Little-endian, lowest byte first: 0x01020304 is stored as 04 03 02 01.
void PutU32(Header& h, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Stores the float's IEEE-754 bit pattern as a u32, so 1.0f (bits 0x3F800000) becomes 00 00 80 3F.
void PutFloat(Header& h, size_t at, float v) {
  PutU32(h, at, std::bit_cast<uint32_t>(v));
}

// At most width - 1 bytes, so the field always keeps its terminator.
void PutText(Header& h, size_t at, size_t width, std::string_view text) {
  // Nothing is written past the text because the header starts zero-filled: a 25-byte text in a
  // 20-byte field keeps its first 19 bytes and a zero.
  const size_t n = std::min(text.size(), width - 1);
  std::memcpy(h.data() + at, text.data(), n);
}

// NaN and negatives fail the test and give 0, values at or above the u32 maximum saturate, and
// fractions are dropped (1234.9 gives 1234).
uint32_t ClampU32(double v) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

// The record of a row. Positions are rounded, not truncated: degrees x 1e7 of a value that came
// from an integer / 1e7 often lands just below that integer, and truncation would move the point.
TesRecord RecordOf(const TrackRow& r) {
  TesRecord rec;
  // The record keeps only the new-track and push flags; shake is not written back.
  rec.flags = static_cast<uint16_t>((r.newTrack ? TES_FLAG_NEW_TRACK : 0) | (r.push ? TES_FLAG_PUSH : 0));
  rec.time = PackTesTime(r.year, r.month, r.day, r.hour, r.minute, r.second);
  // For example, 25.033 degrees becomes 250330000.
  rec.latitude = static_cast<int32_t>(std::lround(r.lat * 1e7));
  rec.longitude = static_cast<int32_t>(std::lround(r.lon * 1e7));
  rec.altitude = static_cast<int16_t>(r.alt);
  return rec;
}

struct Totals {
  uint64_t seconds = 0;
  double km = 0;
  uint32_t push = 0;
};

// Over consecutive rows of the whole LOG, section borders included.
Totals SumTotals(const std::vector<TrackRow>& rows) {
  Totals t;
  // Only read once i > 0, so its zero start never enters the sum.
  TesRecord prev{};
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackRow& r = rows[i];
    const TesRecord rec = RecordOf(r);
    if (r.push) ++t.push;
    if (i > 0) {
      const TrackRow& p = rows[i - 1];
      // Gaps between tracks count toward the time, because neighbours are summed across track
      // borders.
      t.seconds += static_cast<uint64_t>(SecondsBetweenRows(r, p));
      // Measured between the rounded record positions, so the distance matches the coordinates the
      // file actually holds.
      t.km += DistanceKm(prev.latitude * 1e-7, prev.longitude * 1e-7, rec.latitude * 1e-7, rec.longitude * 1e-7);
    }
    prev = rec;
  }
  return t;
}

Header BuildHeader(const ConvertRequest& q, size_t rowCount, const CalendarTime& firstLocal, const Totals& totals) {
  Header h{};
  PutText(h, kMagicAt, 16, "ZarvelLogTK2");
  PutFloat(h, kFormatVersionAt, 1.0f);
  PutFloat(h, kFirmwareAt, static_cast<float>(q.firmwareVersion));
  PutFloat(h, kWriterVersionAt, 1.3f);
  PutText(h, kDeviceNameAt, 20, q.deviceNameBytes);
  PutText(h, kDeviceInfoAt, 20, q.deviceInfoBytes);
  // Right-aligned in ten characters, e.g. device 42 becomes eight spaces and "42".
  PutText(h, kDeviceNumberAt, 40, Format("%10u", static_cast<unsigned>(q.deviceNumber)));

  // One buffer serves both date texts. The conversion time is formatted with '_' for both
  // separators.
  char text[kDateTimeRoom];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // If localtime_r fails, the conversion-time field stays zero.
  if (localtime_r(&now, &tm)) {
    const CalendarTime converted{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    PutText(h, kConvertedAt, 20, std::string_view(text, PutDateTime(text, converted, '_', '_') - text));
  }

  // The sign byte follows the written zone too, so the three bytes and the text always agree.
  const WrittenZone zone = ZoneAsWritten(q.zoneHours);
  // 255 marks a zone west of UTC and 1 any other.
  h[kZoneSignAt] = zone.negative ? 255 : 1;
  h[kZoneHoursAt] = static_cast<unsigned char>(zone.hours);
  h[kZoneMinutesAt] = static_cast<unsigned char>(zone.minutes);
  PutText(h, kFirstPointAt, 27, std::string_view(text, PutZonedDateTime(text, firstLocal, q.zoneHours) - text));

  PutU32(h, kRecordCountAt, static_cast<uint32_t>(rowCount));
  PutU32(h, kTotalSecondsAt, ClampU32(static_cast<double>(totals.seconds)));
  // Kilometres to whole metres: 12.3456 km gives 12345.
  PutU32(h, kTotalMetresAt, ClampU32(totals.km * 1000));
  PutU32(h, kPushCountAt, totals.push);
  return h;
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  // A failed check counts as not a folder.
  return fs::is_directory(p, ec) && !ec;
}

// Results are ignored: the desktop application's copy is a convenience.
void CopyInto(const fs::path& file, const fs::path& folder) {
  (void)CopyFileWhole(file.string(), (folder / file.filename()).string());
}

// The documents sub-folder when it exists, else the TK2 folder below the application's setting.
void CopyStep(const fs::path& file, const fs::path& documentsSub, const std::string& setting) {
  // A step makes at most one copy, and the documents sub-folder wins over the setting.
  if (!documentsSub.empty() && IsFolder(documentsSub)) {
    CopyInto(file, documentsSub);
    return;
  }
  if (setting.empty()) return;
  const fs::path base(setting);
  // A relative setting would resolve against the start folder, i.e. onto the device.
  if (!base.is_absolute()) return;
  CopyInto(file, base / "TK2");
}

void CopyToDesktopApp(const ConvertRequest& q, const fs::path& file) {
  // A relative documents folder is treated like a missing one, so both steps fall back to their
  // settings.
  const fs::path docs = q.myDocumentsDir.empty() ? fs::path() : fs::path(q.myDocumentsDir);
  const bool haveDocs = !docs.empty() && docs.is_absolute();
  CopyStep(file, haveDocs ? docs / "VYL" / "TK2" : fs::path(), q.voyalumaInstallDir);
  CopyStep(file, haveDocs ? docs / "[VYL]" / "database" / "raw" : fs::path(), q.voyalumaDbDir);
}
}  // namespace

ConvertResult WriteTk2(const ConvertRequest& q, TrackRowSet& set) {
  // Taken before any check so that even the empty-rows return frees the set.
  const TrackRowSetRelease release{set};
  const std::vector<TrackRow>& rows = set.rows;
  // Returns before any file is created.
  if (rows.empty()) return CONV_ERR_LOG_DATA;

  // The rows hold year - 2000 in UTC. The full year shifted into the user's zone gives both the
  // file name and the header's first-point text.
  CalendarTime firstLocal = WithFullYear(rows.front().Calendar());
  ShiftByZone(firstLocal, q.zoneHours);
  char stamp[kDateTimeRoom];
  // The name is "TK2_", the 14-digit stamp and ".tk2".
  const std::string name = "TK2_" + std::string(stamp, PutStamp(stamp, firstLocal)) + ".tk2";

  OutputFile out;
  // The folder is joined by plain concatenation, so outputDir must already end with a separator.
  if (!out.Open(q.outputDir + name, OutputFile::Binary)) return CONV_ERR_OPEN_TARGET;
  // SumTotals walks every row before any record is written, because the header goes first.
  const Header header = BuildHeader(q, rows.size(), firstLocal, SumTotals(rows));
  out.WriteBytes(header.data(), header.size());

  constexpr size_t kChunkRecords = 4096;
  // Allocated once at 4096 records. Each full chunk is written and the stream checked before the
  // buffer is reused.
  std::string chunk(kChunkRecords * kTesRecordSize, '\0');
  size_t used = 0;
  for (const TrackRow& r : rows) {
    WriteTesRecord(RecordOf(r), reinterpret_cast<unsigned char*>(chunk.data()) + used);
    used += kTesRecordSize;
    if (used == chunk.size()) {
      out.WriteBytes(chunk.data(), used);
      used = 0;
      if (out.Failed()) return CONV_ERR_OPEN_TARGET;
    }
  }
  // The tail of 0 to 4095 records, after which Close's result decides the return.
  out.WriteBytes(chunk.data(), used);
  if (!out.Close()) return CONV_ERR_OPEN_TARGET;

  // Copies are made only after a successful close.
  CopyToDesktopApp(q, fs::path(q.outputDir + name));
  return CONV_OK;
}
