// Google Maps and Virtual Earth track viewer pages: the page, one XML data file per track, one
// for all push points, and a zip of them all. Beside each data file lies its script twin, which
// a page opened from disk loads instead, because browsers refuse to read a sibling file there.
#pragma once

#include <string>

#include "convert/ConvertRequest.h"
#include "convert/ConvertTypes.h"
#include "convert/TrackRows.h"

// Writes the page of the rows (local time) into the request's output folder. CONV_OK, or
// CONV_ERR_OPEN_TARGET when the page, a data file or the archive cannot be written. The files of
// the package take their names together once all are written, the page and the archive last: on
// a failure, or a kill, every earlier file of the package stays as it was and no new one takes
// its name. The rows are released on every return.
ConvertResult WriteMapPage(const ConvertRequest& request, TrackRowSet& rows, bool googleMaps);
