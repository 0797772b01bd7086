/*
 * Reads the LOG's fixed-size records in chunks, decodes each, skips implausible ones and turns the
 * rest into track rows in the request's zone. When asked, it also copies the push rows into a
 * separate list. LoadTrack wraps Load so that memory failures become CONV_ERR_FAILED and any
 * failure leaves the set empty.
 */
#include "convert/LogLoader.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "convert/TrackRows.h"
#include "device/LogRecordFile.h"
#include "device/TesRecord.h"

namespace {
constexpr size_t kChunkRecords = 16384;

ConvertResult Load(const ConvertRequest& request, bool pushRows, TrackRowSet& set) {
  LogRecordFile file;
  switch (file.Open(request.logPath)) {
    case LogRecordFile::Opened::CannotOpen:
    case LogRecordFile::Opened::NotAFile:
      return CONV_ERR_OPEN_SOURCE;
    case LogRecordFile::Opened::SizeUnknown:
      return CONV_ERR_SEEK_SOURCE;
    case LogRecordFile::Opened::Ok:
      break;
  }
  const size_t inFile = static_cast<size_t>(file.Records());
  // A logPoints of 0 or less reads every whole record.
  size_t wanted = request.logPoints > 0 ? static_cast<size_t>(request.logPoints) : inFile;
  // A file that shrank since it was counted, or holds no whole record, cannot be read in full.
  if (wanted == 0 || wanted > inFile) return CONV_ERR_READ_SOURCE;

  std::vector<TrackRow>& rows = set.rows;
  rows.reserve(wanted);
  bool pendingStart = true;  // the first kept record starts a section whatever its flag says
  // Read in chunks: the rows are the only copy of the track held in memory.
  std::vector<unsigned char> chunk(kChunkRecords * kTesRecordSize);
  for (size_t done = 0; done < wanted;) {
    const size_t n = std::min(kChunkRecords, wanted - done);
    // A short read fails the whole load rather than keeping a partial track.
    if (file.ReadRecords(chunk.data(), n) != static_cast<long>(n)) return CONV_ERR_READ_SOURCE;
    for (size_t i = 0; i < n; ++i) {
      const TesRecord r = ReadTesRecord(chunk.data() + i * kTesRecordSize);
      if (!IsPlausibleTesRecord(r)) {
        // A skipped record's new-track flag is passed on to the next kept record.
        if (r.flags & TES_FLAG_NEW_TRACK) pendingStart = true;
        continue;
      }
      TrackRow row = MakeTrackRow(r, pendingStart, request.zoneHours);
      pendingStart = false;
      if (row.push) ++set.pushPoints;
      rows.push_back(row);
    }
    done += n;
  }
  if (rows.empty()) return CONV_ERR_LOG_DATA;
  // Push rows are copied only after every record is read, with room reserved for exactly the
  // counted number.
  if (pushRows && set.pushPoints > 0) {
    set.push.reserve(static_cast<size_t>(set.pushPoints));
    for (const TrackRow& row : rows)
      if (row.push) set.push.push_back(row);
  }
  return CONV_OK;
}
}  // namespace

LoadedTrack LoadTrack(const ConvertRequest& request, bool pushRows) {
  LoadedTrack loaded;
  try {
    loaded.result = Load(request, pushRows, loaded.rows);
  } catch (const std::bad_alloc&) {
    loaded.result = CONV_ERR_FAILED;
  } catch (const std::length_error&) {
    loaded.result = CONV_ERR_FAILED;
  }
  // Also drops rows kept before a failure midway.
  if (loaded.result != CONV_OK) {
    loaded.rows.Release();
    loaded.rows.pushPoints = 0;
  }
  return loaded;
}
