/*
 * Turns the front of the pending bytes into at most one key per call, settling line ends first and
 * leaving the other bytes to the UTF-8 decoding.
 */
#include "platform/key_decoder.hpp"

#include "platform/line_end.hpp"
#include "platform/utf8_sequence.hpp"

namespace velinterp {

namespace {

Key character_key(std::uint8_t code) {
  return Key{code, false};
}

KeyDecoding decode_utf8(std::span<const std::uint8_t> pending, bool input_ended) {
  const KeyDecoding own_byte{character_key(pending[0]), 1};
  std::optional<Utf8Sequence> sequence = Utf8Sequence::starting_with(pending[0]);
  if (!sequence)
    return own_byte;
  for (std::size_t index = 1; index < sequence->length(); ++index) {
    // A two-byte character with only its first byte pending yields an empty result, or that byte
    // as a key once input has ended.
    if (index >= pending.size())
      return input_ended ? own_byte : KeyDecoding{};
    if (!sequence->take(pending[index]))
      return own_byte;
  }
  return {character_key(sequence->cp437_key_byte()), sequence->length()};
}

}  // namespace

KeyDecoding KeyDecoder::decode(std::span<const std::uint8_t> pending, bool input_ended) {
  if (pending.empty())
    return {};
  const std::uint8_t first = pending[0];
  const bool follows_carriage_return = after_carriage_return_;
  // Cleared before the tests below, so CR LF LF gives two Enters: only the first LF is dropped.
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
