#include "convert/LogLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "common/Settings.h"
#include "convert/Dispatcher.h"
#include "convert/TrackRows.h"
#include "device/TesRecord.h"

namespace {
constexpr size_t kChunkRecords = 16384;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

ConvertResult Load(const std::string& logPath, int type) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(logPath.c_str(), "rb"));
  if (!file) return CONV_ERR_OPEN_SOURCE;
  // A folder opens for reading here (and "seeks" to an end near 2^63), not on the device's own
  // platform: it is no LOG file.
  struct stat st;
  if (fstat(fileno(file.get()), &st) != 0 || S_ISDIR(st.st_mode)) return CONV_ERR_OPEN_SOURCE;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return CONV_ERR_SEEK_SOURCE;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return CONV_ERR_SEEK_SOURCE;
  const size_t inFile = static_cast<size_t>(size) / kTesRecordSize;
  size_t wanted = g_nLogPoints > 0 ? static_cast<size_t>(g_nLogPoints) : inFile;
  // A file that shrank since it was counted, or holds no whole record, cannot be read in full.
  if (wanted == 0 || wanted > inFile) return CONV_ERR_READ_SOURCE;

  g_trackRows.reserve(wanted);
  g_nPushPoints = 0;
  bool pendingStart = true;  // the first kept record starts a section whatever its flag says
  // Read in chunks: the rows are the only copy of the track held in memory.
  std::vector<unsigned char> chunk(kChunkRecords * kTesRecordSize);
  for (size_t done = 0; done < wanted;) {
    const size_t n = std::min(kChunkRecords, wanted - done);
    if (std::fread(chunk.data(), kTesRecordSize, n, file.get()) != n) return CONV_ERR_READ_SOURCE;
    for (size_t i = 0; i < n; ++i) {
      const TesRecord r = ReadTesRecord(chunk.data() + i * kTesRecordSize);
      if (!IsPlausibleTesRecord(r)) {
        if (r.flags & TES_FLAG_NEW_TRACK) pendingStart = true;
        continue;
      }
      TrackRow row = MakeTrackRow(r, pendingStart);
      pendingStart = false;
      if (row.push) ++g_nPushPoints;
      g_trackRows.push_back(row);
    }
    done += n;
  }
  file.reset();
  if (g_trackRows.empty()) return CONV_ERR_LOG_DATA;
  g_nLogPoints = static_cast<int>(g_trackRows.size());
  const WriterEntry* writer = FindWriter(type);
  if (writer && writer->pushRows && g_nPushPoints > 0) {
    g_pushRows.reserve(static_cast<size_t>(g_nPushPoints));
    for (const TrackRow& row : g_trackRows)
      if (row.push) g_pushRows.push_back(row);
  }
  return CONV_OK;
}
}  // namespace

ConvertResult LoadTrackRows(const std::string& logPath, int type) {
  ReleaseTrackRows();
  g_nPushPoints = 0;
  ConvertResult result;
  try {
    result = Load(logPath, type);
  } catch (const std::bad_alloc&) {
    result = CONV_ERR_FAILED;
  } catch (const std::length_error&) {
    result = CONV_ERR_FAILED;
  }
  if (result != CONV_OK) ReleaseTrackRows();
  return result;
}
