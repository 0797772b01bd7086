// TK2 output (TK2_*.tk2), the track file of the maker's desktop application: a 1024-byte header
// and the LOG records rebuilt from the rows, then copies into that application's folders. The rows
// are in UTC so the records come back as they were; only the header and the name use the user's zone.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

// Writes the file into the request's output folder from the rows (UTC) with the request's zone,
// then copies it into <documents>/VYL/TK2/ when that folder exists, else into
// <voyalumaInstallDir>/TK2/, and into <documents>/[VYL]/database/raw/ when that folder
// exists, else into <voyalumaDbDir>/TK2/ (an empty or relative folder is skipped; failed
// copies are silent). CONV_OK, or CONV_ERR_OPEN_TARGET when the file cannot be created or
// written; CONV_ERR_LOG_DATA without rows. Releases the rows on every return.
ConvertResult WriteTk2(const ConvertRequest& request, TrackRowSet& rows);
