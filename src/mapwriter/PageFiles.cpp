/*
 * Builds and recognises the file names of the photo page packages: a stem made of a fixed prefix
 * plus a list length or a fourteen-digit stamp, with an ending such as .html, .xml, .txt, .kml,
 * .zip or a numbered .jpg added. The checks read a stem the way the builders lay it out. Consume
 * peels each prefix off a string_view, and AllDigits then requires a digit run that is not empty,
 * so a stem built here (from a fourteen-digit stamp) passes the check with the same kmz flag.
 */
#include "mapwriter/PageFiles.h"

#include <algorithm>

#include "common/Format.h"

namespace {

constexpr std::string_view kPhotoTrackPagePrefix = "PTGM_", kPhotoTrackEarthPrefix = "PTGE_";
constexpr size_t kStampDigits = 14;

bool AllDigits(std::string_view s) {
  // Empty text fails, so a prefix with no number after it is refused.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// On a mismatch s is left as it was; substr clamps, so a text shorter than prefix just mismatches.
bool Consume(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

std::string_view PhotoMapPrefix(bool kmz) {
  return kmz ? "PGE_" : "PGM_";
}

}  // namespace

// A dot counts only after the last '/', so "maps.v2/page" gives "maps.v2/page.zip" and "a/b.html"
// gives "a/b.zip".
std::string PageArchiveName(std::string_view page) {
  const size_t slash = page.rfind('/');
  const size_t dot = page.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  return std::string(hasExtension ? page.substr(0, dot) : page) + ".zip";
}

std::string PhotoPageName(std::string_view stem) {
  return std::string(stem) + ".html";
}

std::string PhotoPageDataName(std::string_view stem) {
  return std::string(stem) + ".xml";
}

// For example, prefix "PGM_Photo" and k 3 give "PGM_Photo3.jpg".
std::string PhotoCopyName(std::string_view copyPrefix, size_t k) {
  std::string name(copyPrefix);
  AppendInt(name, static_cast<long long>(k));
  return name + kPhotoCopyEnding;
}

// For example, kmz false, links true and 12 give "PGM_URL12".
std::string PhotoMapStem(bool kmz, bool links, size_t listLength) {
  std::string stem(PhotoMapPrefix(kmz));
  stem += links ? "URL" : "Photo";
  AppendInt(stem, static_cast<long long>(listLength));
  return stem;
}

bool IsPhotoMapStem(std::string_view stem, bool kmz) {
  // Each step narrows stem in place, and && stops at the first failure; "PGM_Photo" with no digits
  // fails.
  return Consume(stem, PhotoMapPrefix(kmz)) && (Consume(stem, "Photo") || Consume(stem, "URL")) && AllDigits(stem);
}

// Members are built in declaration order, and stem is declared first, so the others can derive
// from it.
PhotoTrackPageFiles::PhotoTrackPageFiles(std::string_view stamp)
    : stem(std::string(kPhotoTrackPagePrefix) + std::string(stamp)),
      page(PhotoPageName(stem)),
      data(PhotoPageDataName(stem)),
      count(stem + ".txt"),
      copyPrefix(stem + "_Photo") {}

std::string PhotoTrackKmlName(std::string_view stamp) {
  return std::string(kPhotoTrackEarthPrefix) + std::string(stamp) + ".kml";
}

bool IsPhotoTrackStem(std::string_view stem, bool kmz) {
  if (!Consume(stem, kmz ? kPhotoTrackEarthPrefix : kPhotoTrackPagePrefix)) return false;
  if (stem.size() < kStampDigits || !AllDigits(stem.substr(0, kStampDigits))) return false;
  stem.remove_prefix(kStampDigits);
  // A lone "_" fails, because AllDigits refuses the empty rest.
  return stem.empty() || (Consume(stem, "_") && AllDigits(stem));  // a second track of the same second
}
