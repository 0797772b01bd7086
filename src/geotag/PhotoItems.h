// The photos and links that the geotagging window's outputs place on maps, in one neutral form:
// the window turns its list rows (photo rows, URL rows) into PhotoItems, and every writer of the
// photo KMZ, the map pages, the photo-track packages and the shapefiles reads only these.
// Positions are numbers here, altitudes metres, whatever the window currently displays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sections/PhotoItemKind.h"

struct PhotoItem {
  PhotoItemKind kind = PhotoItemKind::Photo;
  bool placed = false;      // photo: geotagged; URL item: positioned
  double latitude = 0;      // degrees, north positive
  double longitude = 0;     // degrees, east positive
  double altitudeM = 0;     // photo: metres above sea level
  std::string fileName;     // photo: file name with extension
  std::string folder;       // photo: its folder (a closing "/" optional)
  std::string timeText;     // photo: EXIF date-time "YYYY:MM:DD HH:MM:SS" as listed; may be empty
  std::string description;  // the user's description
  int width = 0;            // photo: pixels
  int height = 0;
  std::string link;   // URL item: the address
  int listIndex = 0;  // the row's index in its own list (from 0)

  bool IsPhoto() const { return kind == PhotoItemKind::Photo; }
  std::string Path() const;
  // Placed, with a finite position on the globe: only such items are written anywhere.
  bool Qualifies() const;
};

// "%.7f" of a coordinate, the form the lists show ("-25.0330000" for 25.033 S).
std::string CoordinateText(double degrees);
// A photo's altitude as the photo list shows it in metres (ListedAltitude): whole metres toward
// zero ("22" for 22.7 m, "-12" for -12.7 m, "0" for a non-finite value), and those whole metres
// in feet with two decimals for the "ft" lines, as the track points' ("72.18" for 22.7 m).
std::string AltitudeMetresText(double metres);
std::string AltitudeFeetText(double metres);

constexpr int kDefaultPhotoShowSize = 320;
// The whole number a "Max Photo Show Size" text begins with; 0, no number, or an empty text give
// 320. Values above 10000 count as 10000, so later products cannot overflow.
int MaxPhotoShowSize(std::string_view text);

struct DisplaySize {
  int width = 0;
  int height = 0;
};
// The picture's display size for a maximum size m (m <= 0 counts as 320): the longer side
// becomes m, the other is scaled and truncated; an unknown size (0) gives m x (m * 0.75).
DisplaySize FitPhotoDisplaySize(int width, int height, int maxSize);
// What URL items always get: m x (m * 0.75).
DisplaySize UrlDisplaySize(int maxSize);

// The photo's time value (MakeLocalTimeValue) from its EXIF date-time text split at ":" into at
// least five parts, the third again at " " into day and hour. False when the text is empty, has
// fewer parts or the value is negative (before 1970 or impossible).
bool PhotoTimeValue(std::string_view timeText, int32_t& value);

// Entry names of photos inside one archive: the photo's own file name plus a fixed ending
// (".jpg"), with characters that would make the name read as another address (":" "?" "#" "%"
// "\") replaced by "_", and a second photo of the same name (another folder) numbered
// ("NAME_2.jpg"), compared without regard to case.
class ArchiveEntryNames {
 public:
  std::string Claim(std::string_view fileName, std::string_view ending);

 private:
  std::unordered_set<std::string> m_lower;            // claimed names, lower case
  std::unordered_map<std::string, int> m_nextNumber;  // per plain name: the next number to try
};
