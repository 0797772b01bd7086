// NMEA 0183 (RMC, GGA, VTG per point) and spreadsheet CSV outputs, one file per track section.
#pragma once

#include <string>
#include <string_view>

#include "convert/ConvertTypes.h"

ConvertResult WriteNmea(const std::string& logPath);
ConvertResult WriteCsv(const std::string& logPath);

// XOR of the characters between the leading '$' and the first '*', as "%02X"; "" without '*'.
std::string NmeaChecksum(std::string_view sentence);
