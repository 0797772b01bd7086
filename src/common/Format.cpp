#include "common/Format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Spec {
  bool left = false, plus = false, space = false, zero = false;
  int width = 0;
  int precision = -1;
};

void Pad(std::string& out, std::string_view sign, std::string_view body, const Spec& s, bool numeric) {
  const int len = static_cast<int>(sign.size() + body.size());
  const int fill = s.width > len ? s.width - len : 0;
  if (s.left) {
    out.append(sign);
    out.append(body);
    out.append(fill, ' ');
  } else if (s.zero && numeric) {
    out.append(sign);
    out.append(fill, '0');
    out.append(body);
  } else {
    out.append(fill, ' ');
    out.append(sign);
    out.append(body);
  }
}

// Hot in every writer (several integers per track point): digits are written straight into `out`.
void PutInteger(std::string& out, unsigned long long magnitude, bool negative, int base, bool upper, const Spec& s) {
  char buf[24];
  char* const end = buf + sizeof buf;
  char* p = end;
  if (!(s.precision == 0 && magnitude == 0)) {
    if (base == 10) {
      do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
      } while (magnitude);
    } else {
      const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
      do {
        *--p = digits[magnitude & 15];
        magnitude >>= 4;
      } while (magnitude);
    }
  }
  const int ndigits = static_cast<int>(end - p);
  const int zeros = s.precision > ndigits ? s.precision - ndigits : 0;
  const char sign = negative ? '-' : s.plus ? '+' : s.space ? ' ' : '\0';
  const int len = (sign ? 1 : 0) + zeros + ndigits;
  const int fill = s.width > len ? s.width - len : 0;
  const bool zeroFill = s.zero && !s.left && s.precision < 0;  // a precision turns the 0 flag off
  if (fill && !s.left && !zeroFill) out.append(static_cast<size_t>(fill), ' ');
  if (sign) out.push_back(sign);
  if (fill && zeroFill) out.append(static_cast<size_t>(fill), '0');
  if (zeros) out.append(static_cast<size_t>(zeros), '0');
  out.append(p, static_cast<size_t>(end - p));
  if (fill && s.left) out.append(static_cast<size_t>(fill), ' ');
}

void PutDouble(std::string& out, double v, char conv, Spec s) {
  const bool upper = conv == 'F' || conv == 'E' || conv == 'G';
  const bool negative = std::signbit(v);
  std::string_view sign = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
  if (!std::isfinite(v)) {
    std::string_view t = std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    Pad(out, sign, t, s, false);
    return;
  }
  const double a = std::fabs(v);
  const int precision = s.precision < 0 ? 6 : s.precision;
  char buf[400];
  std::to_chars_result r{};
  switch (conv) {
    case 'f':
    case 'F':
      r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, precision);
      break;
    case 'e':
    case 'E':
      r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision);
      break;
    default:
      r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::general, precision == 0 ? 1 : precision);
      break;
  }
  if (r.ec != std::errc()) {  // only for absurd precisions; keep the output defined
    r = std::to_chars(buf, buf + sizeof buf, a);
  }
  if (upper)
    for (char* p = buf; p < r.ptr; ++p)
      if (*p == 'e') *p = 'E';
  Pad(out, sign, std::string_view(buf, static_cast<size_t>(r.ptr - buf)), s, true);
}

}  // namespace

void AppendFormatV(std::string& out, const char* fmt, va_list args) {
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      const char* q = p + 1;
      while (*q && *q != '%') ++q;
      if (q - p == 1)
        out.push_back(*p);  // mostly a lone separator between two conversions
      else
        out.append(p, static_cast<size_t>(q - p));
      p = q - 1;
      continue;
    }
    ++p;
    if (*p == '%') {
      out.push_back('%');
      continue;
    }
    Spec s;
    for (;; ++p) {
      if (*p == '-')
        s.left = true;
      else if (*p == '+')
        s.plus = true;
      else if (*p == ' ')
        s.space = true;
      else if (*p == '0')
        s.zero = true;
      else if (*p == '#') {
      } else
        break;
    }
    if (*p == '*') {
      s.width = va_arg(args, int);
      if (s.width < 0) {
        s.left = true;
        s.width = -s.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') s.width = s.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      s.precision = 0;
      if (*p == '*') {
        s.precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') s.precision = s.precision * 10 + (*p++ - '0');
      }
    }
    int length = 0;     // 0 int, 1 long, 2 long long, 3 size_t
    int shortness = 0;  // 1 "h" (short), 2 "hh" (char): the int argument is narrowed as printf does
    while (*p == 'h' || *p == 'l' || *p == 'z') {
      if (*p == 'l') ++length;
      if (*p == 'z') length = 3;
      if (*p == 'h') ++shortness;
      ++p;
    }
    const char conv = *p;
    switch (conv) {
      case 'd':
      case 'i': {
        long long v = length == 0   ? va_arg(args, int)
                      : length == 1 ? va_arg(args, long)
                      : length == 3 ? static_cast<long long>(va_arg(args, size_t))
                                    : va_arg(args, long long);
        if (shortness == 1) v = static_cast<short>(v);
        if (shortness >= 2) v = static_cast<signed char>(v);
        unsigned long long m = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        PutInteger(out, m, v < 0, 10, false, s);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        unsigned long long v = length == 0   ? va_arg(args, unsigned)
                               : length == 1 ? va_arg(args, unsigned long)
                               : length == 3 ? va_arg(args, size_t)
                                             : va_arg(args, unsigned long long);
        if (shortness == 1) v = static_cast<unsigned short>(v);
        if (shortness >= 2) v = static_cast<unsigned char>(v);
        s.plus = s.space = false;
        PutInteger(out, v, false, conv == 'u' ? 10 : 16, conv == 'X', s);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        Pad(out, "", std::string_view(&c, 1), s, false);
        break;
      }
      case 's': {
        const char* t = va_arg(args, const char*);
        if (!t) t = "(null)";
        size_t n = std::strlen(t);
        if (s.precision >= 0 && static_cast<size_t>(s.precision) < n) n = static_cast<size_t>(s.precision);
        Pad(out, "", std::string_view(t, n), s, false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        PutDouble(out, va_arg(args, double), conv, s);
        break;
      case '\0':
        return;
      default:
        out.push_back('%');
        out.push_back(conv);
        break;
    }
  }
}

void AppendFormat(std::string& out, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  AppendFormatV(out, fmt, args);
  va_end(args);
}

std::string Format(const char* fmt, ...) {
  std::string out;
  va_list args;
  va_start(args, fmt);
  AppendFormatV(out, fmt, args);
  va_end(args);
  return out;
}

void AppendInt(std::string& out, long long value, int width) {
  char buf[24];
  const bool negative = value < 0;
  unsigned long long m =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  auto r = std::to_chars(buf, buf + sizeof buf, m);
  const int len = static_cast<int>(r.ptr - buf) + (negative ? 1 : 0);
  if (negative) out.push_back('-');
  if (width > len) out.append(static_cast<size_t>(width - len), '0');
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

namespace {
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

// The decimal digits of m, written backwards so they end just before `end`; returns their start.
// Two digits a step, and 32-bit steps once the number fits: this runs for every number of a file.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* DigitsBefore(char* end, unsigned long long m) {
  while (m > 0xFFFFFFFFULL) {
    const unsigned pair = static_cast<unsigned>(m % 100) * 2;
    m /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  auto small = static_cast<uint32_t>(m);
  while (small >= 100) {
    const uint32_t pair = small % 100 * 2;
    small /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (small >= 10) {
    *--end = kPairs[small * 2 + 1];
    *--end = kPairs[small * 2];
  } else {
    *--end = static_cast<char>('0' + small);
  }
  return end;
}

// a * b - (a * b rounded), exactly: with a fused multiply-add where the processor has one, else by
// splitting both factors into halves whose products are exact. Without a fused instruction the
// compiler cannot contract the splitting either.
double ProductError(double a, double b, double product) {
#ifdef __FP_FAST_FMA
  return std::fma(a, b, -product);
#else
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a, cb = kSplit * b;
  const double ah = ca - (ca - a), al = a - ah;
  const double bh = cb - (cb - b), bl = b - bh;
  return ((ah * bh - product) + ah * bl + al * bh) + al * bl;
#endif
}

// "%.*f" of values that are not huge, without the general conversion. v = |value| * 10^decimals
// (10^decimals is exact) and e, its rounding error, give the exact product v + e. Below 2^50 the
// step between doubles is at most 1/8 and |e| at most half of it, so when v lies less than 1/2
// from the integer n nearest to it, so does the exact product, and printf's correctly rounded
// result is n; when v lies exactly halfway, the sign of e says the side. Only an exact half
// (e == 0, which printf rounds to even) and large values take the general path.
char* PutFixedFast(char* p, double value, int decimals) {
  if (decimals < 0 || decimals > 12 || !(std::fabs(value) < 1e9)) return nullptr;
  const double a = std::fabs(value);
  const double scale = kPowersOfTen[decimals];
  const double v = a * scale;
  if (!(v < 1125899906842624.0)) return nullptr;  // 2^50
  constexpr double kRound = 4503599627370496.0;   // 2^52: adding it rounds v to an integer
  double n = (v + kRound) - kRound;
  const double r = v - n;  // exact, within [-1/2, 1/2]
  if (r == 0.5 || r == -0.5) {
    const double e = ProductError(a, scale, v);
    if (e == 0) return nullptr;
    if ((e > 0) == (r > 0)) n += r > 0 ? 1 : -1;
  }
  // Built backwards at the end of a local buffer (at most 19 bytes: 16 digits, point, sign and a
  // leading zero), then moved with one copy.
  char buf[32];
  char* const end = buf + sizeof buf;
  char* q = end;
  auto m = static_cast<unsigned long long>(n);
  int k = decimals;
  for (; k >= 2; k -= 2) {
    const auto pair = static_cast<unsigned>(m % 100) * 2;
    m /= 100;
    *--q = kPairs[pair + 1];
    *--q = kPairs[pair];
  }
  if (k) {
    *--q = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  if (decimals > 0) *--q = '.';
  q = DigitsBefore(q, m);               // at least one digit before the point
  if (std::signbit(value)) *--q = '-';  // printf writes "-0.00" for a negative zero result
  const auto length = static_cast<size_t>(end - q);
  std::memcpy(p, q, length);
  return p + length;
}
}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
  char buf[400];
  if (char* end = PutFixedFast(buf, value, decimals)) {
    out.append(buf, static_cast<size_t>(end - buf));
    return;
  }
  if (!std::isfinite(value)) {
    AppendFormat(out, "%.*f", decimals, value);
    return;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    AppendFormat(out, "%.*f", decimals, value);
    return;
  }
  // printf writes "-0.00" for negative values that round to zero; to_chars does too.
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

char* PutIntAnyWidth(char* p, long long value, int width) {
  const bool negative = value < 0;
  unsigned long long m =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // Digits backwards into a small buffer, copied byte by byte: these are a handful of bytes, for
  // which a library copy costs more than the digits.
  char digits[20];
  char* const end = digits + sizeof digits;
  char* d = DigitsBefore(end, m);
  const int len = static_cast<int>(end - d) + (negative ? 1 : 0);
  if (negative) *p++ = '-';
  for (int i = len; i < width; ++i) *p++ = '0';
  while (d < end) *p++ = *d++;
  return p;
}

char* PutFixed(char* p, double value, int decimals) {
  if (char* end = PutFixedFast(p, value, decimals)) return end;
  if (std::isfinite(value) && decimals >= 0 && decimals <= 8) {
    auto r = std::to_chars(p, p + 330, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) return r.ptr;
  }
  std::string text;
  AppendFixed(text, value, decimals);
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

namespace {
std::string_view TrimNumberStart(std::string_view t, bool& negative) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
  negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  return t.substr(i);
}
}  // namespace

namespace {
// The decimal exponent of the first significant digit of a number text that from_chars found
// out of range (so it has one): positive means too large for a double, negative too small.
bool IsBeyondLargestDouble(std::string_view t) {
  size_t i = 0;
  long long intDigits = 0, leadingFractionZeros = 0;
  bool significant = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (t[i] != '0') significant = true;
    if (significant) ++intDigits;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (t[i] != '0') significant = true;
      if (!significant) ++leadingFractionZeros;
    }
  }
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      if (exponent < 1000000000) exponent = exponent * 10 + (t[i] - '0');  // far beyond any double
    if (negative) exponent = -exponent;
  }
  return (intDigits > 0 ? exponent + intDigits - 1 : exponent - leadingFractionZeros - 1) > 0;
}

double ParseDoubleWith(std::string_view text, bool strtodRange) {
  bool negative = false;
  std::string_view t = TrimNumberStart(text, negative);
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) return 0;  // "--5" is no number
  std::string withZero;
  if (!t.empty() && t[0] == '.') {
    // from_chars needs a digit before the point ("-.5"); atof does not.
    withZero = "0";
    withZero.append(t);
    t = withZero;
  }
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    const std::string_view number = t.substr(0, static_cast<size_t>(r.ptr - t.data()));
    v = strtodRange && IsBeyondLargestDouble(number) ? std::numeric_limits<double>::infinity() : 0;
  } else if (r.ec != std::errc()) {
    v = 0;
  }
  return negative ? -v : v;
}
}  // namespace

double ParseDouble(std::string_view text) {
  return ParseDoubleWith(text, false);
}

double ParseDoubleAsStrtod(std::string_view text) {
  return ParseDoubleWith(text, true);
}

long long ParseInt(std::string_view text) {
  bool negative = false;
  std::string_view t = TrimNumberStart(text, negative);
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) return 0;  // "--5" is no number
  // The magnitude is read unsigned so that the most negative value parses too.
  unsigned long long m = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), m);
  if (r.ec != std::errc()) return 0;
  const unsigned long long limit = negative ? 1ULL << 63 : (1ULL << 63) - 1;
  if (m > limit) return 0;
  return negative ? static_cast<long long>(0ULL - m) : static_cast<long long>(m);
}
