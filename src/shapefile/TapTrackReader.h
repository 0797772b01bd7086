// Reads a LOG-section track file (.tap) of the shapefile tool into track rows: a 512-byte
// TrackFileHeader, then the section's LOG records unchanged. The header's fields are not needed
// here (the tool window shows them), so this reader only steps over it.
#pragma once

#include <string>
#include <vector>

#include "convert/TrackRows.h"
#include "sections/TrackSection.h"  // kTrackFileHeaderSize

enum TapReadResult : int {
  TAP_READ_OK = 0,
  TAP_READ_OPEN_FAILED = 1,
  TAP_READ_HEADER_FAILED = 2,
  TAP_READ_RECORD_FAILED = 3,  // the rows read so far stay in `rows`
  TAP_READ_NOT_REGULAR = 4,    // a folder, FIFO or device at the name: nothing read
};

// Reads `pointCount` records (a negative count reads none) into `rows`, times decoded into local
// time in `zone`; reads no global. The first row always starts a section. The form without a
// zone refreshes the zone first (the user-interface thread's).
TapReadResult ReadTapTrackRows(const std::string& path, int pointCount, const RunZone& zone,
                               std::vector<TrackRow>& rows);
TapReadResult ReadTapTrackRows(const std::string& path, int pointCount, std::vector<TrackRow>& rows);
