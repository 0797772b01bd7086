/*
 * Writes a hand-given position into one photo through WriteGpsToPhoto. Only when that returns Ok
 * does it copy the position and both hemisphere letters into the row.
 */
#include "geotag/ManualPhotoTag.h"

GpsWriteResult TagPhotoByHand(PhotoRow& row, const ManualGeotag& position, bool backup) {
  const GpsWriteResult r = WriteGpsToPhoto(row.Path(), position.SignedLatitude(), position.SignedLongitude(),
                                           position.signedAltitudeMetres, backup);
  if (r != GpsWriteResult::Ok) {
    row.tagFailure = r;
    return r;
  }
  row.SetGpsFix(position.SignedLatitude(), position.SignedLongitude(), position.signedAltitudeMetres);
  // The hemispheres as chosen, also for a zero that carries no sign.
  row.latitudeRef = std::string(1, position.latitudeRef);
  row.longitudeRef = std::string(1, position.longitudeRef);
  return r;
}
