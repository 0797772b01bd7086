/*
 * Reads a section file's records, which follow its 512-byte header, into TrackRows in the given
 * zone; the form without a zone uses CurrentZone. The caller supplies the point count, and a file
 * holding fewer records ends with TAP_READ_RECORD_FAILED.
 */
#include "shapefile/TapTrackReader.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "convert/ConvertCommon.h"
#include "device/LogRecordFile.h"
#include "device/TesRecord.h"

namespace {
constexpr size_t kChunkRecords = 64 * 1024;
}  // namespace

TapReadResult ReadTapTrackRows(const std::string& path, int pointCount, std::vector<TrackRow>& rows) {
  return ReadTapTrackRows(path, pointCount, CurrentZone(), rows);
}

TapReadResult ReadTapTrackRows(const std::string& path, int pointCount, const RunZone& zone,
                               std::vector<TrackRow>& rows) {
  rows.clear();
  LogRecordFile file;
  const LogRecordFile::Opened opened = file.Open(path, kTrackFileHeaderSize);
  if (opened == LogRecordFile::Opened::CannotOpen) return TAP_READ_OPEN_FAILED;
  if (opened == LogRecordFile::Opened::NotAFile) return TAP_READ_NOT_REGULAR;
  unsigned char header[kTrackFileHeaderSize];
  if (opened != LogRecordFile::Opened::Ok || !file.ReadHead(header, sizeof header)) return TAP_READ_HEADER_FAILED;

  // A count of 0 or below reads nothing and returns TAP_READ_OK.
  const size_t wanted = pointCount > 0 ? static_cast<size_t>(pointCount) : 0;
  // The count comes from a header: reserve no more than the file can hold.
  const size_t inFile = static_cast<size_t>(file.Records());
  try {
    rows.reserve(std::min(wanted, inFile));
  } catch (const std::bad_alloc&) {
    return TAP_READ_RECORD_FAILED;
  } catch (const std::length_error&) {
    return TAP_READ_RECORD_FAILED;
  }

  std::vector<unsigned char> bytes(std::min(wanted, kChunkRecords) * kTesRecordSize);
  while (rows.size() < wanted) {
    const size_t ask = std::min(wanted - rows.size(), kChunkRecords);
    const long read = file.ReadRecords(bytes.data(), ask);
    const size_t got = read > 0 ? static_cast<size_t>(read) : 0;
    for (size_t i = 0; i < got; ++i)
      rows.push_back(MakeTrackRow(ReadTesRecord(bytes.data() + i * kTesRecordSize), rows.empty(), zone.hours));
    // Rows read before a short read stay in rows.
    if (got < ask) return TAP_READ_RECORD_FAILED;
  }
  return TAP_READ_OK;
}
