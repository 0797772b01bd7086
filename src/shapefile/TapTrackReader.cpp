#include "shapefile/TapTrackReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "convert/ConvertCommon.h"
#include "device/TesRecord.h"

namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
constexpr size_t kChunkRecords = 64 * 1024;
}  // namespace

TapReadResult ReadTapTrackRows(const std::string& path, int pointCount, std::vector<TrackRow>& rows) {
  rows.clear();
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return TAP_READ_OPEN_FAILED;
  unsigned char header[kTrackFileHeaderSize];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return TAP_READ_HEADER_FAILED;

  const size_t wanted = pointCount > 0 ? static_cast<size_t>(pointCount) : 0;
  // The count comes from a header: reserve no more than the file can hold.
  struct stat st = {};
  size_t inFile = 0;
  if (fstat(fileno(file.get()), &st) == 0 && st.st_size > static_cast<off_t>(kTrackFileHeaderSize))
    inFile = static_cast<size_t>(st.st_size - static_cast<off_t>(kTrackFileHeaderSize)) / kTesRecordSize;
  try {
    rows.reserve(std::min(wanted, inFile));
  } catch (const std::bad_alloc&) {
    return TAP_READ_RECORD_FAILED;
  } catch (const std::length_error&) {
    return TAP_READ_RECORD_FAILED;
  }
  RefreshZoneOffset();

  std::vector<unsigned char> bytes(std::min(wanted, kChunkRecords) * kTesRecordSize);
  while (rows.size() < wanted) {
    const size_t ask = std::min(wanted - rows.size(), kChunkRecords);
    const size_t got = std::fread(bytes.data(), 1, ask * kTesRecordSize, file.get()) / kTesRecordSize;
    for (size_t i = 0; i < got; ++i)
      rows.push_back(MakeTrackRow(ReadTesRecord(bytes.data() + i * kTesRecordSize), rows.empty()));
    if (got < ask) return TAP_READ_RECORD_FAILED;
  }
  return TAP_READ_OK;
}
