/*
 * Compares the formatting and parsing helpers of Format.h with the C library. Each result must
 * equal what snprintf, strtod or strtoll gives for the same input in the "C" locale. The value
 * tables cover widths, flags, signs, rounding halves, extremes, infinities and NaN. Random runs
 * use fixed seeds, so they check the same values on every run. One test switches to a
 * decimal-comma locale to show that the output and ParseDouble ignore the locale. LocaleScope puts
 * the earlier locale back when each test ends.
 */
#include "common/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs the body with the C library in the given locale and puts the previous one back.
class LocaleScope {
 public:
  // Reads the current locale name with a null query before switching, and uses "C" if the query
  // returns null. m_ok records whether the requested locale exists, so a test can skip when it is
  // missing.
  explicit LocaleScope(const char* name) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    m_old = old ? old : "C";
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
  }
  // Runs on every exit of the scope, including GTEST_SKIP and failed ASSERTs, so a test never
  // leaves another locale behind.
  ~LocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }
  bool ok() const { return m_ok; }

 private:
  std::string m_old;
  bool m_ok = false;
};

// Gives the reference text through std::snprintf. n is the length snprintf reports without the
// terminator; a negative n means an error and gives the empty string.
template <typename... Args>
std::string Snprintf(const char* fmt, Args... args) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// The table covers widths, flags, precision on integers, hex and unsigned forms, and the h and hh
// length modifiers.
const char* const kIntFormats[] = {"%d", "%02d", "%03d", "%5d", "%-5d|", "%+d",    "% d", "%.3d", "%05d",
                                   "%X", "%02X", "%x",   "%u",  "%i",    "%-+6d|", "%hd", "%hhd", "%hu"};
// Besides the limits, ±70000 lie outside the range of short, so %hd and %hu print their values
// after the narrowing to short that printf applies.
const int kInts[] = {0,   1,    7,   -7,   9,     10,    42,     -42,     99,      100, -100,
                     123, -123, 255, 1000, 65535, 70000, -70000, INT_MAX, INT_MIN, -1};

const char* const kDoubleFormats[] = {"%.7f",   "%.2f", "%.1f", "%.3f", "%.0f", "%f",   "%8.3f", "%-9.2f|", "%+.2f",
                                      "%08.2f", "%e",   "%.3e", "%E",   "%g",   "%.3g", "%G",    "%.10g",   "% .1f"};
// The table mixes exact binary halves (0.5, 2.5, 0.125), which round to even, with decimals that
// are not exact in binary (2.675, 1.005, 0.15), whose stored value decides the side. It also holds
// signed zero, large and tiny values, and the smallest normal double.
const double kDoubles[] = {0.0,         -0.0,       0.5,
                           1.5,         2.5,        -0.5,
                           -1.5,        0.125,      0.375,
                           -0.125,      2.675,      1.005,
                           0.05,        0.15,       0.25,
                           0.35,        -0.05,      9.995,
                           -9.995,      0.00000005, 0.00000015,
                           25.033,      121.5654,   -33.8688,
                           151.2093,    1e-8,       123456.789,
                           999.9999999, 1e21,       -1e21,
                           12345678.9,  0.1 + 0.2,  60.0,
                           3352.128,    1.852,      328.084,
                           1e-300,      1e300,      std::numeric_limits<double>::min()};

TEST(Format, IntegersAsSnprintfInTheCLocale) {
  LocaleScope c("C");
  for (const char* f : kIntFormats)
    for (int v : kInts) {
      // Formats containing X, x or u get the value as unsigned, so both functions receive the
      // argument type the conversion expects. For example, -1 under %X prints FFFFFFFF for a
      // 32-bit int.
      if (std::string(f).find_first_of("Xxu") != std::string::npos)
        EXPECT_EQ(Format(f, static_cast<unsigned>(v)), Snprintf(f, static_cast<unsigned>(v))) << f << " " << v;
      else
        EXPECT_EQ(Format(f, v), Snprintf(f, v)) << f << " " << v;
    }
}

TEST(Format, DoublesAsSnprintfInTheCLocale) {
  LocaleScope c("C");
  for (const char* f : kDoubleFormats)
    for (double v : kDoubles) EXPECT_EQ(Format(f, v), Snprintf(f, v)) << f << " " << v;
  // Infinities and NaN are compared as text, including the upper-case %F form.
  const double specials[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  for (const char* f : {"%f", "%.2f", "%8.1f", "%E", "%g", "%F"})
    for (double v : specials) EXPECT_EQ(Format(f, v), Snprintf(f, v)) << f << " " << v;
}

TEST(Format, TextCharactersLengthsAndStars) {
  LocaleScope c("C");
  for (const char* f : {"%s", "%5s", "%-5s|", "%.2s", "%3.1s|"})
    for (const char* s : {"", "a", "abc", "Push Log Point", "AM"}) EXPECT_EQ(Format(f, s), Snprintf(f, s)) << f;
  for (const char* f : {"%c", "%3c", "%-3c|"})
    for (char ch : {'A', 'N', 'S', ','}) EXPECT_EQ(Format(f, ch), Snprintf(f, ch)) << f;
  EXPECT_EQ(Format("%ld|%lld|%zu|%lu", -5L, LLONG_MIN, size_t{123456789012}, ULONG_MAX),
            Snprintf("%ld|%lld|%zu|%lu", -5L, LLONG_MIN, size_t{123456789012}, ULONG_MAX));
  // Width and precision come from the arguments. For example, %*d with 5 and 42 gives "   42", and
  // %.*f with 3 and 2.5 gives "2.500".
  EXPECT_EQ(Format("%*d|%-*d|%.*f|%*.*f", 5, 42, 4, 7, 3, 2.5, 9, 2, -1.005),
            Snprintf("%*d|%-*d|%.*f|%*.*f", 5, 42, 4, 7, 3, 2.5, 9, 2, -1.005));
  EXPECT_EQ(Format("100%% %d%%", 5), "100% 5%");
  EXPECT_EQ(Format("no conversions"), "no conversions");
}

// Whole RMC sentence and CSV row formats are checked, with many conversions in one call.
TEST(Format, WholeSentencesAsSnprintf) {
  LocaleScope c("C");
  const char* rmc = "$GPRMC,%02d%02d%02d,A,%02d%02d.%06d,%c,%03d%02d.%06d,%c,%.2f,%d,%02d%02d%02d,,,A*";
  EXPECT_EQ(Format(rmc, 10, 20, 30, 33, 52, 128000, 'S', 151, 12, 558000, 'E', 60.004999, 359, 25, 3, 13),
            Snprintf(rmc, 10, 20, 30, 33, 52, 128000, 'S', 151, 12, 558000, 'E', 60.004999, 359, 25, 3, 13));
  const char* csv = "%d,%.7f,%.7f,%.2f,%02d/%02d/%02d %02d:%02d:%02d %s,%.3f,%.3f,%.2f,%.2f\n";
  EXPECT_EQ(Format(csv, 1, -33.8688, 151.2093, 328.084, 3, 25, 2013, 1, 0, 0, "PM", 0.0005, 0.0015, 0.0, 0.125),
            Snprintf(csv, 1, -33.8688, 151.2093, 328.084, 3, 25, 2013, 1, 0, 0, "PM", 0.0005, 0.0015, 0.0, 0.125));
  std::string out = "keep:";
  AppendFormat(out, "%d,%s", 7, "x");
  AppendFormat(out, "|%.1f", 2.25);
  // AppendFormat keeps "keep:" and adds to it. 2.25 is an exact binary half, so %.1f rounds it to
  // even and gives "2.2", as snprintf does.
  EXPECT_EQ(out, "keep:7,x|2.2");
}

// The same call runs in "C" and in de_DE.UTF-8. The test skips when the German locale is not
// installed, and the probe makes sure that locale really writes 0,5.
TEST(Format, SameBytesUnderACommaDecimalLocale) {
  std::string inC, inDe;
  {
    LocaleScope c("C");
    inC = Format("%.7f %.2f %.1f %e %g %d", -33.8688, 2.5, 0.25, 12345.678, 0.0001234, -42);
  }
  {
    LocaleScope de("de_DE.UTF-8");
    if (!de.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale really uses a decimal comma";
    inDe = Format("%.7f %.2f %.1f %e %g %d", -33.8688, 2.5, 0.25, 12345.678, 0.0001234, -42);
    // Inside the comma locale, ParseDouble still reads the dot as the decimal point.
    EXPECT_DOUBLE_EQ(ParseDouble("-5.75"), -5.75);
  }
  EXPECT_EQ(inDe, inC);
  // Pins the bytes themselves. For example, 0.25 is an exact half and prints 0.2 at one decimal.
  EXPECT_EQ(inC, "-33.8688000 2.50 0.2 1.234568e+04 0.0001234 -42");
}

// AppendFixed(out, v, d) must match "%.*f" for 0 to 9 decimals over every table value, and for NaN
// too.
TEST(AppendFixed, AsPercentDotStarF) {
  LocaleScope c("C");
  for (double v : kDoubles)
    for (int d = 0; d <= 9; ++d) {
      std::string out;
      AppendFixed(out, v, d);
      EXPECT_EQ(out, Snprintf("%.*f", d, v)) << v << " " << d;
    }
  std::string out;
  AppendFixed(out, std::numeric_limits<double>::quiet_NaN(), 2);
  EXPECT_EQ(out, Snprintf("%.2f", std::numeric_limits<double>::quiet_NaN()));
}

// Track figures in bulk: coordinates of 1e-7 degrees, distances, speeds and heights, values
// right at and beside a rounding half, across the magnitudes a writer meets.
TEST(AppendFixed, AsPercentDotStarFOverManyTrackFigures) {
  LocaleScope c("C");
  // The fixed seed makes the 200 000 values the same on every run.
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::string out;
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    double v;
    // The value kinds rotate by i % 5. Kind 0 is a whole number in ±1.8e9 over 1e7, a position in
    // steps of 1e-7. Kind 1 has a magnitude from 10^-3 to 10^8. Kind 2 is an x.5 over a power of
    // ten, a half at some digit. Kind 3 is one step beside a half, in a random direction. The last
    // kind is whole feet times 3.2808399.
    switch (i % 5) {
      case 0:
        v = static_cast<double>(static_cast<long long>(unit(random) * 1.8e9)) / 1e7;
        break;  // a LOG position
      case 1:
        v = unit(random) * std::pow(10.0, static_cast<int>(random() % 12) - 3);
        break;
      case 2:
        v = (static_cast<double>(random() % 2000000) + 0.5) / std::pow(10.0, static_cast<int>(random() % 7));
        break;
      case 3:
        v = std::nextafter((static_cast<double>(random() % 100000) + 0.5) / 1000.0, unit(random) * 10);
        break;
      default:
        v = static_cast<double>(static_cast<int>(unit(random) * 9000)) * 3.2808399;
        break;
    }
    const int d = static_cast<int>(random() % 10);
    out.clear();
    AppendFixed(out, v, d);
    const std::string want = Snprintf("%.*f", d, v);
    // At most 11 mismatches are reported before the loop stops, so one rounding error cannot flood
    // the output.
    if (out != want) {
      ADD_FAILURE() << v << " with " << d << " decimals: " << out << " instead of " << want;
      if (++checked > 10) break;
    }
  }
}

// Values whose scaled double lies exactly halfway between two integers: the rounding error of the
// scaling decides the side (LOG positions ending in 5 at six decimals, heights in feet), and exact
// binary halves round to even.
TEST(AppendFixed, RoundsScaledHalvesByTheExactValue) {
  LocaleScope c("C");
  std::mt19937_64 random(5);
  std::string out;
  int failures = 0;
  // Every mismatch counts, but only the first ten are reported.
  auto check = [&](double v, int d) {
    out.clear();
    AppendFixed(out, v, d);
    const std::string want = Snprintf("%.*f", d, v);
    if (out != want && ++failures <= 10)
      ADD_FAILURE() << v << " with " << d << " decimals: " << out << " instead of " << want;
  };
  for (int i = 0; i < 100000; ++i) {
    // k lies in ±1.8e9. k - k % 10 + 5 puts a 5 in the seventh decimal, which is a half at six
    // decimals; for example, k = 123456789 gives 12.3456785. The third check divides an x.5 by
    // 10^d and prints it with d decimals.
    const long long k = static_cast<long long>(random() % 3600000000ULL) - 1800000000LL;
    check(static_cast<double>(k - k % 10 + 5) / 1e7, 6);
    check(static_cast<double>(k % 90000) / 10.0 * 3.2808399, 1);
    const int d = static_cast<int>(random() % 9);
    check((static_cast<double>(k % 100000) + 0.5) / std::pow(10.0, d), d);
  }
  // Exact halves, a tiny value, a value near 2^32 and a large x.5 are checked at every precision
  // from 0 to 12.
  for (double v : {0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.625, 1e-13, 4503599627.3705, 999999999.5})
    for (int d = 0; d <= 12; ++d) check(v, d);
}

// The width zero-pads as %0*lld does; width 0 and width 1 add no padding. LLONG_MIN checks the
// most negative value.
TEST(AppendInt, AsPercentZeroStarLld) {
  LocaleScope c("C");
  const long long values[] = {0, 5, -5, 12, -12, 123, 2013, -2013, LLONG_MAX, LLONG_MIN};
  for (long long v : values)
    for (int w : {0, 1, 2, 3, 4, 6}) {
      std::string out;
      AppendInt(out, v, w);
      EXPECT_EQ(out, Snprintf("%0*lld", w, v)) << v << " " << w;
    }
}

// The buffer forms write what the string forms append, up to the largest double.
TEST(PutIntAndPutFixed, WriteWhatTheAppendFormsAppend) {
  // 400 characters hold the longest output: -DBL_MAX with 8 decimals is 1 sign + 309 digits + 1
  // dot + 8 decimals = 319 characters. PutInt and PutFixed return the number of characters they
  // wrote.
  LocaleScope c("C");
  char buffer[400];
  for (long long v : {0LL, 7LL, -7LL, 123456LL, -2013LL, LLONG_MAX, LLONG_MIN})
    for (int w : {0, 2, 6}) {
      std::string want;
      AppendInt(want, v, w);
      EXPECT_EQ(std::string(buffer, PutInt(buffer, v, w)), want) << v << " " << w;
    }
  std::vector<double> doubles(std::begin(kDoubles), std::end(kDoubles));
  for (double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    doubles.push_back(v);
  for (double v : doubles)
    for (int d : {0, 1, 2, 7, 8}) {
      std::string want;
      AppendFixed(want, v, d);
      EXPECT_EQ(std::string(buffer, PutFixed(buffer, v, d)), want) << v << " " << d;
    }
}

struct ParseCase {
  const char* text;
};

// With no end pointer, the value is whatever prefix strtod reads. "5.5abc" gives 5.5, "1,5" gives
// 1, "1e" gives 1, and text with no number at all gives 0.
TEST(ParseDouble, AsStrtodInTheCLocale) {
  LocaleScope c("C");
  const char* texts[] = {"0",   "+8",     "-5.5",       "-5.75",       "5.5abc",    "  12.25", "\t-0.5", ".5",   "-.5",
                         "1e3", "1.5e-3", "1e",         "abc",         "",          "-",       "+",      "--5",  "+-5",
                         "-+5", "1,5",    "25.0330000", "-33.8688000", "0.0000001", "  +14",   "13.5.2", "1e+2x"};
  for (const char* t : texts) EXPECT_EQ(ParseDouble(t), std::strtod(t, nullptr)) << '"' << t << '"';
}

// Parsed as strtoll in base 10: "3.9" stops at the dot and gives 3, "03" gives 3, and both 64-bit
// limits are read exactly.
TEST(ParseInt, AsStrtollInTheCLocale) {
  LocaleScope c("C");
  const char* texts[] = {"0",
                         "42",
                         "-42",
                         "+7",
                         "  13",
                         "03",
                         "12abc",
                         "abc",
                         "",
                         "-",
                         "--5",
                         "+-5",
                         "-+5",
                         "3.9",
                         "-0",
                         "9223372036854775807",
                         "-9223372036854775808"};
  for (const char* t : texts) EXPECT_EQ(ParseInt(t), std::strtoll(t, nullptr, 10)) << '"' << t << '"';
}

}  // namespace
