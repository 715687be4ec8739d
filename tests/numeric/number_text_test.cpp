#include "numeric/number_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/powers_of_ten.hpp"

namespace velinterp {
namespace {

struct StoredCase {
  std::string_view text;
  double stored;  // the double variable's value after store_as_double
  std::size_t consumed;
};

// Values as the readers store them; the sign of zero counts.
constexpr StoredCase STORED_CASES[] = {
    {"47.123", 47.123, 6},
    {".5", 0.5, 2},
    {"5.", 5.0, 2},
    {"-.25", -0.25, 4},
    {"+7", 7.0, 2},
    {"359", 359.0, 3},
    {"-0.01234", -0.01234, 8},
    {"8.2500", 8.25, 6},
    {"-0", -0.0, 2},
    {"-0.000", -0.0, 6},
    {"-0e5", -0.0, 4},
    {"0", 0.0, 1},
    {"000", 0.0, 3},
    {"0.0", 0.0, 3},
    {"12abc", 12.0, 2},
    {"1.2.3", 1.2, 3},
    {"1,5", 1.0, 1},
    {"1 000", 1.0, 1},
    {"1.5#", 1.5, 3},
    {"abc", 0.0, 0},
    {"E5", 0.0, 0},
    {"", 0.0, 0},
    {".", 0.0, 1},
    {".E5", 0.0, 1},
    {"-", -0.0, 1},
    {"-x", -0.0, 1},
    {"-.", -0.0, 2},
    {"+", 0.0, 1},
    {"1e", 1.0, 2},
    {"1e+", 1.0, 3},
    {"1E-x", 1.0, 3},
    {"2E-3x", 0.002, 4},
    {"1D2", 100.0, 3},
    {"1d2", 100.0, 3},
    {"1e2", 100.0, 3},
    {"-1.5E+2", -150.0, 7},
    {"0.000000000000000000001234", 1.234e-21, 26},
    {"1e4932", 1.7014118346046923e38, 6},
    {"5e99999", 1.7014118346046923e38, 7},
    {"-1e4932", -1.7014118346046923e38, 7},
    {"0.1e4933", 1.7014118346046923e38, 8},
    {"1e-5000", 0.0, 7},
    {"-1e-5000", -0.0, 8},
    {"1e-400", 0.0, 6},
    {"-1e-400", -0.0, 7},
    {"1e-310", 1e-310, 6},
    {"4.9406564584124654e-324", 4.9406564584124654e-324, 23},
    {"1e400", DBL_MAX, 5},
    {"-2.5e1000", -DBL_MAX, 9},
    {"1.7976931348623157e308", DBL_MAX, 22},
    {"&H1F", 31.0, 4},
    {"&h1f", 31.0, 4},
    {"&777", 511.0, 4},
    {"&O777", 511.0, 5},
    {"&o777", 511.0, 5},
    {"&Q17", 15.0, 4},
    {"&B101", 5.0, 5},
    {"&HFFFF", -1.0, 6},
    {"&H8000", -32768.0, 6},
    {"&H7FFF", 32767.0, 6},
    {"&O177777", -1.0, 8},
    {"&B1111111111111111", -1.0, 18},
    {"&H10000", 0.0, 7},
    {"&O200000", 0.0, 8},
    {"&HFFFFF", 0.0, 7},
    {"&H", 0.0, 2},
    {"&HG", 0.0, 2},
    {"&", 0.0, 1},
    {"&8", 0.0, 1},
    {"&B102", 2.0, 4},
    {"&H1FZ", 31.0, 4},
    {"&H-1", 0.0, 2},
    {"&H1.5", 1.0, 3},
};

TEST(NumberFromText, StoredValuesAndConsumedBytes) {
  for (const StoredCase& c : STORED_CASES) {
    SCOPED_TRACE(std::string(c.text));
    const NumberScan scan = number_from_text(c.text);
    const double stored = store_as_double(scan.value);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(std::signbit(stored), std::signbit(c.stored));
    EXPECT_EQ(scan.consumed, c.consumed);
  }
}

struct ExtendedCase {
  std::string_view text;
  long double value;  // the extended value before it is stored
};

// Extended results worked out independently with exact rational arithmetic, rounding to a
// 64-bit significand after every step the conversion takes. They pin the last bit of the
// scaling, including powers above 10^4096 and results near the bottom of the extended range.
constexpr ExtendedCase EXTENDED_CASES[] = {
    {"47.123", 0xBC7DF3B645A1CAC1p-58L},
    {"1e4500", 0xCC910E78664E5137p+14885L},
    {"1e-4500", 0xA02EBA538AC25A32p-15012L},
    {"9999e4928", 0xD727307E49014E7Cp+16320L},
    {"1.234e-4920", 0xAAE9A4CF5B6978C5p-16407L},
    {"1234e-4932", 0xB7841E06A14A3DE4p-16437L},
    {"123456789012345678e-4922", 0x97DEED185BCEC377p-16357L},
    {"1e-310", 0x93445B8731587EA3p-1093L},
    {"1e-400", 0x95FE7E07C91EFAF9p-1392L},
    // The 19th and 20th significant digits are dropped, not rounded.
    {"12345678901234567890", 12345678901234567800.0L},
    {"0.1234567890123456789999", 0.123456789012345678L},
    {"1234567890123456789", 1234567890123456780.0L},
    {"-999999999999999999999", -999999999999999999000.0L},
};

TEST(NumberFromText, ExtendedValuesToTheLastBit) {
  for (const ExtendedCase& c : EXTENDED_CASES) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(number_from_text(c.text).value, c.value);
  }
}

TEST(NumberFromText, BeyondTheExtendedPowersTheValueIsASignedZero) {
  // 10^4940 does not exist in extended precision; such texts denote values far below any double.
  const NumberScan positive = number_from_text("123456789e-4940");
  EXPECT_EQ(positive.value, 0.0L);
  EXPECT_FALSE(std::signbit(positive.value));
  EXPECT_EQ(positive.consumed, 15u);
  const NumberScan negative = number_from_text("-123456789e-4940");
  EXPECT_EQ(negative.value, 0.0L);
  EXPECT_TRUE(std::signbit(negative.value));
}

TEST(NumberFromText, ExponentIsHeldAtItsCap) {
  EXPECT_EQ(number_from_text("1e99999999999999999999999").value, NUMBER_OVERFLOW_VALUE);
  EXPECT_EQ(number_from_text("1e-99999999999999999999999").value, 0.0L);
  // The held exponent, not the written one, meets the point position: 10^5099 times 10^-9999
  // is 10^-4900 and inside the range, where 10^-99999 would have given zero.
  const std::string long_text = "1" + std::string(5099, '0') + "e-99999";
  const NumberScan scan = number_from_text(long_text);
  EXPECT_EQ(scan.consumed, long_text.size());
  EXPECT_NE(scan.value, 0.0L);
  EXPECT_EQ(scan.value, number_from_text("100000000000000000e-4917").value);
}

TEST(NumberFromText, ManyDigitsBeforeThePointKeepTheMagnitude) {
  const std::string digits(300, '1');
  const NumberScan scan = number_from_text(digits);
  EXPECT_EQ(scan.consumed, 300u);
  EXPECT_EQ(scan.value, 111111111111111111.0L * power_of_ten(282));
}

// Random texts in and around the short form (signs, leading zeros, points anywhere, up to 20
// digits, stray bytes and exponent letters after them): the inline short form must give what
// the full scan gives, to the last bit and the sign of zero.
TEST(NumberFromText, ShortFormAgreesWithTheFullScanBitForBit) {
  std::mt19937_64 random(20261222);
  constexpr std::string_view TAILS[] = {"", "", "", "x", ".", ",", " 5", "e", "E-7", "d2", "#"};
  constexpr std::string_view SIGNS[] = {"", "", "-", "+"};
  for (int i = 0; i < 300000; ++i) {
    std::string text(SIGNS[random() % 4]);
    const int digit_count = static_cast<int>(random() % 21);
    const int point_at = static_cast<int>(random() % (digit_count + 2)) - 1;  // -1: no point
    const int leading_zeros = random() % 4 == 0 ? static_cast<int>(random() % 4) : 0;
    for (int d = 0; d < digit_count; ++d) {
      if (d == point_at) {
        text += '.';
      }
      text += static_cast<char>('0' + (d < leading_zeros ? 0 : random() % 10));
    }
    if (point_at == digit_count) {
      text += '.';
    }
    text += TAILS[random() % std::size(TAILS)];
    const NumberScan fast = number_from_text(text);
    const NumberScan full = number_from_text_by_full_scan(text);
    ASSERT_EQ(fast.value, full.value) << text;
    ASSERT_EQ(std::signbit(fast.value), std::signbit(full.value)) << text;
    ASSERT_EQ(fast.consumed, full.consumed) << text;
  }
}

// Exact powers of ten as little-endian 32-bit limbs, to check the table's large entries.
std::vector<std::uint32_t> exact_power_of_ten(unsigned n) {
  std::vector<std::uint32_t> limbs{1};
  for (unsigned i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry));
    }
  }
  return limbs;
}

bool bit_at(const std::vector<std::uint32_t>& limbs, long bit) {
  return bit >= 0 && ((limbs[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1u) != 0;
}

// The 64-bit significand nearest to the exact integer (ties to even) and its binary exponent.
void nearest_significand(const std::vector<std::uint32_t>& limbs, std::uint64_t& significand,
                         long& exponent) {
  long length = static_cast<long>(limbs.size()) * 32;
  while (!bit_at(limbs, length - 1)) {
    --length;
  }
  significand = 0;
  for (long bit = length - 1; bit >= length - 64; --bit) {
    significand = (significand << 1) | (bit_at(limbs, bit) ? 1u : 0u);
  }
  exponent = length - 64;
  const bool round_bit = bit_at(limbs, length - 65);
  bool sticky = false;
  for (long bit = length - 66; bit >= 0 && !sticky; --bit) {
    sticky = bit_at(limbs, bit);
  }
  if (round_bit && (sticky || (significand & 1u) != 0)) {
    ++significand;  // never wraps for powers of ten: the top bits are not all ones
  }
}

TEST(PowersOfTen, LargeEntriesAreTheExtendedValuesNearestTheExactPowers) {
  for (std::size_t i = 0; i < POWERS_OF_TEN.large.size(); ++i) {
    const unsigned n = 8u << i;
    SCOPED_TRACE("10^" + std::to_string(n));
    std::uint64_t expected_significand = 0;
    long expected_exponent = 0;
    nearest_significand(exact_power_of_ten(n), expected_significand, expected_exponent);
    int exponent = 0;
    const long double fraction = std::frexp(POWERS_OF_TEN.large[i], &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    EXPECT_EQ(significand, expected_significand);
    EXPECT_EQ(exponent - 64L, expected_exponent);
  }
}

TEST(PowersOfTen, SmallEntriesAreExact) {
  std::uint32_t expected = 1;
  for (std::uint32_t entry : POWERS_OF_TEN.small) {
    EXPECT_EQ(entry, expected);
    expected *= 10;
  }
}

TEST(PowersOfTen, PowersUpToTheExactRangeAreExact) {
  // Up to 10^27 every power of ten has at most 64 significant bits, so no step may round.
  long double exact = 1.0L;
  for (unsigned n = 0; n <= 27; ++n) {
    EXPECT_EQ(power_of_ten(n), exact) << "10^" << n;
    EXPECT_EQ(EXACT_POWERS_OF_TEN[n], exact) << "10^" << n;
    exact *= 10.0L;
  }
}

TEST(StoreAsDouble, RoundsOnceToNearestWithTiesToEven) {
  const long double one = 1.0L;
  const long double half_ulp = 0x1p-53L;
  EXPECT_EQ(store_as_double(one + half_ulp), 1.0);                       // tie, even below
  EXPECT_EQ(store_as_double(one + 3 * half_ulp), 1.0 + 0x1p-51);         // tie, even above
  EXPECT_EQ(store_as_double(one + half_ulp + 0x1p-63L), 1.0 + 0x1p-52);  // just above a tie
  EXPECT_EQ(store_as_double(0x1.8p-1075L), 0x1p-1074);                   // subnormal, up
  EXPECT_EQ(store_as_double(0x1p-1076L), 0.0);                           // below half, zero
  EXPECT_EQ(store_as_double(static_cast<long double>(DBL_MAX) * 1.0000001L), DBL_MAX);
  EXPECT_EQ(store_as_double(-NUMBER_OVERFLOW_VALUE), -0x1p127);
}

}  // namespace
}  // namespace velinterp
