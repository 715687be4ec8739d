// Powers of ten in extended precision, shared by reading number text and rendering numbers.
//
// 10^0 to 10^7 are exact integers; 10^(8 * 2^i) for i = 0 to 9 are the extended values
// nearest to the exact powers. A power is assembled from them by at most ten multiplications,
// each rounded to extended precision, lowest bit first, so reading and rendering agree to the
// last bit on every power they build.
#pragma once

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace velinterp {

static_assert(LDBL_MANT_DIG == 64, "velinterp needs a long double with a 64-bit significand");

struct PowersOfTen {
  std::array<std::uint32_t, 8> small;  // 10^0 .. 10^7
  std::array<long double, 10> large;   // 10^8, 10^16, ..., 10^4096
};

extern const PowersOfTen POWERS_OF_TEN;

// 10^n for 0 <= n <= 8191 built from the table: 10^(n mod 8), then, lowest bit first, the
// large entry for each set bit of n div 8.
long double power_of_ten(unsigned n);

// 10^0 to 10^27, every power of ten that extended precision holds exactly: each equals what
// power_of_ten builds, so the common magnitudes can take it without the assembly.
inline constexpr std::size_t EXACT_POWER_COUNT = 28;
inline constexpr std::array<long double, EXACT_POWER_COUNT> EXACT_POWERS_OF_TEN = [] {
  std::array<long double, EXACT_POWER_COUNT> powers{};
  long double power = 1.0L;
  for (long double& entry : powers) {
    entry = power;
    power *= 10.0L;
  }
  return powers;
}();

}  // namespace velinterp
