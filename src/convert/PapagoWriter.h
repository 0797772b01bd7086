// PaPaGO navigation point list (PPG_*.txt): one file for the whole LOG, in local time, with the
// section starts marked in the last column.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

ConvertResult WritePapagoTxt(const ConvertRequest& request, TrackRowSet& rows);
