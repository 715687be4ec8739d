// A double reduced to 18 significant decimal digits, the first step of rendering a number.
//
// The value is 0.d1d2...d18 times 10^exponent. A double carries about 16 digits, so the 18
// expose the stored value: 1.0005 is stored just below it, and its digits show that.
#pragma once

#include <array>
#include <cstdint>

namespace velinterp {

inline constexpr int OUTPUT_SIGNIFICANT_DIGITS = 18;

struct DecimalDigits {
  bool negative = false;  // zero of either sign is not negative
  std::array<char, OUTPUT_SIGNIFICANT_DIGITS> digits{};  // '0' to '9'
  std::int16_t exponent = 1;  // digits standing before the decimal point
};

DecimalDigits to_decimal_digits(double value);

}  // namespace velinterp
