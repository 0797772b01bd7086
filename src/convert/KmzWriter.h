// Google Earth output: one KMZ per track section, each holding one KML document with the track
// line and its summary, push points, every track point, speed-coloured segments and distance posts.
// The KML is written beside its archive and removed once the archive is complete.
#pragma once

#include <string>

#include "convert/ConvertTypes.h"

// Reads g_trackRows (local times); threeD 1 lifts every geometry relative to the ground.
// CONV_OK, CONV_ERR_OPEN_TARGET (a KML that does not open or write whole, or an archive step
// that fails; that section's KML is kept) or CONV_ERR_LOG_DATA (a section's first row holds an
// impossible date or time, or there are no rows). Earlier sections' KMZ files stay.
ConvertResult WriteGoogleEarthKmz(const std::string& logPath, int threeD);
