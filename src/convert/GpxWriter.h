// GPX 1.1 output (sGPX_*.gpx): the push points as waypoints and one track per track section, in
// UTC. The file must pass the GPX 1.1 schema, so bounds and point longitudes are kept inside the
// schema's ranges (longitude -180 inclusive to 180 exclusive).
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

ConvertResult WriteGpx(const ConvertRequest& request, TrackRowSet& rows);
