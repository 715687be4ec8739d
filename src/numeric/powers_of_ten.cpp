#include "numeric/powers_of_ten.hpp"

namespace velinterp {

// The large entries are the extended values nearest to the exact powers, written bit for bit:
// building them by repeated multiplication would round at every step and drift in the last
// bits. The input tests recompute each one from the exact integer power.
const PowersOfTen POWERS_OF_TEN = {{1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u},
                                   {
                                       0xBEBC200000000000p-37L,    // 10^8
                                       0x8E1BC9BF04000000p-10L,    // 10^16
                                       0x9DC5ADA82B70B59Ep+43L,    // 10^32
                                       0xC2781F49FFCFA6D5p+149L,   // 10^64
                                       0x93BA47C980E98CE0p+362L,   // 10^128
                                       0xAA7EEBFB9DF9DE8Ep+787L,   // 10^256
                                       0xE319A0AEA60E91C7p+1637L,  // 10^512
                                       0xC976758681750C17p+3338L,  // 10^1024
                                       0x9E8B3B5DC53D5DE5p+6740L,  // 10^2048
                                       0xC46052028A20979Bp+13543L  // 10^4096
                                   }};

long double power_of_ten(unsigned n) {
  constexpr unsigned LARGEST_ENTRY_POWER = 4096;
  long double start = 1.0L;
  if (n > LARGEST_ENTRY_POWER) {
    start = POWERS_OF_TEN.large[9];
    n -= LARGEST_ENTRY_POWER;
  }
  long double power = POWERS_OF_TEN.small[n % 8];
  unsigned octets = n / 8;
  for (unsigned i = 0; octets != 0 && i < POWERS_OF_TEN.large.size(); ++i, octets >>= 1) {
    if ((octets & 1u) != 0) {
      power *= POWERS_OF_TEN.large[i];
    }
  }
  return start * power;
}

}  // namespace velinterp
