/*
 * Turns the neutral photo item into the values its writers need: its path, whether it may be
 * written at all, the list texts of positions and altitudes, the parsed maximum show size, fitted
 * display sizes, the EXIF time value and unique archive entry names. The free functions keep no
 * state between calls. Only ArchiveEntryNames remembers the names it has claimed, so one instance
 * serves one archive and numbers a name's later duplicates.
 */
#include "geotag/PhotoItems.h"

#include <cmath>
#include <cstdint>

#include "common/Format.h"
#include "geotag/PhotoRow.h"
#include "sections/TrackSection.h"

std::string PhotoItem::Path() const {
  // An empty folder gives the bare file name, and a folder that already ends in "/" gets no second
  // one, so both "a/" and "a" yield "a/x.jpg".
  if (folder.empty() || folder.back() == '/') return folder + fileName;
  return folder + "/" + fileName;
}

bool PhotoItem::Qualifies() const {
  // Infinite and NaN coordinates are rejected before the range test. The bounds are inclusive, so
  // a position at exactly 90 S or 180 E still qualifies.
  return placed && std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
         std::fabs(longitude) <= 180.0;
}

std::string CoordinateText(double degrees) {
  std::string out;
  // A non-finite coordinate is written as zero with seven decimals.
  AppendFixed(out, std::isfinite(degrees) ? degrees : 0.0, 7);
  return out;
}

std::string AltitudeMetresText(double metres) {
  std::string out;
  AppendInt(out, ListedAltitude(metres, false));
  return out;
}

std::string AltitudeFeetText(double metres) {
  std::string out;
  // Feet come from the truncated whole metres, not the raw value, so the feet line agrees with the
  // metre text listed beside it.
  AppendFixed(out, static_cast<double>(ListedAltitude(metres, false)) * kFeetPerMetre, 2);
  return out;
}

int MaxPhotoShowSize(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long long value = 0;
  bool digits = false;
  // Digits after the cap is reached are still consumed but no longer added. For "123456", value
  // grows 1, 12, 123, 1234, 12345 and then stops, so the function returns 10000 and the value
  // cannot overflow.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    if (value < 10000) value = value * 10 + (text[i] - '0');
  }
  // Leading blanks are skipped, but any other leading character ends the number at once, so "abc"
  // or "-5" gives the default.
  if (!digits || value == 0) return kDefaultPhotoShowSize;
  return value > 10000 ? 10000 : static_cast<int>(value);
}

DisplaySize FitPhotoDisplaySize(int width, int height, int maxSize) {
  // The product is widened to 64 bits, so m * width cannot overflow for any int side.
  const int64_t m = maxSize > 0 ? maxSize : kDefaultPhotoShowSize;
  if (width <= 0 || height <= 0) return UrlDisplaySize(static_cast<int>(m));
  // A portrait picture of 3000x4000 at m = 320 gives 320*3000/4000 = 240 wide and 320 high. A
  // square picture takes the landscape branch and gives m x m.
  if (height > width) return {static_cast<int>(m * width / height), static_cast<int>(m)};
  return {static_cast<int>(m), static_cast<int>(m * height / width)};
}

DisplaySize UrlDisplaySize(int maxSize) {
  const int m = maxSize > 0 ? maxSize : kDefaultPhotoShowSize;
  // For example, 320 gives 320 x 240, with the product truncated.
  return {m, static_cast<int>(m * 0.75)};
}

bool PhotoTimeValue(std::string_view timeText, int32_t& value) {
  value = 0;
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t colon = timeText.find(':', from);
    // Every part between colons is kept, empty ones included, so "2020:01:02 03:04:05" splits into
    // "2020", "01", "02 03", "04" and "05".
    parts.push_back(timeText.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  if (timeText.empty() || parts.size() < 5) return false;
  const std::string_view dayHour = parts[2];
  const size_t blank = dayHour.find(' ');
  if (blank == std::string_view::npos) return false;
  // Only the first nine characters of each field are read, and nine digits always fit in an int.
  const auto number = [](std::string_view t) { return static_cast<int>(ParseInt(t.substr(0, 9))); };
  const int32_t t = MakeLocalTimeValue(number(parts[0]), number(parts[1]), number(dayHour.substr(0, blank)),
                                       number(dayHour.substr(blank + 1)), number(parts[3]), number(parts[4]));
  if (t < 0) return false;
  value = t;
  return true;
}

std::string ArchiveEntryNames::Claim(std::string_view fileName, std::string_view ending) {
  std::string stem;
  stem.reserve(fileName.size());
  for (char c : fileName) {
    const bool breaksAddress = c == ':' || c == '?' || c == '#' || c == '%' || c == '\\' || c == '/';
    // Control characters are replaced as well. The unsigned cast keeps bytes above 0x7F, which are
    // negative as char, from being taken for control characters.
    stem += breaksAddress || static_cast<unsigned char>(c) < 0x20 ? '_' : c;
  }
  // An empty file name still yields an entry, "_" plus the ending.
  if (stem.empty()) stem = "_";
  const auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  std::string name = stem + std::string(ending);
  // Numbering goes on from the last number of this name, so many photos of one name stay linear.
  int& next = m_nextNumber[lower(name)];
  // The first clash of a name tries suffix 2, so "IMG.jpg" followed by "img.jpg" gives "IMG.jpg"
  // and "img_2.jpg".
  if (next == 0) next = 2;
  // Each numbered candidate is checked again, because another file may already be called
  // "IMG_2.jpg". The counter is keyed by the plain name, so the next duplicate resumes after the
  // last number tried.
  while (!m_lower.insert(lower(name)).second) {
    name = stem;
    name += '_';
    AppendInt(name, next++);
    name += ending;
  }
  return name;
}
