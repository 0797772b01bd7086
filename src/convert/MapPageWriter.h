// Google Maps and Virtual Earth track viewer pages: the page, one XML data file per track, one
// for all push points, and a zip of them all. The page also carries an inline copy of every data
// file, because browsers refuse to read a sibling file from a page opened from disk.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

// Writes the page of the rows in g_trackRows (local time) into g_strOutputDir. CONV_OK, or
// CONV_ERR_OPEN_TARGET when the page, a data file or the archive cannot be written (what was
// written stays; a failed archive is removed). The rows are released on every return.
ConvertResult WriteMapPage(const std::string& logPath, bool googleMaps);

// Folder of the last page written, with its trailing "/" (the copy command looks for the data
// files there).
extern std::string g_strLastPageDir;
