// NMEA 0183 (RMC, GGA, VTG per point) and spreadsheet CSV outputs, one file per track section.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

ConvertResult WriteNmea(const ConvertRequest& request, TrackRowSet& rows);
ConvertResult WriteCsv(const ConvertRequest& request, TrackRowSet& rows);
