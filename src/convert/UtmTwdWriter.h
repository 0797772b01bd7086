// Grid-coordinate text outputs, one file per track section in local time: UTM on WGS84
// (UTM_*.txt) and the Taiwan TM2 grid on TWD67 (TWD67TM2_*.txt). Projections: Projections.h.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

ConvertResult WriteUtmText(const ConvertRequest& request, TrackRowSet& rows);
ConvertResult WriteTwd67Text(const ConvertRequest& request, TrackRowSet& rows);
