#include "output/decimal_digits.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "input/powers_of_ten.hpp"

namespace velinterp {

namespace {

// 10^n for the few n where every power is an exact integer in extended precision.
constexpr long double exact_power_of_ten(std::size_t n) {
  long double power = 1.0L;
  for (std::size_t i = 0; i < n; ++i) {
    power *= 10.0L;
  }
  return power;
}

// |x| times 10^(count - 1 - decimal_exponent) in extended precision, the power built from the
// shared table; multiplied for a non-negative power, divided otherwise.
long double scaled_to_digits(long double magnitude, std::size_t count,
                             std::int32_t decimal_exponent) {
  const std::int32_t scale = static_cast<std::int32_t>(count) - 1 - decimal_exponent;
  return scale >= 0 ? magnitude * power_of_ten(static_cast<unsigned>(scale))
                    : magnitude / power_of_ten(static_cast<unsigned>(-scale));
}

// Reduces |value| to `count` significant digits: scale by a power of ten built from the shared
// table so that the integer part has `count` digits, then round to an integer.
template <std::size_t count, typename Digits>
Digits reduce_to_digits(double value) {
  Digits result;
  // Values without digits (infinities and NaN) are shown by name when rendered; here they
  // give zeros under the largest exponent rather than digits of no meaning.
  if (!std::isfinite(value)) {
    result.digits.fill('0');
    result.exponent = INT16_MAX;
    result.negative = std::signbit(value) && !std::isnan(value);
    return result;
  }
  if (value == 0.0) {
    result.digits.fill('0');
    result.exponent = 1;
    return result;
  }
  const long double magnitude = std::fabs(static_cast<long double>(value));
  // 19728 / 2^16 lies just below log10(2), so the estimate is the decimal exponent or one less,
  // except for two binary exponents (-681 and -877) where, for a significand near 1, it is one
  // more; the product then has a digit too few and is scaled again one power higher.
  const std::int32_t binary_exponent = std::ilogb(value);
  std::int32_t decimal_exponent = (binary_exponent * 19728) >> 16;
  // Every rounding to an integer is to nearest, ties to even (the default rounding mode).
  long double scaled = scaled_to_digits(magnitude, count, decimal_exponent);
  scaled = std::nearbyint(scaled);
  constexpr long double lowest = exact_power_of_ten(count - 1);
  constexpr long double limit = exact_power_of_ten(count);
  if (scaled < lowest) {
    --decimal_exponent;
    scaled = std::nearbyint(scaled_to_digits(magnitude, count, decimal_exponent));
  }
  if (scaled >= limit) {
    scaled = scaled / 10.0L;
    ++decimal_exponent;
  }
  scaled = std::nearbyint(scaled);
  if (scaled >= limit) {  // only when the second rounding carries into a new digit
    scaled = lowest;
    ++decimal_exponent;
  }
  std::uint64_t integer = static_cast<std::uint64_t>(scaled);
  for (std::size_t i = count; i-- > 0;) {
    result.digits[i] = static_cast<char>('0' + integer % 10);
    integer /= 10;
  }
  result.exponent = static_cast<std::int16_t>(decimal_exponent + 1);
  result.negative = value < 0.0;
  return result;
}

}  // namespace

DecimalDigits to_decimal_digits(double value) {
  return reduce_to_digits<OUTPUT_SIGNIFICANT_DIGITS, DecimalDigits>(value);
}

WideDecimalDigits to_wide_decimal_digits(double value) {
  return reduce_to_digits<WIDE_SIGNIFICANT_DIGITS, WideDecimalDigits>(value);
}

}  // namespace velinterp
