// Section files (.tef/.tap: a 512-byte header and LOG records) and their three readers: the
// header, the report's reader and the shapefile tool's reader; the same bytes also go through the
// splitter that cuts a LOG file into sections.
#include <climits>
#include <vector>

#include "FuzzSupport.h"
#include "convert/ConvertCommon.h"
#include "convert/TrackRows.h"
#include "report/ReportTrack.h"
#include "sections/TrackSection.h"
#include "shapefile/TapTrackReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDevice();
  const fuzz::fs::path path = fuzz::Output() / "20130325_102030.tef";
  fuzz::WriteBytes(path, fuzz::Bytes(data, size));
  TrackFileHeader header;
  if (ReadTrackFileHeader(path, header) == TrackFileHeaderRead::Ok) {
    // The stored count, and the count the file really holds, as the windows pass them.
    const unsigned stored = static_cast<unsigned>(header.pointCount);
    const unsigned held = size >= kTrackFileHeaderSize ? static_cast<unsigned>((size - kTrackFileHeaderSize) / 16) : 0;
    for (unsigned count : {stored, held}) {
      ReportTrack track;
      ReportTrackStats stats;
      ReadReportTrack(path, count, track, stats);
      std::vector<TrackRow> rows;
      ReadTapTrackRows(path.string(), count > INT_MAX ? -1 : static_cast<int>(count), rows);
    }
  }
  SectionSplitOptions options;
  options.maxPoints = size % 7;  // 0 is no limit
  options.countShake = (size & 1) != 0;
  OutputNameClaims names;
  SplitTesFile(path, fuzz::Output() / "split", options, names);
  return 0;
}
