// Manual geotagging of one photo: the hand-given position goes through the same safe photo write
// as automatic geotagging (a whole copy beside the photo renamed over it, the backup kept), never
// into the photo in place; the row takes the position only when the photo was replaced, else it
// keeps why it was not.
#pragma once

#include "geotag/ManualPosition.h"
#include "geotag/PhotoExif.h"
#include "geotag/PhotoRow.h"

GpsWriteResult TagPhotoByHand(PhotoRow& row, const ManualGeotag& position, bool backup);
