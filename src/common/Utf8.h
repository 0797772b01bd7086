// UTF-8 as the program writes, checks, reads and walks it, for the text conversions, the device
// character sets, the XML tokenizer and the GPX import alike: no other file encodes or decodes it
// by hand. Well-formed means no overlong form, no surrogate, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes of code point cp (below 0x110000) in out; returns how many, 1..4.
size_t EncodeUtf8(uint32_t cp, char out[4]);
void AppendUtf8(std::string& out, uint32_t cp);

// Length of the well-formed sequence at s[i] (1..4) with its code point; 0 when the bytes there
// are not one (overlong, surrogate, above U+10FFFF, cut short).
size_t Utf8Sequence(std::string_view s, size_t i, uint32_t& cp);

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Bytes from outside, read as characters: the code point at s[i] (i < s.size()) and how many
// bytes it takes, never 0. Where the bytes are not a well-formed sequence, cp is U+FFFD and stands
// for them as Unicode's practice replaces them: a lead byte with the continuation bytes that may
// still follow it (a sequence cut short or broken off) is one replacement, any other byte one of
// its own. So C0 80 (an overlong NUL), E0 80 80, ED A0 80 (a surrogate) and F4 90 80 80 (above
// U+10FFFF) are a replacement per byte, E4 B8 before "A" or at the end is one.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp);

// Characters as DecodeUtf8 reads them: for well-formed text its code points.
size_t Utf8CharCount(std::string_view s);
// How many bytes the first `count` characters of s take (all of s when it has fewer).
size_t Utf8PrefixLength(std::string_view s, size_t count);

// A text checked as it arrives, piece by piece; a sequence may go on in the next piece.
class Utf8Check {
 public:
  void Feed(std::string_view piece);
  // Nothing wrong so far (a sequence cut at the end of what was fed is not a fault yet).
  bool Valid() const { return m_valid; }
  // Well-formed as a whole: nothing wrong and no sequence left open.
  bool Complete() const { return m_valid && m_need == 0; }

 private:
  bool m_valid = true;
  int m_need = 0;                       // continuation bytes still due
  uint8_t m_low = 0x80, m_high = 0xBF;  // the range of the next one
};

// The Char production of XML 1.0: tab, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF.
constexpr bool IsXmlChar(uint32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}
