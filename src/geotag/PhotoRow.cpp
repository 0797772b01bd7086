/*
 * Turns a PhotoRow's stored values into the texts of the photo list's cells, and converts its
 * absolute degrees plus reference letters to and from signed degrees. PhotoCellText picks a
 * formatter per column. Altitudes go through ListedAltitude, so the number shown matches what
 * other outputs take from the same function. AltitudeText adds the sign and unit, FileSizeText
 * builds on FormatTwoDecimals, and the GeoTag cell appends GpsWriteFailureText's reason.
 */
#include "geotag/PhotoRow.h"

#include <algorithm>
#include <cmath>

#include "common/Format.h"
#include "common/UiTextGeo.h"

// Only the first character of the reference counts, in either case; an empty or unknown reference
// leaves the stored value positive.
double PhotoRow::SignedLatitude() const {
  return !latitudeRef.empty() && (latitudeRef[0] == 'S' || latitudeRef[0] == 's') ? -latitude : latitude;
}

double PhotoRow::SignedLongitude() const {
  return !longitudeRef.empty() && (longitudeRef[0] == 'W' || longitudeRef[0] == 'w') ? -longitude : longitude;
}

// Keeps absolute values with reference letters, so -33.5 is stored as 33.5 with "S" and
// SignedLatitude returns -33.5; zero counts as north or east. All three has-flags are set, even
// for a row that had no altitude before.
void PhotoRow::SetGpsFix(double latitudeDeg, double longitudeDeg, double altitudeM) {
  hasLatitude = hasLongitude = hasAltitude = true;
  latitude = std::fabs(latitudeDeg);
  longitude = std::fabs(longitudeDeg);
  latitudeRef = latitudeDeg < 0 ? "S" : "N";
  longitudeRef = longitudeDeg < 0 ? "W" : "E";
  altitudeMetres = altitudeM;
  datum = "WGS-84";
  tagFailure = GpsWriteResult::Ok;
}

const char* GpsWriteFailureText(GpsWriteResult result) {
  switch (result) {
    case GpsWriteResult::Ok:
      return "";
    case GpsWriteResult::BadPosition:
      return g_txtGeoWhyBadPosition;
    case GpsWriteResult::ReadFailed:
      return g_txtGeoWhyReadFailed;
    case GpsWriteResult::MetadataFailed:
      return g_txtGeoWhyMetadataFailed;
    case GpsWriteResult::VerifyFailed:
      return g_txtGeoWhyVerifyFailed;
    case GpsWriteResult::BackupFailed:
      return g_txtGeoWhyBackupFailed;
    case GpsWriteResult::ReplaceFailed:
      return g_txtGeoWhyReplaceFailed;
    case GpsWriteResult::NotWritable:
      return g_txtGeoWhyNotWritable;
    case GpsWriteResult::OwnerNotKept:
      return g_txtGeoWhyOwnerNotKept;
    case GpsWriteResult::ForeignLink:
      return g_txtGeoWhyForeignLink;
    case GpsWriteResult::NotRegular:
      return g_txtGeoWhyNotRegular;
    case GpsWriteResult::BackupNameTooLong:
      return g_txtGeoWhyBackupNameTooLong;
    case GpsWriteResult::BackupNameTaken:
      return g_txtGeoWhyBackupNameTaken;
  }
  return "";
}

namespace {

// "Y" needs both latitude and longitude; a non-empty failure text follows in parentheses, and a
// null text counts as none.
std::string GeoTagCellText(const PhotoRow& row) {
  std::string text = row.Geotagged() ? "Y" : "N";
  const char* why = GpsWriteFailureText(row.tagFailure);
  if (why && *why) {
    text += " (";
    text += why;
    text += ')';
  }
  return text;
}

}  // namespace

std::string PhotoCoordinateText(double absDegrees, const std::string& ref) {
  std::string text;
  AppendFixed(text, absDegrees, 7);
  if (!ref.empty()) {
    text += ' ';
    text += ref;
  }
  return text;
}

long long ListedAltitude(double metres, bool imperial) {
  if (!std::isfinite(metres)) return 0;
  double value = std::fabs(metres) * (imperial ? kFeetPerMetre : 1.0);
  // A value that is a whole number but for rounding (feet typed, kept as metres) stays that number.
  const double nearest = std::round(value);
  // Example: 12.9999999 lies within 1e-6 of 13 and gives 13, while 12.7 truncates to 12; the sign
  // comes back afterwards, so -12.7 gives -12.
  value = std::fabs(value - nearest) < 1e-6 ? nearest : std::trunc(value);
  const long long whole = static_cast<long long>(std::min(value, 9.0e15));
  return metres < 0 ? -whole : whole;
}

std::string AltitudeText(double metres, bool imperial) {
  // A non-finite altitude gives an empty text rather than the 0 that ListedAltitude would return.
  if (!std::isfinite(metres)) return {};
  const long long whole = ListedAltitude(metres, imperial);
  std::string text = metres < 0 ? "-" : "";  // "-0 m" just below sea level, as the photo holds it
  AppendInt(text, whole < 0 ? -whole : whole);
  text += imperial ? " ft" : " m";
  return text;
}

// The decimals are cut from the six-decimal text, not rounded again: 1.996 gives "1.996000" and
// then "1.99", and 0.5 gives ".50" once the lone "0" is cleared.
std::string FormatTwoDecimals(double value) {
  std::string digits = Format("%.6f", value);
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  if (whole == "0") whole.clear();
  std::string decimals = point == std::string::npos ? "00" : digits.substr(point + 1, 2);
  return whole + "." + decimals;
}

std::string FileSizeText(uint64_t s) {
  if (s <= 1024) return Format("%llu BYTES", static_cast<unsigned long long>(s));
  const uint64_t k = s / 1024;
  if (k <= 1024) return FormatTwoDecimals(static_cast<double>(s) / 1024.0) + " KB";
  return FormatTwoDecimals(static_cast<double>(k) / 1024.0) + " MB";
}

// Columns outside the enum give an empty text, as do width and height when negative and
// coordinates, altitude and size whose has-flag is unset.
std::string PhotoCellText(const PhotoRow& row, int column, bool imperial) {
  switch (column) {
    case PHOTO_COL_FILE_NAME:
      return row.fileName;
    case PHOTO_COL_TAKEN_TIME:
      return row.takenTime;
    case PHOTO_COL_LATITUDE:
      return row.hasLatitude ? PhotoCoordinateText(row.latitude, row.latitudeRef) : std::string();
    case PHOTO_COL_LONGITUDE:
      return row.hasLongitude ? PhotoCoordinateText(row.longitude, row.longitudeRef) : std::string();
    case PHOTO_COL_ALTITUDE:
      return row.hasAltitude ? AltitudeText(row.altitudeMetres, imperial) : std::string();
    case PHOTO_COL_DATUM:
      return row.datum;
    case PHOTO_COL_DESCRIPTION:
      return row.description;
    case PHOTO_COL_WIDTH:
      return row.pixelWidth >= 0 ? Format("%lld", static_cast<long long>(row.pixelWidth)) : "";
    case PHOTO_COL_HEIGHT:
      return row.pixelHeight >= 0 ? Format("%lld", static_cast<long long>(row.pixelHeight)) : "";
    case PHOTO_COL_PATH:
      return row.folder;
    case PHOTO_COL_SIZE:
      return row.hasSize ? FileSizeText(row.sizeBytes) : std::string();
    case PHOTO_COL_GEOTAG:
      return GeoTagCellText(row);
    default:
      return {};
  }
}
