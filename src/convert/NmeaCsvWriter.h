// NMEA 0183 (RMC, GGA, VTG per point) and spreadsheet CSV outputs, one file per track section.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

ConvertResult WriteNmea(const std::string& logPath);
ConvertResult WriteCsv(const std::string& logPath);
