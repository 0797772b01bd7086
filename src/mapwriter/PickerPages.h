// The position picker and the mark page: two small map pages that tool windows show in their
// browser and read back from the page text (the picker's position, the mark page's drag report),
// so those report texts keep one fixed form whatever the map script or the locale.
#pragma once

#include <string>

// Latitude and longitude texts of the geotagging window's position preview; the picker page shows
// them until its script has run. Empty at start.
extern std::string g_strPreviewLat;
extern std::string g_strPreviewLon;
