// One photo of the geotagging window's photo list, held as values: the cells are texts made from
// these fields when shown, so the altitude stays a number in metres whatever unit the list shows
// (switching units never loses a fraction) and later writers read numbers, not display texts.
#pragma once

#include <cstdint>
#include <string>

#include "common/Units.h"
#include "geotag/GpsWriteResult.h"

enum PhotoColumn : int {
  PHOTO_COL_FILE_NAME = 0,
  PHOTO_COL_TAKEN_TIME = 1,
  PHOTO_COL_LATITUDE = 2,
  PHOTO_COL_LONGITUDE = 3,
  PHOTO_COL_ALTITUDE = 4,
  PHOTO_COL_DATUM = 5,
  PHOTO_COL_DESCRIPTION = 6,
  PHOTO_COL_WIDTH = 7,
  PHOTO_COL_HEIGHT = 8,
  PHOTO_COL_PATH = 9,
  PHOTO_COL_SIZE = 10,
  PHOTO_COL_GEOTAG = 11,
};
inline constexpr int kPhotoColumnCount = 12;
inline constexpr int kPhotoColumnWidths[kPhotoColumnCount] = {170, 120, 90, 90, 70, 75, 75, 60, 60, 75, 70, 60};

struct PhotoRow {
  std::string fileName;   // with extension
  std::string folder;     // ends with "/"
  std::string takenTime;  // EXIF date-time as stored ("2013:03:25 10:20:30"); "" = none
  // Position as the photo holds it: absolute degrees and the reference texts ("N"/"S", "E"/"W").
  bool hasLatitude = false, hasLongitude = false;
  double latitude = 0, longitude = 0;
  std::string latitudeRef, longitudeRef;
  bool hasAltitude = false;
  double altitudeMetres = 0;  // negative below sea level
  std::string datum;
  std::string description;
  int64_t pixelWidth = -1, pixelHeight = -1;  // -1 = not in the photo
  bool hasSize = false;
  uint64_t sizeBytes = 0;
  // Why the last tagging of the photo failed; Ok when it has not.
  GpsWriteResult tagFailure = GpsWriteResult::Ok;

  std::string Path() const { return folder + fileName; }
  bool Geotagged() const { return hasLatitude && hasLongitude; }
  // Signed degrees: south and west negative.
  double SignedLatitude() const;
  double SignedLongitude() const;
  // Sets the position as geotagging writes it (signed degrees and metres), datum "WGS-84"; an
  // earlier failure is forgotten.
  void SetGpsFix(double latitudeDeg, double longitudeDeg, double altitudeM);
};

// The cell text of a column; the altitude in feet when `imperial`. The GeoTag column says why the
// last tagging failed after its "Y" or "N" ("N (Photo is read-only)").
std::string PhotoCellText(const PhotoRow& row, int column, bool imperial);

// Why a photo was not tagged, in the language of the geotagging window's texts (LoadGeoTexts);
// "" for Ok, or before the texts are loaded.
const char* GpsWriteFailureText(GpsWriteResult result);

// "%.7f" of the absolute value, a blank and the reference ("45.5000000 S").
std::string PhotoCoordinateText(double absDegrees, const std::string& ref);
// The whole number the photo list shows for an altitude: metres, or feet when imperial, toward
// zero (a value a rounding step from a whole number is that number), signed; 0 when not finite.
// Every photo output takes its altitude from here, so it says what the list says.
long long ListedAltitude(double metres, bool imperial);
// Whole metres or feet toward zero with the unit, "-" in front below sea level ("-12 m", "-41 ft").
std::string AltitudeText(double metres, bool imperial);
// "1024 BYTES", "1.00 KB", "1024.00 KB", "1.00 MB".
std::string FileSizeText(uint64_t bytes);
// The whole part, a point and the first two decimals of the value rounded at six decimals;
// no leading zero below 1 (0.5 gives ".50").
std::string FormatTwoDecimals(double value);
