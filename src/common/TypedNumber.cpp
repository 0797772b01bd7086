#include "common/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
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
    if (nonZeroWhole) return r;  // beyond the largest double
    v = 0;                       // below the smallest: a zero
  } else if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) {
    return r;
  }
  r.kind = TypedKind::Number;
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
  if (t.empty() || !IsDigitsOnly(t)) return r;
  long long v = 0;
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
