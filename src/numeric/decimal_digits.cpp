#include "numeric/decimal_digits.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/powers_of_ten.hpp"

namespace velinterp {

namespace {

// Rounds a non-negative extended value to an integer, to nearest with ties to even. Below 2^63
// adding 2^63 leaves no fraction bits, so the addition itself rounds; from 2^63 on the value is
// already an integer. (The library's nearbyint does the same but saves and restores the
// floating-point environment on every call, which costs more than the whole reduction.)
long double round_to_integer(long double value) {
  constexpr long double TWO_TO_63 = 0x1p63L;
  if (value >= TWO_TO_63) {
    return value;
  }
  const long double shifted = value + TWO_TO_63;
  return shifted - TWO_TO_63;
}

// The value of an extended integer below 2^64 as a 64-bit integer. Below 2^63, adding 2^63 is
// exact and puts the integer itself in the low 63 bits of the 64-bit significand, which is
// read from the value's first eight bytes: this spares the conversion instruction its two
// switches of the rounding mode.
std::uint64_t integer_of(long double integer_value) {
  constexpr long double TWO_TO_63 = 0x1p63L;
  if (integer_value >= TWO_TO_63) {
    return static_cast<std::uint64_t>(integer_value);
  }
  const long double shifted = integer_value + TWO_TO_63;
  std::uint64_t significand = 0;
  std::memcpy(&significand, &shifted, sizeof significand);
  return significand - (std::uint64_t{1} << 63);
}

// The power-of-two exponent b of a finite nonzero double, |x| = m times 2^b with 1 <= m < 2.
std::int32_t binary_exponent_of(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  if (biased != 0) {
    return biased - 1023;
  }
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);  // subnormal
  return -1074 + (63 - std::countl_zero(fraction));
}

long double power_of_ten_for_scale(unsigned n) {
  return n < EXACT_POWER_COUNT ? EXACT_POWERS_OF_TEN[n] : power_of_ten(n);
}

// |x| times 10^(count - 1 - decimal_exponent) in extended precision, the power built from the
// shared table; multiplied for a non-negative power, divided otherwise.
long double scaled_to_digits(long double magnitude, std::size_t count,
                             std::int32_t decimal_exponent) {
  const std::int32_t scale = static_cast<std::int32_t>(count) - 1 - decimal_exponent;
  return scale >= 0 ? magnitude * power_of_ten_for_scale(static_cast<unsigned>(scale))
                    : magnitude / power_of_ten_for_scale(static_cast<unsigned>(-scale));
}

// The decimal digits of an integer below 10^9, nine of them with leading zeros, two at a time.
void write_nine_digits(std::uint32_t value, char* out) {
  static constexpr char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const std::uint32_t high = value / 10000;  // five digits
  std::uint32_t low = value % 10000;         // four digits
  out[0] = static_cast<char>('0' + high / 10000);
  std::uint32_t rest = high % 10000;
  for (int i = 3; i >= 1; i -= 2) {
    out[i] = PAIRS[2 * (rest % 100)];
    out[i + 1] = PAIRS[2 * (rest % 100) + 1];
    rest /= 100;
    out[i + 4] = PAIRS[2 * (low % 100)];
    out[i + 5] = PAIRS[2 * (low % 100) + 1];
    low /= 100;
  }
}

// The `count` (18 or 19) decimal digits of an integer below 10^count, with leading zeros.
template <std::size_t count>
void write_digits(std::uint64_t integer, char* out) {
  constexpr std::uint64_t NINE_DIGITS = 1000000000;
  if constexpr (count == 2 * 9 + 1) {
    *out++ = static_cast<char>('0' + integer / (NINE_DIGITS * NINE_DIGITS));
    integer %= NINE_DIGITS * NINE_DIGITS;
  }
  static_assert(count == 2 * 9 || count == 2 * 9 + 1);
  write_nine_digits(static_cast<std::uint32_t>(integer / NINE_DIGITS), out);
  write_nine_digits(static_cast<std::uint32_t>(integer % NINE_DIGITS), out + 9);
}

// Reduces |value| to `count` significant digits: scale by a power of ten built from the shared
// table so that the integer part has `count` digits, then round to an integer.
template <std::size_t count>
DecimalSignificand reduce_to_significand(double value) {
  DecimalSignificand result;
  // Values without digits (infinities and NaN) are shown by name when rendered; here they
  // give zeros under the largest exponent rather than digits of no meaning.
  if (!std::isfinite(value)) {
    result.exponent = INT16_MAX;
    result.negative = std::signbit(value) && !std::isnan(value);
    return result;
  }
  if (value == 0.0) {
    return result;
  }
  const long double magnitude = std::fabs(static_cast<long double>(value));
  // 19728 / 2^16 lies just below log10(2), so the estimate is the decimal exponent or one less,
  // except for two binary exponents (-681 and -877) where, for a significand near 1, it is one
  // more; the product then has a digit too few and is scaled again one power higher.
  const std::int32_t binary_exponent = binary_exponent_of(value);
  std::int32_t decimal_exponent = (binary_exponent * 19728) >> 16;
  // Every rounding to an integer is to nearest, ties to even.
  long double scaled = scaled_to_digits(magnitude, count, decimal_exponent);
  scaled = round_to_integer(scaled);
  constexpr long double lowest = EXACT_POWERS_OF_TEN[count - 1];
  constexpr long double limit = EXACT_POWERS_OF_TEN[count];
  if (scaled < lowest) {
    --decimal_exponent;
    scaled = round_to_integer(scaled_to_digits(magnitude, count, decimal_exponent));
  }
  // The second rounding changes only a quotient: an integer below the limit stays as it is.
  if (scaled >= limit) {
    scaled = round_to_integer(scaled / 10.0L);
    ++decimal_exponent;
    if (scaled >= limit) {  // only when the second rounding carries into a new digit
      scaled = lowest;
      ++decimal_exponent;
    }
  }
  result.digits = integer_of(scaled);
  result.exponent = static_cast<std::int16_t>(decimal_exponent + 1);
  result.negative = value < 0.0;
  return result;
}

template <std::size_t count, typename Digits>
Digits reduce_to_digits(double value) {
  const DecimalSignificand reduced = reduce_to_significand<count>(value);
  Digits result;
  write_digits<count>(reduced.digits, result.digits.data());
  result.exponent = reduced.exponent;
  result.negative = reduced.negative;
  return result;
}

}  // namespace

DecimalDigits to_decimal_digits(double value) {
  return reduce_to_digits<OUTPUT_SIGNIFICANT_DIGITS, DecimalDigits>(value);
}

DecimalSignificand to_decimal_significand(double value) {
  return reduce_to_significand<OUTPUT_SIGNIFICANT_DIGITS>(value);
}

WideDecimalDigits to_wide_decimal_digits(double value) {
  return reduce_to_digits<WIDE_SIGNIFICANT_DIGITS, WideDecimalDigits>(value);
}

}  // namespace velinterp
