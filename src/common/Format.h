// Locale-independent number and text formatting for every writer.
// Output files must not change with the user's locale, so nothing here goes through the C locale:
// doubles are formatted with std::to_chars, which rounds exactly as printf does.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Appends like snprintf(fmt, ...) in the "C" locale. Supports flags "-+ 0", width, precision
// (also "*"), length modifiers h, l, ll, z and the conversions d i u x X c s f F e E g G %.
void AppendFormat(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatV(std::string& out, const char* fmt, va_list args);
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Fast paths for hot loops (a LOG file can hold a million points).
void AppendInt(std::string& out, long long value, int width = 0);  // like "%0*lld"
void AppendFixed(std::string& out, double value, int decimals);    // like "%.*f"

// The same into a character buffer, returning the end: for lines built in a stack buffer. The
// caller leaves room for 24 bytes per integer and 330 per fixed number (any double, 8 decimals).
char* PutIntAnyWidth(char* p, long long value, int width);
// Most integers of a line are fields of a date or time: 0..99 in one or two digits.
inline char* PutInt(char* p, long long value, int width = 0) {
  if (value < 0 || value > 99 || width > 2) return PutIntAnyWidth(p, value, width);
  const int v = static_cast<int>(value);
  if (v >= 10 || width == 2) *p++ = static_cast<char>('0' + v / 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}
char* PutFixed(char* p, double value, int decimals);
template <size_t N>
char* PutText(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);  // a fixed size: a few moves, no call
  return p + N - 1;
}

// Locale-independent parsing: leading blanks and a leading sign accepted, stops at the first
// character that does not belong to the number; 0 when nothing parses (like atof/atoi).
double ParseDouble(std::string_view text);
// The same, except that a number beyond the range of a double reads as the C library's
// string-to-double conversion gives it: +-infinity above it, +-0 below its smallest magnitude.
double ParseDoubleAsStrtod(std::string_view text);
long long ParseInt(std::string_view text);
