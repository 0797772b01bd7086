// TK2 output (TK2_*.tk2), the track file of the maker's desktop application: a 1024-byte header
// and the LOG records rebuilt from the rows, then copies into that application's folders. The rows
// are in UTC so the records come back as they were; only the header and the name use the user's zone.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

// Writes the file into g_strOutputDir from g_trackRows (UTC) with the zone now in g_dZoneHours,
// then copies it into <documents>/VYL/TK2/ when that folder exists, else into
// <g_strVoyalumaInstallDir>/TK2/, and into <documents>/[VYL]/database/raw/ when that folder
// exists, else into <g_strVoyalumaDbDir>/TK2/ (an empty or relative setting is skipped; failed
// copies are silent). CONV_OK, or CONV_ERR_OPEN_TARGET when the file cannot be created or
// written; CONV_ERR_LOG_DATA without rows. Releases the rows on every return.
ConvertResult WriteTk2(const ConvertRequest& request, TrackRowSet& rows);
// The same from the settings and the window's record of the rows (g_trackRows).
ConvertResult WriteTk2(const std::string& logPath);
