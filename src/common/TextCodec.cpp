/*
 * Converts text between the device's active code page and UTF-8 through the platform code-page
 * routines, keeping the input bytes unchanged when a conversion fails. Text bound for the code
 * page first goes through ComposeLatin, so a Latin letter followed by a combining mark reaches the
 * code page as one precomposed letter; AnsiMissingCharacters composes the same way, so its list
 * matches what WideToAnsi turns into "?".
 */
#include "common/TextCodec.h"

#include <cstdint>

#include "common/Utf8.h"
#include "platform/CodePage.h"

std::string AnsiToCString(std::string_view ansi) {
  std::string out;
  if (!CodePageToUtf8(ansi, ActiveCodePage(), out)) out.assign(ansi);
  return out;
}

std::string WideToAnsi(std::string_view utf8) {
  std::string out;
  // Composing first lets "e" plus U+0301 reach the code page as the single letter U+00E9 rather
  // than as a letter and a separate mark.
  if (!Utf8ToCodePage(ComposeLatin(utf8), ActiveCodePage(), out)) out.assign(utf8);
  return out;
}

std::string AnsiMissingCharacters(std::string_view utf8) {
  return CharactersMissingFromCodePage(ComposeLatin(utf8), ActiveCodePage());
}

bool IsValidUtf8(std::string_view s) {
  Utf8Check check;
  check.Feed(s);
  return check.Complete();
}

namespace {
// Decompositions of the Latin-1 letters U+00C0..U+00FF: base letter and combining mark.
struct Composition {
  char base;
  char16_t mark;
  char16_t composed;
};
constexpr Composition kCompositions[] = {
    {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3}, {'A', 0x308, 0xC4},
    {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8}, {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA},
    {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC}, {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF},
    {'N', 0x303, 0xD1}, {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5},
    {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB}, {'U', 0x308, 0xDC},
    {'Y', 0x301, 0xDD}, {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1}, {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3},
    {'a', 0x308, 0xE4}, {'a', 0x30A, 0xE5}, {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9},
    {'e', 0x302, 0xEA}, {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE},
    {'i', 0x308, 0xEF}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3}, {'o', 0x302, 0xF4},
    {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9}, {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB},
    {'u', 0x308, 0xFC}, {'y', 0x301, 0xFD}, {'y', 0x308, 0xFF},
};
}  // namespace

std::string ComposeLatin(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Every combining mark composed here (U+0300..U+0327) begins with the byte CC in UTF-8.
    uint32_t mark = 0;
    // Example: the bytes 65 CC 81 ("e" + U+0301) have CC at i + 1 and a two-byte sequence giving
    // mark 0x301, which matches {'e', 0x301, 0xE9}.
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xCC && Utf8Sequence(s, i + 1, mark) == 2) {
      bool done = false;
      for (const Composition& c : kCompositions) {
        if (c.base == s[i] && c.mark == mark) {
          AppendUtf8(out, c.composed);
          // Skips the two mark bytes; the loop's ++i then steps past the base, so the next round
          // starts after the whole group.
          i += 2;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    // A letter whose mark has no table entry, or any other byte, is copied unchanged.
    out.push_back(s[i]);
  }
  return out;
}
