#include "numeric/number_text.hpp"

#include <cstdint>

#include "numeric/powers_of_ten.hpp"

namespace velinterp {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Value of a radix digit: 0-9, then A-Z (either case) for 10 to 35; -1 for anything else.
int radix_digit_value(char c) {
  if (is_digit(c)) {
    return c - '0';
  }
  if (c >= 'A' && c <= 'Z') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 10;
  }
  return -1;
}

// "&H1F", "&O17", "&Q17", "&B101", "&777": an unsigned 16-bit value read as two's complement.
NumberScan scan_radix_form(std::string_view text) {
  std::size_t pos = 1;  // the "&"
  unsigned base = 8;
  if (pos < text.size()) {
    switch (text[pos]) {
      case 'B':
      case 'b':
        base = 2;
        ++pos;
        break;
      case 'H':
      case 'h':
        base = 16;
        ++pos;
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        base = 8;
        ++pos;
        break;
      default:
        break;
    }
  }
  std::uint32_t accumulated = 0;
  bool any_digit = false;
  bool too_large = false;
  for (; pos < text.size(); ++pos) {
    const int digit = radix_digit_value(text[pos]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) {
      break;
    }
    any_digit = true;
    accumulated = accumulated * base + static_cast<unsigned>(digit);
    if (accumulated > 0xFFFFu) {
      too_large = true;
      accumulated = 0;  // keeps the sum small while the rest of the digits are consumed
    }
  }
  NumberScan scan;
  scan.consumed = pos;
  if (any_digit && !too_large) {
    scan.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(accumulated));
  }
  return scan;
}

struct Significand {
  std::uint64_t digits = 0;      // M: the first MAX_SIGNIFICANT_DIGITS significant digits
  std::int64_t significant = 0;  // S: all significant digits, dropped ones included
  std::int64_t point = 0;        // P: the number is 0.d1d2d3... times 10^P
  bool any_digit = false;        // a digit was taken, even if only zeros
};

Significand scan_significand(std::string_view text, std::size_t& pos) {
  // Locals rather than the record's members keep the digit loop in registers.
  std::uint64_t digits = 0;
  std::int64_t significant = 0;
  std::int64_t point = 0;
  bool point_seen = false;
  bool any_digit = false;
  std::size_t at = pos;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.') {
      if (point_seen) {
        break;
      }
      point_seen = true;
      point = significant;
      continue;
    }
    if (!is_digit(c)) {
      break;
    }
    any_digit = true;
    const int digit = c - '0';
    if (significant == 0 && digit == 0) {
      point -= point_seen ? 1 : 0;
      continue;
    }
    // Digits after the 18th count for the magnitude but are dropped, not rounded.
    if (significant < MAX_SIGNIFICANT_DIGITS) {
      digits = digits * 10 + static_cast<std::uint64_t>(digit);
    }
    ++significant;
  }
  pos = at;
  Significand sig;
  sig.digits = digits;
  sig.significant = significant;
  sig.point = point_seen ? point : significant;
  sig.any_digit = any_digit;
  return sig;
}

// The exponent after "E", "e", "D" or "d", held at EXPONENT_CAP in magnitude.
std::int64_t scan_exponent(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) {
    return 0;
  }
  const char letter = text[pos];
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') {
    return 0;
  }
  ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::int64_t exponent = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    exponent = exponent * 10 + (text[pos] - '0');
    if (exponent > EXPONENT_CAP) {
      exponent = EXPONENT_CAP;
    }
  }
  return negative ? -exponent : exponent;
}

// M times 10^k, rounded once to extended precision. M has at most 18 digits, so it is exact.
long double scale_significand(std::uint64_t digits, std::int64_t k) {
  const long double significand = static_cast<long double>(digits);
  if (k == 0) {
    return significand;
  }
  if (k > 0) {
    return significand * power_of_ten(static_cast<unsigned>(k));
  }
  // 10^|k| beyond the extended range: the number lies far below the smallest double.
  if (k < -(DECIMAL_EXPONENT_LIMIT - 1)) {
    return 0.0L;
  }
  return significand / power_of_ten(static_cast<unsigned>(-k));
}

long double decimal_magnitude(const Significand& sig, std::int64_t exponent) {
  if (sig.digits == 0) {
    return 0.0L;
  }
  const std::int64_t decimal_exponent = sig.point + exponent;  // X
  if (decimal_exponent >= DECIMAL_EXPONENT_LIMIT) {
    return NUMBER_OVERFLOW_VALUE;
  }
  if (decimal_exponent <= -DECIMAL_EXPONENT_LIMIT) {
    return 0.0L;
  }
  const std::int64_t kept =
      sig.significant < MAX_SIGNIFICANT_DIGITS ? sig.significant : MAX_SIGNIFICANT_DIGITS;
  return scale_significand(sig.digits, decimal_exponent - kept);
}

NumberScan scan_decimal_form(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const Significand sig = scan_significand(text, pos);
  long double magnitude = 0.0L;
  if (sig.any_digit) {
    const std::int64_t exponent = scan_exponent(text, pos);
    magnitude = decimal_magnitude(sig, exponent);
  }
  NumberScan scan;
  scan.consumed = pos;
  scan.value = negative ? -magnitude : magnitude;
  return scan;
}

}  // namespace

NumberScan number_from_text_by_full_scan(std::string_view text) {
  if (!text.empty() && text[0] == '&') {
    return scan_radix_form(text);
  }
  return scan_decimal_form(text);
}
}  // namespace velinterp
