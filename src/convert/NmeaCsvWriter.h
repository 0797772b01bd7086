// NMEA 0183 (RMC, GGA, VTG per point) and spreadsheet CSV outputs, one file per track section.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

ConvertResult WriteNmea(const ConvertRequest& request, TrackRowSet& rows);
// The same from the settings and the window's record of the rows (g_trackRows).
ConvertResult WriteNmea(const std::string& logPath);
ConvertResult WriteCsv(const ConvertRequest& request, TrackRowSet& rows);
// The same from the settings and the window's record of the rows (g_trackRows).
ConvertResult WriteCsv(const std::string& logPath);
