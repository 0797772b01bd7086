/*
 * Turns photo rows and link rows into PhotoItem values for display, each carrying its position in
 * the source list as listIndex. Photo rows take their signed position from the row's own
 * accessors, while link rows parse text degrees followed by a hemisphere letter.
 */
#include "geotag/PhotoItemRows.h"

#include <cmath>
#include <limits>

#include "common/Format.h"

namespace {

// An unknown size (-1), zero, or one beyond int range becomes 0.
int PixelSize(int64_t value) {
  return value > 0 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value) : 0;
}

// "25.0330000 S": the number, negated for the given letter; false without a number.
bool SignedDegrees(const std::string& text, char negative, double& value) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  // For "  25.0330000 S": start is 2, and the number runs to the next blank, giving "25.0330000".
  const size_t blank = text.find(' ', start);
  const std::string number = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
  // Text with no digit, such as "N/A", is refused before it is parsed.
  if (number.find_first_of("0123456789") == std::string::npos) return false;
  value = ParseDouble(number);
  if (blank != std::string::npos) {
    const size_t letter = text.find_first_not_of(' ', blank);
    // Any letter other than the negative one keeps the sign, so "25.03 S" becomes -25.03 and
    // "25.03 N" stays 25.03.
    if (letter != std::string::npos && text[letter] == negative) value = -value;
  }
  return std::isfinite(value);
}

}  // namespace

PhotoItem PhotoItemOf(const PhotoRow& row, int index) {
  PhotoItem item;
  item.kind = PhotoItemKind::Photo;
  item.placed = row.Geotagged();
  item.latitude = row.SignedLatitude();
  item.longitude = row.SignedLongitude();
  // A row without an altitude is shown at 0 metres.
  item.altitudeM = row.hasAltitude ? row.altitudeMetres : 0.0;
  item.fileName = row.fileName;
  item.folder = row.folder;
  item.timeText = row.takenTime;
  item.description = row.description;
  item.width = PixelSize(row.pixelWidth);
  item.height = PixelSize(row.pixelHeight);
  item.listIndex = index;
  return item;
}

PhotoItem UrlItemOf(const UrlRow& row, int index) {
  PhotoItem item;
  // A type starting with 'V' is a video; an empty or any other type is a picture.
  item.kind = !row.type.empty() && row.type[0] == 'V' ? PhotoItemKind::UrlVideo : PhotoItemKind::UrlPicture;
  item.link = row.link;
  item.description = row.description;
  item.listIndex = index;
  const bool positioned = !row.geoTag.empty() && row.geoTag[0] == 'Y';
  // The item is placed only when the flag starts with 'Y' and both texts parse. If the latitude
  // fails, the longitude is never parsed.
  item.placed = positioned && SignedDegrees(row.latitude, 'S', item.latitude) &&
                SignedDegrees(row.longitude, 'W', item.longitude);
  return item;
}

std::vector<PhotoItem> PhotoItemsOf(const std::vector<PhotoRow>& rows) {
  std::vector<PhotoItem> items;
  items.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) items.push_back(PhotoItemOf(rows[i], static_cast<int>(i)));
  return items;
}

std::vector<PhotoItem> UrlItemsOf(const std::vector<UrlRow>& rows) {
  std::vector<PhotoItem> items;
  items.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) items.push_back(UrlItemOf(rows[i], static_cast<int>(i)));
  return items;
}
