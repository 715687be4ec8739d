// Fuzz target: number_from_text on arbitrary bytes.
//
// Checked: no crash, the consumed count within the text, the same value for the consumed
// prefix alone (nothing after a number changes it), no NaN, and a stored double that is
// finite (no infinity enters the program from text).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "numeric/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velinterp;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberScan scan = number_from_text(text);
  if (scan.consumed > text.size())
    std::abort();
  if (std::isnan(scan.value))
    std::abort();
  const NumberScan prefix = number_from_text(text.substr(0, scan.consumed));
  if (prefix.consumed != scan.consumed)
    std::abort();
  if (!(prefix.value == scan.value) || std::signbit(prefix.value) != std::signbit(scan.value))
    std::abort();
  if (!std::isfinite(store_as_double(scan.value)))
    std::abort();
  return 0;
}
