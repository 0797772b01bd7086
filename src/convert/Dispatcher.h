// One conversion: zone fixed for the target, LOG loaded into rows, the target's writer called;
// and the table of the formats, one row each, which the format combo and the loader read too.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

// The zones of the rows' times and of the writer.
enum class RowTime {
  Local,            // rows and writer in the user's zone
  Utc,              // rows and writer in UTC
  UtcRowsLocalZone  // rows in UTC; the writer in the user's zone (TK2 header)
};

struct WriterEntry {
  TargetFormat type;
  const char* text;  // the format combo's entry
  RowTime time;
  bool pushRows;  // the writer reads the push rows, which the loader then fills
  // Writes the rows (and releases them on every return) in the request's zone.
  ConvertResult (*write)(const ConvertRequest& request, TrackRowSet& rows);
};

// The writers, one row per format in the order of their types 1, 2, .. (see Dispatcher.cpp);
// TargetFormatCount() of ConvertTypes.h is their number. Nullptr for a type without a writer.
const WriterEntry* FindWriter(int type);

// One conversion of the request: the rows loaded in the zone its format's row says, the writer
// of its type run. Reads no setting and writes no global: safe on a worker. A type outside the
// table gives CONV_ERR_UNKNOWN_TARGET without touching the LOG file.
ConvertOutcome ConvertLog(const ConvertRequest& request);
// The message box text of an outcome: its result's, and an output refused as another user's link
// or as no regular file named with why.
std::string ConvertOutcomeMessage(const ConvertOutcome& outcome);
// What such a message adds after its text: a blank line, the name refused and why.
std::string RefusedNameLines(const std::string& name, bool asLink);
// Why a writer refused a name: another user's link, or no regular file.
const char* RefusalReason(bool asLink);
