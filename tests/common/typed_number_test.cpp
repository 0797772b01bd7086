/*
 * Checks how typed field text becomes a number. Decimal fields take either a point or a comma as
 * the separator, and whole-number fields take only optionally signed digits. Both trim the same
 * set of Unicode blanks around the number. Each test walks a table of cases through
 * ReadTypedDecimal or ReadTypedWhole and checks the kind (Empty, Number or NotANumber) first, then
 * the value or the text with a point, but only where the kind is Number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/TypedNumber.h"

namespace {

TEST(TypedNumber, DecimalFieldsTakeAPointOrACommaAndNothingElse) {
  // "18" and 307 zeros is 1.8e308, just above the largest double of about 1.797e308. So reading it
  // overflows, and the table expects NotANumber for it and for its negative.
  const std::string huge = "18" + std::string(307, '0');  // beyond the largest double
  // A null `normal` skips the text check. It is used only for the 400-zero fraction, which
  // underflows to a Number of value 0.
  const struct {
    std::string text;
    TypedKind kind;
    double value;
    const char* normal;  // the number's text with a point
  } cases[] = {
      {"", TypedKind::Empty, 0, ""},
      {" \t ", TypedKind::Empty, 0, ""},
      {"12,5", TypedKind::Number, 12.5, "12.5"},
      {"12.5", TypedKind::Number, 12.5, "12.5"},
      {"  47,25 ", TypedKind::Number, 47.25, "47.25"},
      {"-5", TypedKind::Number, -5, "-5"},
      {"+3,0", TypedKind::Number, 3, "+3.0"},
      {",5", TypedKind::Number, 0.5, ".5"},
      {"5.", TypedKind::Number, 5, "5."},
      {"-0", TypedKind::Number, 0, "-0"},
      {"1234,56", TypedKind::Number, 1234.56, "1234.56"},
      {"0." + std::string(400, '0') + "1", TypedKind::Number, 0, nullptr},
      {"abc", TypedKind::NotANumber, 0, ""},
      {"12abc", TypedKind::NotANumber, 0, ""},
      {"1.234,5", TypedKind::NotANumber, 0, ""},
      {"12,5,", TypedKind::NotANumber, 0, ""},
      {"1 2", TypedKind::NotANumber, 0, ""},
      {"- 5", TypedKind::NotANumber, 0, ""},
      {"--5", TypedKind::NotANumber, 0, ""},
      {".", TypedKind::NotANumber, 0, ""},
      {"-", TypedKind::NotANumber, 0, ""},
      {"1e3", TypedKind::NotANumber, 0, ""},
      {"nan", TypedKind::NotANumber, 0, ""},
      {"inf", TypedKind::NotANumber, 0, ""},
      {"0x10", TypedKind::NotANumber, 0, ""},
      {huge, TypedKind::NotANumber, 0, ""},
      {"-" + huge, TypedKind::NotANumber, 0, ""},
  };
  for (const auto& c : cases) {
    // Cuts the trace to 40 characters, because the overflow and underflow cases are each over 300
    // characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    const TypedDecimal r = ReadTypedDecimal(c.text);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind != TypedKind::Number) continue;
    EXPECT_EQ(r.value, c.value);
    // EXPECT_EQ(-0.0, 0.0) passes on its own, so this line is what makes "-0" and the underflowing
    // fraction come back as positive zero.
    EXPECT_FALSE(std::signbit(r.value) && r.value == 0);
    // The text keeps the sign and digits as typed and only swaps a comma for a point, so "+3,0"
    // gives "+3.0" and ",5" gives ".5".
    if (c.normal) {
      EXPECT_EQ(r.text, c.normal);
    }
  }
}

// The blanks a window trims from a text around the number, whatever the field: a pasted value
// often brings a no-break space or a thin space with it.
TEST(TypedNumber, BlanksAroundTheNumberAreThoseAWindowTrims) {
  // `normal` is the trimmed text with a point for a Number, and empty for Empty and NotANumber.
  const struct {
    std::string text;
    TypedKind kind;
    const char* normal;
  } cases[] = {
      {"\xC2\xA0+10.58", TypedKind::Number, "+10.58"},  // no-break space
      {"10,5\xE2\x80\xAF", TypedKind::Number, "10.5"},  // narrow no-break space
      {"\xE3\x80\x80"
       "7\xE3\x80\x80",
       TypedKind::Number, "7"},  // ideographic space
      {"\xE2\x80\x82\xE2\x80\x8A"
       "3\xE2\x81\x9F",
       TypedKind::Number, "3"},  // en, hair, math space
      {"\xC2\x85"
       "1\xE2\x80\xA8\xE2\x80\xA9",
       TypedKind::Number, "1"},  // NEL, line, paragraph
      {"\xE1\x9A\x80"
       "2\v\f",
       TypedKind::Number, "2"},  // ogham space mark
      {"\xC2\xA0\xE3\x80\x80", TypedKind::Empty, ""},
      {"1\xC2\xA0"
       "2",
       TypedKind::NotANumber, ""},  // inside: no number
      {"\xE2\x80\x8B"
       "5",
       TypedKind::NotANumber, ""},  // zero width space is no blank
      {"\xC2"
       "5",
       TypedKind::NotANumber, ""},  // a broken sequence neither
      {"\x1F"
       "5",
       TypedKind::NotANumber, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TypedDecimal d = ReadTypedDecimal(c.text);
    EXPECT_EQ(d.kind, c.kind);
    // This is checked for every kind, so a reading that is not a number must carry empty text.
    EXPECT_EQ(d.text, c.normal);
    // Whole-number fields trim the same blanks.
    const std::string whole = c.kind == TypedKind::Number ? std::string(c.normal) : std::string();
    if (!whole.empty() && whole.find('.') == std::string::npos) {
      EXPECT_EQ(ReadTypedWhole(c.text).kind, TypedKind::Number);
    }
    // Cases that are all blanks must read as Empty in whole fields too, not as NotANumber.
    if (c.kind == TypedKind::Empty) {
      EXPECT_EQ(ReadTypedWhole(c.text).kind, TypedKind::Empty);
    }
  }
}

TEST(TypedNumber, WholeFieldsTakeDigitsOnly) {
  // Unlike decimal fields, an overflowing digit string stays a Number. Its value is clamped to
  // plus or minus kTypedWholeLimit.
  const struct {
    std::string text;
    TypedKind kind;
    long long value;
  } cases[] = {
      {"", TypedKind::Empty, 0},
      {"  ", TypedKind::Empty, 0},
      {"600", TypedKind::Number, 600},
      {" 42 ", TypedKind::Number, 42},
      {"-32768", TypedKind::Number, -32768},
      {"+7", TypedKind::Number, 7},
      {"0007", TypedKind::Number, 7},
      {"99999999999999999999999", TypedKind::Number, kTypedWholeLimit},
      {"-99999999999999999999999", TypedKind::Number, -kTypedWholeLimit},
      {"12,5", TypedKind::NotANumber, 0},
      {"12.0", TypedKind::NotANumber, 0},
      {"12abc", TypedKind::NotANumber, 0},
      {"abc", TypedKind::NotANumber, 0},
      {"-", TypedKind::NotANumber, 0},
      {"1 000", TypedKind::NotANumber, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TypedWhole r = ReadTypedWhole(c.text);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == TypedKind::Number) {
      EXPECT_EQ(r.value, c.value);
    }
  }
  // IsDigitsOnly is stricter than ReadTypedWhole. It accepts the empty string but rejects a sign
  // or a blank, both of which ReadTypedWhole takes in " 42 " and "+7".
  EXPECT_TRUE(IsDigitsOnly(""));
  EXPECT_TRUE(IsDigitsOnly("0815"));
  EXPECT_FALSE(IsDigitsOnly("12a"));
  EXPECT_FALSE(IsDigitsOnly("-1"));
  EXPECT_FALSE(IsDigitsOnly(" 1"));
}

}  // namespace
