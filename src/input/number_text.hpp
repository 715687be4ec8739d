// The one conversion of number text to a value, for the file reader and the typed line alike.
//
// Decimal text ("47.123", "-.25", "2E-3", "1D2") with an exact 18-digit significand and the
// radix forms "&H1F", "&O17", "&Q17", "&B101", "&777" (16 bits, two's complement). It never
// fails: text that is not a number gives 0, and `consumed` says how many bytes belonged to it.
#pragma once

#include <cstddef>
#include <string_view>

namespace velinterp {

inline constexpr int MAX_SIGNIFICANT_DIGITS = 18;
inline constexpr int EXPONENT_CAP = 9999;
inline constexpr int DECIMAL_EXPONENT_LIMIT = 4933;
inline constexpr long double NUMBER_OVERFLOW_VALUE = 170141183460469231731687303715884105728.0L;

struct NumberScan {
  long double value = 0.0L;  // extended precision, as converted
  std::size_t consumed = 0;  // leading bytes that belong to the number
};

NumberScan number_from_text(std::string_view text);

// Stores a converted value into a double: one rounding to nearest, ties to even. A magnitude
// beyond the largest double is held as the largest finite double with its sign, so no
// infinity enters the program from text.
double store_as_double(long double value);

}  // namespace velinterp
