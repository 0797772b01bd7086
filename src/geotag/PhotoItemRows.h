// The geotagging window's list rows as the neutral items every photo output reads.
#pragma once

#include <vector>

#include "geotag/PhotoItems.h"
#include "geotag/PhotoRow.h"
#include "geotag/UrlItems.h"

PhotoItem PhotoItemOf(const PhotoRow& row, int index);
// A URL row's position texts ("%.7f N", "%.7f W") read back as signed degrees.
PhotoItem UrlItemOf(const UrlRow& row, int index);
std::vector<PhotoItem> PhotoItemsOf(const std::vector<PhotoRow>& rows);
std::vector<PhotoItem> UrlItemsOf(const std::vector<UrlRow>& rows);
