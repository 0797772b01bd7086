// Numbers as the user types them into a field, one rule for every field of the program: blanks
// (what a window trims from a text: ASCII blanks, a no-break space, Unicode spaces and separators)
// around the number are dropped and a sign may lead it; a decimal field takes one point or one
// comma as the decimal separator (the windows come in languages that write 12,5); a whole-number
// field takes digits only. Anything else is no number, and a field refuses it as it refuses a
// number out of its range; nothing is made of a leading number ("12abc" is no 12). An empty field
// is told apart, since fields treat it each their own way.
#pragma once

#include <string>
#include <string_view>

enum class TypedKind { Empty, Number, NotANumber };

struct TypedDecimal {
  TypedKind kind = TypedKind::Empty;
  double value = 0;  // finite when kind is Number; a typed zero has no sign
  std::string text;  // the number without the blanks around it, a comma written as a point
  bool IsNumber() const { return kind == TypedKind::Number; }
};
// Digits with at most one point or comma, at least one digit ("5.", ",5" too), no exponent. A
// number beyond the range of a double is no number the field can take: NotANumber.
TypedDecimal ReadTypedDecimal(std::string_view text);

// Beyond every range a whole-number field takes: longer rows of digits read as this.
inline constexpr long long kTypedWholeLimit = 1000000000000LL;

struct TypedWhole {
  TypedKind kind = TypedKind::Empty;
  long long value = 0;  // within +-kTypedWholeLimit
  bool IsNumber() const { return kind == TypedKind::Number; }
};
TypedWhole ReadTypedWhole(std::string_view text);

// What a digits-only field lets the user type: digits and nothing else (the empty text too).
bool IsDigitsOnly(std::string_view text);
