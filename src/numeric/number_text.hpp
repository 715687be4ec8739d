// The one conversion of number text to a value, for the file reader and the typed line alike.
//
// Decimal text ("47.123", "-.25", "2E-3", "1D2") with an exact 18-digit significand and the
// radix forms "&H1F", "&O17", "&Q17", "&B101", "&777" (16 bits, two's complement). It never
// fails: text that is not a number gives 0, and `consumed` says how many bytes belonged to it.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numeric/powers_of_ten.hpp"

namespace velinterp {

inline constexpr int MAX_SIGNIFICANT_DIGITS = 18;
inline constexpr int EXPONENT_CAP = 9999;
inline constexpr int DECIMAL_EXPONENT_LIMIT = 4933;
inline constexpr long double NUMBER_OVERFLOW_VALUE = 170141183460469231731687303715884105728.0L;

struct NumberScan {
  long double value = 0.0L;  // extended precision, as converted
  std::size_t consumed = 0;  // leading bytes that belong to the number
};

// Every form of number text, by the full scan. number_from_text gives the same for all text.
NumberScan number_from_text_by_full_scan(std::string_view text);

namespace short_decimal {

// The form nearly every grid and station number has: an optional sign, at most 18 digits with
// at most one point, no exponent. Every digit is then one of the 18 kept, so M is the digits
// read as one integer and k is minus the count of digits after the point: the same M and k,
// and so the same single division by the same exact power, as the full scan. Any other text
// returns false.
inline bool scan(std::string_view text, NumberScan& result) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  bool negative = false;
  if (at != end && (*at == '+' || *at == '-')) {
    negative = *at == '-';
    ++at;
  }
  std::uint64_t digits = 0;
  int digit_count = 0;
  int after_point = -1;  // digits after the point; -1 while no point was met
  for (; at != end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit <= 9) {
      digits = digits * 10 + digit;
      ++digit_count;
      after_point += after_point >= 0 ? 1 : 0;
      continue;
    }
    if (*at != '.' || after_point >= 0) {
      break;
    }
    after_point = 0;
  }
  if (digit_count == 0 || digit_count > MAX_SIGNIFICANT_DIGITS) {
    return false;
  }
  if (at != end && (*at == 'E' || *at == 'e' || *at == 'D' || *at == 'd')) {
    return false;
  }
  const long double significand = static_cast<long double>(digits);
  const long double magnitude =
      after_point > 0 ? significand / EXACT_POWERS_OF_TEN[static_cast<std::size_t>(after_point)]
                      : significand;
  result.consumed = static_cast<std::size_t>(at - begin);
  result.value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace short_decimal

// Defined here, the short form inline, so that a typical number reaches the caller's double
// straight from the register that holds it; the rest goes to the full scan.
inline NumberScan number_from_text(std::string_view text) {
  NumberScan result;
  if (short_decimal::scan(text, result)) {
    return result;
  }
  return number_from_text_by_full_scan(text);
}

// Stores a converted value into a double: one rounding to nearest, ties to even. A magnitude
// beyond the largest double is held as the largest finite double with its sign, so no
// infinity enters the program from text. Defined here, like number_from_text, so that the
// value goes to the double straight from the register that holds it.
inline double store_as_double(long double value) {
  const double stored = static_cast<double>(value);  // to nearest, ties to even
  if (std::isinf(stored) && std::isfinite(value)) {
    return std::copysign(DBL_MAX, stored);
  }
  return stored;
}

}  // namespace velinterp
