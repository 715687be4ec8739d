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
  bool negative = false;                                 // zero of either sign is not negative
  std::array<char, OUTPUT_SIGNIFICANT_DIGITS> digits{};  // '0' to '9'
  std::int16_t exponent = 1;                             // digits standing before the decimal point
};

DecimalDigits to_decimal_digits(double value);

// The same 18 digits as one integer, below 10^18, for arithmetic on them; `exponent` and
// `negative` as in DecimalDigits.
struct DecimalSignificand {
  bool negative = false;
  std::uint64_t digits = 0;
  std::int16_t exponent = 1;
};

DecimalSignificand to_decimal_significand(double value);

// The same reduction to 19 significant digits, as many as the extended-precision product
// still holds. A fixed-point field that needs more than 18 digits takes its 19th from here.
inline constexpr int WIDE_SIGNIFICANT_DIGITS = 19;

struct WideDecimalDigits {
  bool negative = false;
  std::array<char, WIDE_SIGNIFICANT_DIGITS> digits{};
  std::int16_t exponent = 1;
};

WideDecimalDigits to_wide_decimal_digits(double value);

}  // namespace velinterp
