// Links to pictures and videos on the web that the geotagging window places by hand. A link ends
// up as a picture source or an HTML link in later pages, KML and shapefiles, so only http and
// https links are taken, with no blanks or control characters; writers still escape it.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kInvalidUrlLink[] = "Invalid URL-JPEG Link.\n Can't find (*.jpg/*.jpeg/*.JPG/*.JPEG) in the URL";
inline constexpr char kNotWebUrlLink[] = "Invalid URL Link.\n Only http:// and https:// links are taken.";
inline constexpr char kBlankInUrlLink[] =
    "Invalid URL Link.\n A link holds no blanks or control characters (a blank is written %20).";

// One row of the URL list.
struct UrlRow {
  enum Column { kLink = 0, kLatitude, kLongitude, kDescription, kType, kGeoTag, kColumnCount };
  std::string link;
  std::string latitude, longitude;  // empty until positioned: "%.7f N" / "%.7f E"
  std::string description;
  std::string type = "P";  // "P" picture link, "V" video link
  std::string geoTag = "N";
  const std::string& Cell(int column) const;
  std::string& Cell(int column);
};

enum class UrlLinkType { JpegPicture = 0, Video = 1 };  // the type box's items

enum class UrlLinkCheck { Empty, Invalid, Ok };
// An empty link is ignored; a link that is not http(s) with a host, or a picture link without
// ".jpg", ".JPG", ".jpeg" or ".JPEG" anywhere in it, is invalid.
UrlLinkCheck CheckUrlLink(std::string_view link, UrlLinkType type);
// The message of an invalid link: the blank rule's when it holds a blank or control character,
// the web-link rule's when it breaks that, else the JPEG name's.
const char* InvalidUrlLinkText(std::string_view link);
// A new, unpositioned row.
UrlRow MakeUrlRow(std::string_view link, UrlLinkType type);
// "URL_Link%d" of a row index: the current-item label.
std::string UrlItemLabel(int index);
