#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/TypedNumber.h"

namespace {

TEST(TypedNumber, DecimalFieldsTakeAPointOrACommaAndNothingElse) {
  const std::string huge = "18" + std::string(307, '0');  // beyond the largest double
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
    SCOPED_TRACE(c.text.substr(0, 40));
    const TypedDecimal r = ReadTypedDecimal(c.text);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind != TypedKind::Number) continue;
    EXPECT_EQ(r.value, c.value);
    EXPECT_FALSE(std::signbit(r.value) && r.value == 0);
    if (c.normal) {
      EXPECT_EQ(r.text, c.normal);
    }
  }
}

TEST(TypedNumber, WholeFieldsTakeDigitsOnly) {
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
  EXPECT_TRUE(IsDigitsOnly(""));
  EXPECT_TRUE(IsDigitsOnly("0815"));
  EXPECT_FALSE(IsDigitsOnly("12a"));
  EXPECT_FALSE(IsDigitsOnly("-1"));
  EXPECT_FALSE(IsDigitsOnly(" 1"));
}

}  // namespace
