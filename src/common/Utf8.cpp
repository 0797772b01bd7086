#include "common/Utf8.h"

#include <cstring>

namespace {

// What a lead byte asks of its sequence: how many continuation bytes, and the range the first of
// them must lie in (narrower after E0, ED, F0 and F4, which keeps out overlong forms, surrogates
// and code points above U+10FFFF). need 0: ASCII, or a byte that starts no sequence.
struct Lead {
  int need;
  uint8_t low, high;
};
constexpr Lead LeadOf(uint8_t c) {
  if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF};
  if (c == 0xE0) return {2, 0xA0, 0xBF};
  if (c == 0xED) return {2, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {2, 0x80, 0xBF};
  if (c == 0xF0) return {3, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {3, 0x80, 0xBF};
  if (c == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

// The sequence at s[i], c >= 0x80 its lead byte: the bytes it takes and whether they are
// well-formed. Ill-formed, the bytes are the lead byte and the continuation bytes that fit it
// before the first that does not (or the end); cp is then undefined.
size_t Scan(std::string_view s, size_t i, uint8_t c, uint32_t& cp, bool& wellFormed) {
  const Lead lead = LeadOf(c);
  const auto need = static_cast<size_t>(lead.need);
  cp = c & (0x3Fu >> need);
  size_t k = 1;
  for (; k <= need && i + k < s.size(); ++k) {
    const auto d = static_cast<uint8_t>(s[i + k]);
    if (k == 1 ? (d < lead.low || d > lead.high) : (d & 0xC0) != 0x80) break;
    cp = (cp << 6) | (d & 0x3F);
  }
  wellFormed = need > 0 && k == need + 1;
  return k;
}

}  // namespace

size_t EncodeUtf8(uint32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  char b[4];
  out.append(b, EncodeUtf8(cp, b));
}

namespace {

// The sequence at i, its length and whether it is well-formed; ASCII without the scan.
size_t Sequence(std::string_view s, size_t i, uint32_t& cp, bool& wellFormed) {
  const auto c = static_cast<uint8_t>(s[i]);
  wellFormed = c < 0x80;
  if (wellFormed) {
    cp = c;
    return 1;
  }
  return Scan(s, i, c, cp, wellFormed);
}

}  // namespace

size_t Utf8Sequence(std::string_view s, size_t i, uint32_t& cp) {
  bool wellFormed = false;
  const size_t n = Sequence(s, i, cp, wellFormed);
  return wellFormed ? n : 0;
}

size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
  bool wellFormed = false;
  const size_t n = Sequence(s, i, cp, wellFormed);
  if (!wellFormed) cp = kReplacementCharacter;
  return n;
}

size_t Utf8PrefixLength(std::string_view s, size_t count) {
  size_t i = 0;
  uint32_t cp = 0;
  for (; i < s.size() && count > 0; --count) i += DecodeUtf8(s, i, cp);
  return i;
}

size_t Utf8CharCount(std::string_view s) {
  size_t count = 0;
  uint32_t cp = 0;
  for (size_t i = 0; i < s.size(); ++count) i += DecodeUtf8(s, i, cp);
  return count;
}

void Utf8Check::Feed(std::string_view s) {
  if (!m_valid) return;
  for (size_t i = 0; i < s.size(); ++i) {
    if (m_need == 0) {  // ASCII eight bytes at a time
      uint64_t word;
      while (i + 8 <= s.size() && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080ull) == 0)) i += 8;
      if (i == s.size()) break;
    }
    const auto c = static_cast<uint8_t>(s[i]);
    if (m_need == 0) {
      if (c < 0x80) continue;
      const Lead lead = LeadOf(c);
      if (lead.need == 0) {
        m_valid = false;
        return;
      }
      m_need = lead.need;
      m_low = lead.low;
      m_high = lead.high;
    } else if (c < m_low || c > m_high) {
      m_valid = false;
      return;
    } else {
      --m_need;
      m_low = 0x80;
      m_high = 0xBF;
    }
  }
}
