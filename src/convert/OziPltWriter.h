// OziExplorer track files (OZI_*.plt), one per track section, in UTC with altitudes in feet.
// Each point carries its time twice: as an OLE day number (what readers use) and as text.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

ConvertResult WriteOziPlt(const std::string& logPath);
