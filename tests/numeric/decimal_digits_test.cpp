#include "numeric/decimal_digits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <tuple>

#include "numeric/powers_of_ten.hpp"

namespace velinterp {
namespace {

struct DigitsCase {
  double value;
  std::string_view digits;
  int exponent;
  bool negative;
};

// Expected digits worked out independently with exact rational arithmetic, rounding to a
// 64-bit significand at every step of the reduction.
constexpr DigitsCase DIGITS_CASES[] = {
    {47.5, "475000000000000000", 2, false},
    {0.0625, "625000000000000000", -1, false},
    {0.0, "000000000000000000", 1, false},
    {-0.0, "000000000000000000", 1, false},
    // The double nearest 1.0005 is 1.00049999999999994493...: its digits show it.
    {1.0005, "100049999999999994", 1, false},
    // The double nearest 1.0585 is 1.05849999999999999644...: 18 digits round it back up.
    {1.0585, "105850000000000000", 1, false},
    {-33.91234, "339123400000000004", 2, true},
    {9.99996, "999995999999999974", 1, false},
    {99.9996, "999996000000000009", 2, false},
    {0.00005, "500000000000000024", -4, false},
    {0.1, "100000000000000006", 0, false},
    {0.3, "299999999999999989", 0, false},
    {123456789.0, "123456789000000000", 9, false},
    {1e15, "100000000000000000", 16, false},
    {1e16, "100000000000000000", 17, false},
    {1e23, "999999999999999916", 23, false},
    {0x1p63, "922337203685477581", 19, false},
    {DBL_MAX, "179769313486231571", 309, false},
    {-DBL_MAX, "179769313486231571", 309, true},
    {DBL_MIN, "222507385850720138", -307, false},
    {1e-310, "999999999999996945", -310, false},
    {0x1p-1074, "494065645841246544", -323, false},
};

TEST(ToDecimalDigits, EighteenSignificantDigitsOfTheStoredValue) {
  for (const DigitsCase& c : DIGITS_CASES) {
    SCOPED_TRACE(c.value);
    const DecimalDigits result = to_decimal_digits(c.value);
    EXPECT_EQ(std::string(result.digits.begin(), result.digits.end()), c.digits);
    EXPECT_EQ(result.exponent, c.exponent);
    EXPECT_EQ(result.negative, c.negative);
  }
}

constexpr DigitsCase WIDE_DIGITS_CASES[] = {
    {1.0585, "1058499999999999996", 1, false},
    {1e13 + 0.03125, "1000000000000003125", 14, false},
    // 100000000000000.03125 times 10^4 is a tie in the 20th digit; it goes to the even one.
    {1e14 + 0.03125, "1000000000000000312", 15, false},
    {-0x1p63, "9223372036854775808", 19, true},
    {0.0, "0000000000000000000", 1, false},
};

TEST(ToWideDecimalDigits, NineteenDigitsFromTheExtendedProduct) {
  for (const DigitsCase& c : WIDE_DIGITS_CASES) {
    SCOPED_TRACE(c.value);
    const WideDecimalDigits result = to_wide_decimal_digits(c.value);
    EXPECT_EQ(std::string(result.digits.begin(), result.digits.end()), c.digits);
    EXPECT_EQ(result.exponent, c.exponent);
    EXPECT_EQ(result.negative, c.negative);
  }
}

TEST(ToDecimalDigits, EveryPowerOfTwoGivesEighteenDigitsAndItsExponent) {
  // The exponent estimate from the binary exponent may be one off (one high for 2^-681 and
  // 2^-877); the result must not be.
  for (int b = -1074; b <= 1023; ++b) {
    const double value = std::ldexp(1.0, b);
    const DecimalDigits result = to_decimal_digits(value);
    ASSERT_NE(result.digits[0], '0') << "2^" << b;
    const long double expected_exponent =
        std::floor(std::log10(static_cast<long double>(value))) + 1;
    ASSERT_EQ(result.exponent, static_cast<int>(expected_exponent)) << "2^" << b;
  }
}

// The reduction in its plainest form: the library's binary exponent, rounding and printing,
// the power straight from the shared table.
template <typename Digits>
Digits plain_decimal_digits(double value) {
  constexpr int count = std::tuple_size_v<decltype(Digits::digits)>;
  Digits result;
  result.digits.fill('0');
  if (value == 0.0) {
    return result;
  }
  const long double lowest = power_of_ten(count - 1);
  const long double limit = power_of_ten(count);
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const auto scaled = [magnitude](int d) {
    const int scale = count - 1 - d;
    return std::nearbyint(scale >= 0 ? magnitude * power_of_ten(scale)
                                     : magnitude / power_of_ten(-scale));
  };
  int d = (std::ilogb(value) * 19728) >> 16;
  long double s = scaled(d);
  if (s < lowest) {
    s = scaled(--d);
  }
  if (s >= limit) {
    s = s / 10.0L;
    ++d;
  }
  s = std::nearbyint(s);
  if (s >= limit) {
    s = lowest;
    ++d;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%0*llu", count, static_cast<unsigned long long>(s));
  std::copy_n(text, count, result.digits.begin());
  result.exponent = static_cast<std::int16_t>(d + 1);
  result.negative = value < 0.0;
  return result;
}

template <typename Digits>
void expect_same_digits(const Digits& fast, const Digits& plain, double value) {
  ASSERT_EQ(std::string_view(fast.digits.data(), fast.digits.size()),
            std::string_view(plain.digits.data(), plain.digits.size()))
      << value;
  ASSERT_EQ(fast.exponent, plain.exponent) << value;
  ASSERT_EQ(fast.negative, plain.negative) << value;
}

TEST(ToDecimalDigits, AgreesWithThePlainReductionOverRandomDoubles) {
  std::mt19937_64 random(4932);
  for (int i = 0; i < 400000; ++i) {
    // Every bit pattern of a finite double is as likely; every other one comes from the
    // magnitudes of station lines, where the fields round.
    double value = std::bit_cast<double>(random());
    if (i % 2 == 1) {
      value = std::ldexp(static_cast<double>(random() >> 11), -53) *
              std::pow(10.0, static_cast<int>(random() % 8) - 4);
    }
    if (!std::isfinite(value)) {
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(expect_same_digits(to_decimal_digits(value),
                                               plain_decimal_digits<DecimalDigits>(value), value));
    ASSERT_NO_FATAL_FAILURE(expect_same_digits(
        to_wide_decimal_digits(value), plain_decimal_digits<WideDecimalDigits>(value), value));
  }
}

}  // namespace
}  // namespace velinterp
