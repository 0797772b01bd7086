// Reads a LOG file into the rows of one conversion.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

struct LoadedTrack {
  ConvertResult result = CONV_ERR_FAILED;
  TrackRowSet rows;  // empty unless CONV_OK
};

// Reads request.logPoints records of request.logPath (all whole records when it is 0; more than
// the file holds is a read failure) into rows, decoding times in request.zoneHours; counts the
// push records and, when pushRows (the map pages' writers read them), keeps them apart too.
// Records with an impossible time or position are skipped (a following record inherits a
// skipped section start). CONV_OK, 1, 2 or 3, CONV_ERR_LOG_DATA when no record is usable,
// CONV_ERR_FAILED when memory runs out; no rows are kept on a failure. Reads no global.
LoadedTrack LoadTrack(const ConvertRequest& request, bool pushRows);
