#include "platform/key_decoder.hpp"

#include "platform/cp437.hpp"

namespace velinterp {

namespace {

constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint8_t LINE_FEED = 0x0A;
constexpr std::uint8_t NO_CP437_FORM = '?';

struct Utf8Lead {
  std::size_t length = 0;  // 0: not the start of a sequence
  std::uint8_t second_min = 0x80;
  std::uint8_t second_max = 0xBF;
  char32_t bits = 0;
};

// The ranges of the second byte exclude overlong forms, surrogates and values beyond U+10FFFF.
Utf8Lead utf8_lead(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF)
    return {2, 0x80, 0xBF, char32_t{byte} & 0x1Fu};
  if (byte == 0xE0)
    return {3, 0xA0, 0xBF, 0};
  if (byte == 0xED)
    return {3, 0x80, 0x9F, 0x0D};
  if (byte >= 0xE1 && byte <= 0xEF)
    return {3, 0x80, 0xBF, char32_t{byte} & 0x0Fu};
  if (byte == 0xF0)
    return {4, 0x90, 0xBF, 0};
  if (byte >= 0xF1 && byte <= 0xF3)
    return {4, 0x80, 0xBF, char32_t{byte} & 0x07u};
  if (byte == 0xF4)
    return {4, 0x80, 0x8F, 0x04};
  return {};
}

enum class SequenceCheck { complete, incomplete, invalid };

SequenceCheck check_sequence(std::span<const std::uint8_t> bytes, const Utf8Lead& lead) {
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i >= bytes.size())
      return SequenceCheck::incomplete;
    const std::uint8_t min = i == 1 ? lead.second_min : 0x80;
    const std::uint8_t max = i == 1 ? lead.second_max : 0xBF;
    if (bytes[i] < min || bytes[i] > max)
      return SequenceCheck::invalid;
  }
  return SequenceCheck::complete;
}

Key character_key(std::uint8_t code) {
  return Key{code, false};
}

KeyDecoding decode_utf8(std::span<const std::uint8_t> pending, bool input_ended) {
  const Utf8Lead lead = utf8_lead(pending[0]);
  const KeyDecoding own_byte{character_key(pending[0]), 1};
  if (lead.length == 0)
    return own_byte;
  switch (check_sequence(pending, lead)) {
    case SequenceCheck::invalid:
      return own_byte;
    case SequenceCheck::incomplete:
      return input_ended ? own_byte : KeyDecoding{};
    case SequenceCheck::complete:
      break;
  }
  char32_t code_point = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i)
    code_point = (code_point << 6) | (pending[i] & 0x3Fu);
  const std::optional<std::uint8_t> byte = cp437_byte_of(code_point);
  return {character_key(byte.value_or(NO_CP437_FORM)), lead.length};
}

}  // namespace

KeyDecoding KeyDecoder::decode(std::span<const std::uint8_t> pending, bool input_ended) {
  if (pending.empty())
    return {};
  const std::uint8_t first = pending[0];
  const bool follows_carriage_return = after_carriage_return_;
  after_carriage_return_ = false;
  if (first == LINE_FEED && follows_carriage_return)
    return {std::nullopt, 1};
  if (first == CARRIAGE_RETURN)
    after_carriage_return_ = true;
  if (first == CARRIAGE_RETURN || first == LINE_FEED)
    return {character_key(KEY_ENTER), 1};
  return decode_utf8(pending, input_ended);
}

}  // namespace velinterp
