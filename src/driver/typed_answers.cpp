/*
 * Turns answers into keys and serves them ahead of the keyboard, through one index into a growing
 * list.
 */
#include "driver/typed_answers.hpp"

#include <cstdint>
#include <span>

#include "platform/key_decoder.hpp"

namespace velinterp {

std::vector<Key> keys_typing(std::string_view utf8_text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf8_text.data()),
                                            utf8_text.size());
  KeyDecoder decoder;
  std::vector<Key> keys;
  std::size_t next = 0;
  // The loop ends only if each decoding consumes at least one byte. The two bytes C3 A9 (é) are
  // consumed together and give one key, code 0x82.
  while (next < bytes.size()) {
    // The whole text is at hand: an incomplete character is taken byte by byte.
    const KeyDecoding decoding = decoder.decode(bytes.subspan(next), true);
    next += decoding.consumed;
    if (decoding.key)
      keys.push_back(*decoding.key);
  }
  return keys;
}

std::string text_as_typed(std::string_view utf8_text) {
  std::string text;
  for (const Key& key : keys_typing(utf8_text))
    text += static_cast<char>(key.code);
  return text;
}

void AnswerKeySource::type_ahead(const std::vector<std::string>& answers) {
  for (const std::string& answer : answers) {
    const std::vector<Key> keys = keys_typing(answer);
    answer_keys_.insert(answer_keys_.end(), keys.begin(), keys.end());
    // An empty answer adds no keys but still its Enter, so it answers one question.
    answer_keys_.push_back(Key{KEY_ENTER, false});
  }
}

std::optional<Key> AnswerKeySource::next_key() {
  if (next_ < answer_keys_.size())
    return answer_keys_[next_++];
  return keyboard_.next_key();
}

void AnswerKeySource::discard_typed_ahead() {
  // Served keys stay in the list; moving the index to its end drops the rest, and answers added
  // later would still be served.
  next_ = answer_keys_.size();
  keyboard_.discard_typed_ahead();
}

}  // namespace velinterp
