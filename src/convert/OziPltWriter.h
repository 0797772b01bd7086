// OziExplorer track files (OZI_*.plt), one per track section, in UTC with altitudes in feet.
// Each point carries its time twice: as an OLE day number (what readers use) and as text.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

ConvertResult WriteOziPlt(const ConvertRequest& request, TrackRowSet& rows);
