// Reads a LOG file into the rows of one conversion.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

// Reads g_nLogPoints records (all whole records when it is 0 or more than the file holds is a
// read failure) into g_trackRows, decoding times with the zone now in g_dZoneHours; counts
// g_nPushPoints and, for a format whose writer reads them (its row in the dispatcher's table says
// so: the map pages), fills g_pushRows. Records with an impossible time or position are skipped
// (a following record inherits a skipped section start); g_nLogPoints is then the number of rows
// kept. Returns CONV_OK, 1, 2 or 3, CONV_ERR_LOG_DATA when no record is usable, CONV_ERR_FAILED
// when memory runs out. The rows are freed on every failure.
ConvertResult LoadTrackRows(const std::string& logPath, int type);
