// The mark editor's rules that need no window: checking a mark typed into the Add fields, the
// map page's data file MyMark.xml, and the drag report the map page writes. The report comes from
// a page that runs a third-party map script, so it is parsed strictly and nothing of it is used
// unless every field is well-formed and in range.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicecontent/MarkFile.h"

inline constexpr int kMarkIconCount = 32;  // SYS/ICON/0.bmp .. 31.bmp

enum class NewMarkCheck {
  Ok,
  NameNotHeld,          // it holds characters the device cannot (MarkNameMissingCharacters)
  NameTooLong,          // the device takes more than 18 bytes for it (MarkNameDeviceBytes)
  LatitudeOutOfRange,   // empty, not a number, or beyond -90..90
  LongitudeOutOfRange,  // empty, not a number, or beyond -180..180
  AltitudeNotANumber,   // not a whole number (an empty one is 0)
};
inline constexpr const char* kMarkNameTooLongText =
    "The Mark Name length too long, max 18 ASCII chars.(9 Unicode chars)";
// The refusal of a name with characters the device cannot hold, naming them.
std::string MarkNameNotHeldText(std::string_view name);
inline constexpr const char* kMarkLatitudeRangeText = "The Mark Latitude over range: -90.0 ~ 90.0.";
inline constexpr const char* kMarkLongitudeRangeText = "The Mark Longitude over range: -180.0 ~ 180.0.";
inline constexpr const char* kMarkAltitudeNumberText = "The Mark Altitude must be a whole number of meters.";

// Checks the typed row (icon, latitude, longitude, altitude, name) in the order the editor does,
// the numbers by the typed-number reader (common/TypedNumber.h), and settles the texts: latitude
// and longitude as typed with a point for a decimal comma ("47,5" is 47.5), the altitude as its
// whole number; beyond the 16-bit range it becomes "32767" / "-32768" (`altitudeClamped` then
// says the edit shows it too), empty it becomes "0".
NewMarkCheck CheckNewMark(MarkRow& row, bool& altitudeClamped);

// MyMark.xml: one <pnt> per row with the icon path iconFolder + "/" + icon + ".bmp"; every value
// escaped for its attribute. LF line ends, no line end after "</params>".
std::string MarkPageData(const std::vector<MarkRow>& rows, const std::string& iconFolder);

// "[[[[[Index=<row>,<icon file>,<lat>,<lng>,<name>,Drag]]]]]" somewhere in the page text. The icon
// file is what follows the last "/" or "\" and must be "<0..31>.bmp"; row a decimal number;
// latitude and longitude whole finite numbers within -90..90 and -180..180, kept as the rows read
// from the device show them (six decimals). The name is the rest (it may hold commas).
struct MarkDragReport {
  int row = 0;
  int icon = 0;
  std::string iconFile;  // "5.bmp"
  std::string latitude, longitude, name;
};
std::optional<MarkDragReport> ParseMarkDragReport(std::string_view pageText);
