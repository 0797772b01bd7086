/*
 * Accepts a reverse-geocoding reply only in one exact line shape, then checks the quoted address
 * for "?", UTF-8 validity and, code point by code point, control and format characters; the output
 * string is written only after every check passes.
 */
#include "common/GeocodeReply.h"

#include <cstdint>

#include "common/TextCodec.h"
#include "common/Utf8.h"

namespace {

// Unicode general categories Cc and Cf.
bool IsControlOrFormat(uint32_t cp) {
  struct Range {
    uint32_t first, last;
  };
  static constexpr Range kRanges[] = {
      {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
      {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (const Range& r : kRanges)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

}  // namespace

bool ParseGeocodeReply(std::string_view body, std::string* address) {
  // Only one line end is stripped, so a body ending in two newlines fails the closing-quote test
  // and is refused.
  if (body.ends_with("\r\n"))
    body.remove_suffix(2);
  else if (body.ends_with('\n'))
    body.remove_suffix(1);
  // 200,<accuracy digit>,"<address>"
  if (body.size() < 9 || !body.starts_with("200,") || body[4] < '0' || body[4] > '9' || body[5] != ',' ||
      body[6] != '"' || body.back() != '"')
    return false;
  // Drops the 7-byte prefix and the closing quote; a size of 9 or more leaves at least one byte,
  // as in 200,1,"X", so an empty address is refused.
  const std::string_view text = body.substr(7, body.size() - 8);
  if (text.find('?') != std::string_view::npos || !IsValidUtf8(text)) return false;
  // Valid UTF-8 from here on: decode each code point.
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    i += DecodeUtf8(text, i, cp);
    if (IsControlOrFormat(cp)) return false;
  }
  *address = std::string(text);
  return true;
}
