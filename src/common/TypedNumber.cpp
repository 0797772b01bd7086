/*
 * Reads the text of an input field as a decimal or a whole number. Both readers first trim blanks
 * by decoding UTF-8 code points, then split off one optional sign; the decimal reader rebuilds the
 * digits as a point-separated string for std::from_chars, while the whole-number reader adds up
 * digits itself under a saturating limit.
 */
#include "common/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "common/Utf8.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The blanks a window's text trims (QChar::isSpace): the ASCII ones, NEL, the no-break space and
// Unicode's space, line and paragraph separators.
bool IsBlank(uint32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= '\t' && cp <= '\r');
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view Trimmed(std::string_view text) {
  size_t begin = text.size(), end = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(text, i, cp);
    if (!IsBlank(cp)) {
      // Keeps the span from the first to the last non-blank code point, so a no-break space before
      // "12 " trims to "12"; an all-blank text gives an empty view.
      begin = std::min(begin, i);
      end = i + n;
    }
    i += n;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

// Splits off a leading sign; true for a minus.
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

}  // namespace

TypedDecimal ReadTypedDecimal(std::string_view text) {
  TypedDecimal r;
  const std::string_view trimmed = Trimmed(text);
  if (trimmed.empty()) return r;
  r.kind = TypedKind::NotANumber;
  std::string_view t = trimmed;
  const bool negative = TakeSign(t);
  // The digits with a point for the separator, a 0 before a leading one (from_chars needs it).
  std::string number = "0";
  bool digit = false, separator = false, nonZeroWhole = false;
  for (const char c : t) {
    if (IsDigit(c)) {
      digit = true;
      if (!separator && c != '0') nonZeroWhole = true;
      number += c;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      number += '.';
    } else {
      return r;
    }
  }
  if (!digit) return r;
  if (number.back() == '.') number += '0';
  double v = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // A non-zero whole digit means the value overflowed; otherwise only a tiny fraction such as
    // "0.000…01" with very many zeros can be out of range, and it reads as 0.
    if (nonZeroWhole) return r;  // beyond the largest double
    v = 0;                       // below the smallest: a zero
  } else if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) {
    return r;
  }
  r.kind = TypedKind::Number;
  // A typed "-0" gives +0.0; the text keeps the sign as typed, so "-12,5" becomes "-12.5".
  r.value = v == 0 ? 0.0 : (negative ? -v : v);
  r.text.assign(trimmed);
  for (char& c : r.text)
    if (c == ',') c = '.';
  return r;
}

TypedWhole ReadTypedWhole(std::string_view text) {
  TypedWhole r;
  std::string_view t = Trimmed(text);
  if (t.empty()) return r;
  r.kind = TypedKind::NotANumber;
  const bool negative = TakeSign(t);
  // IsDigitsOnly accepts an empty text, so a lone "+" or "-" is caught by the empty check.
  if (t.empty() || !IsDigitsOnly(t)) return r;
  long long v = 0;
  // Capping after each digit keeps v at most kTypedWholeLimit, so v * 10 + 9 never overflows;
  // twenty nines read as 1000000000000.
  for (const char c : t) v = std::min(v * 10 + (c - '0'), kTypedWholeLimit);
  r.kind = TypedKind::Number;
  r.value = negative ? -v : v;
  return r;
}

bool IsDigitsOnly(std::string_view text) {
  for (const char c : text)
    if (!IsDigit(c)) return false;
  return true;
}
