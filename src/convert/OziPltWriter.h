// OziExplorer track files (*.plt), one per track section, in UTC with altitudes in feet.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

ConvertResult WriteOziPlt(const std::string& logPath);
