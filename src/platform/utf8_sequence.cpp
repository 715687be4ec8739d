/*
 * Decodes UTF-8 by letting the first byte fix the length, the second byte's range and the top
 * bits; take() then shifts in six bits per byte until the length is reached.
 */
#include "platform/utf8_sequence.hpp"

#include "platform/cp437.hpp"

namespace velinterp {

namespace {
constexpr std::uint8_t CONTINUATION_MIN = 0x80;
constexpr std::uint8_t CONTINUATION_MAX = 0xBF;
constexpr char32_t CONTINUATION_BITS = 0x3F;
}  // namespace

std::optional<Utf8Sequence> Utf8Sequence::starting_with(std::uint8_t first) {
  if (first >= 0xC2 && first <= 0xDF)
    return Utf8Sequence{2, 0x80, 0xBF, char32_t{first} & 0x1Fu};
  // E0 followed by a byte below A0 would encode a value under 0x800, which two bytes already hold.
  if (first == 0xE0)
    return Utf8Sequence{3, 0xA0, 0xBF, 0};
  if (first == 0xED)
    return Utf8Sequence{3, 0x80, 0x9F, 0x0D};
  if (first >= 0xE1 && first <= 0xEF)
    return Utf8Sequence{3, 0x80, 0xBF, char32_t{first} & 0x0Fu};
  if (first == 0xF0)
    return Utf8Sequence{4, 0x90, 0xBF, 0};
  if (first >= 0xF1 && first <= 0xF3)
    return Utf8Sequence{4, 0x80, 0xBF, char32_t{first} & 0x07u};
  if (first == 0xF4)
    return Utf8Sequence{4, 0x80, 0x8F, 0x04};
  return std::nullopt;
}

bool Utf8Sequence::take(std::uint8_t byte) {
  if (complete())
    return false;
  const std::uint8_t min = taken_ == 1 ? second_min_ : CONTINUATION_MIN;
  const std::uint8_t max = taken_ == 1 ? second_max_ : CONTINUATION_MAX;
  if (byte < min || byte > max)
    return false;
  // For E2 82 AC the bits start as 0x2, become 0x82 after 82 and 0x20AC after AC.
  code_point_ = (code_point_ << 6) | (byte & CONTINUATION_BITS);
  ++taken_;
  return true;
}

std::uint8_t Utf8Sequence::cp437_key_byte() const {
  return cp437_byte_of(code_point_).value_or(NO_CP437_FORM);
}

}  // namespace velinterp
