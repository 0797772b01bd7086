// One conversion: zone fixed for the target, LOG loaded into rows, the target's writer called;
// and the table of the formats, one row each, which the format combo and the loader read too.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

// How the rows' times and the zone globals are set around a writer.
enum class RowTime {
  Local,           // rows and writer in the user's zone
  Utc,             // rows and writer in UTC; the user's zone is restored afterwards
  UtcRowsLocalZone // rows in UTC; the user's zone back in force before the writer (TK2 header)
};

struct WriterEntry {
  TargetFormat type;
  const char* text;  // the format combo's entry
  RowTime time;
  bool pushRows;  // the writer reads g_pushRows, which the loader then fills
  ConvertResult (*write)(const std::string& logPath, int threeD);
};

// The writers, one row per format in the order of their types 1, 2, .. (see Dispatcher.cpp);
// TargetFormatCount() of ConvertTypes.h is their number. Nullptr for a type without a writer.
const WriterEntry* FindWriter(int type);

// Refreshes the zone (RefreshZoneOffset), loads the rows and runs the writer of `type`.
// A type outside the table gives CONV_ERR_UNKNOWN_TARGET without touching the LOG file.
ConvertResult ConvertTrack(int type, const std::string& logPath, int threeD);
