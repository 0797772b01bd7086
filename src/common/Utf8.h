// UTF-8 as the program writes and checks it, for the text conversions, the XML tokenizer and the
// GPX import alike. Well-formed means no overlong form, no surrogate, nothing above U+10FFFF.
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
  int m_need = 0;  // continuation bytes still due
  uint8_t m_low = 0x80, m_high = 0xBF;  // the range of the next one
};

// The Char production of XML 1.0: tab, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD, U+10000..U+10FFFF.
constexpr bool IsXmlChar(uint32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}
