/*
 * Checks links typed into the URL list and builds that list's rows. CheckUrlLink tests in a fixed
 * order: empty first, then the web-link shape, then the JPEG name for picture links.
 * InvalidUrlLinkText reruns only the blank and web-link tests to pick its message. The web-link
 * test takes the scheme in any letter case and needs a non-empty host.
 */
#include "geotag/UrlItems.h"

#include "common/Format.h"

namespace {

// Only text is lowered, so prefix must already be lowercase; only ASCII letters are folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool HasBlankOrControl(std::string_view link) {
  for (const char c : link) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass, so UTF-8 letters are kept while space, tab, newline and DEL are
    // refused.
    if (u <= 0x20 || u == 0x7f) return true;
  }
  return false;
}

// http:// or https://, a host before any path, query or fragment, no blank or control byte.
bool IsWebLink(std::string_view link) {
  if (HasBlankOrControl(link)) return false;
  size_t rest = 0;
  if (StartsWithNoCase(link, "http://"))
    rest = 7;
  else if (StartsWithNoCase(link, "https://"))
    rest = 8;
  else
    return false;
  const std::string_view tail = link.substr(rest);
  // A backslash also ends the host; e.g. tail "user@:80/x" leaves authority ":80" after the last
  // '@', which is refused.
  const size_t end = tail.find_first_of("/?#\\");
  std::string_view authority = tail.substr(0, end);
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  return !authority.empty() && authority[0] != ':';
}

// The check is case-sensitive and ignores position: "a.jpg.txt" passes, "a.Jpg" does not.
bool HasJpegExtension(std::string_view link) {
  for (const char* ext : {".jpg", ".JPG", ".jpeg", ".JPEG"})
    if (link.find(ext) != std::string_view::npos) return true;
  return false;
}

}  // namespace

const std::string& UrlRow::Cell(int column) const {
  switch (column) {
    case kLatitude:
      return latitude;
    case kLongitude:
      return longitude;
    case kDescription:
      return description;
    case kType:
      return type;
    case kGeoTag:
      return geoTag;
    // kLink and any number outside the enum both give the link.
    default:
      return link;
  }
}

std::string& UrlRow::Cell(int column) {
  return const_cast<std::string&>(static_cast<const UrlRow&>(*this).Cell(column));
}

UrlLinkCheck CheckUrlLink(std::string_view link, UrlLinkType type) {
  if (link.empty()) return UrlLinkCheck::Empty;
  if (!IsWebLink(link)) return UrlLinkCheck::Invalid;
  if (type == UrlLinkType::JpegPicture && !HasJpegExtension(link)) return UrlLinkCheck::Invalid;
  return UrlLinkCheck::Ok;
}

const char* InvalidUrlLinkText(std::string_view link) {
  if (HasBlankOrControl(link)) return kBlankInUrlLink;
  return IsWebLink(link) ? kInvalidUrlLink : kNotWebUrlLink;
}

UrlRow MakeUrlRow(std::string_view link, UrlLinkType type) {
  UrlRow row;
  row.link.assign(link);
  row.type = type == UrlLinkType::Video ? "V" : "P";
  return row;
}

std::string UrlItemLabel(int index) {
  return Format("URL_Link%d", index);
}
