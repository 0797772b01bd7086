// PaPaGO navigation point list (PPG_*.txt): one file for the whole LOG, in local time, with the
// section starts marked in the last column.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

ConvertResult WritePapagoTxt(const std::string& logPath);
