/*
 * Hands out scripted keys one per wait, numbering the waits from 0 whether or not they yield a
 * key.
 */
#include "support/scripted_key_source.hpp"

#include <cstdint>

#include "channels/program_end.hpp"

namespace velinterp::test_support {

std::vector<Key> keys_from_text(std::string_view text) {
  std::vector<Key> keys;
  for (const char byte : text)
    keys.push_back(Key{static_cast<std::uint8_t>(byte), false});
  return keys;
}

std::optional<Key> ScriptedKeySource::next_key() {
  const std::size_t wait = waits_++;
  if (on_wait_)
    on_wait_();
  // A break uses up the wait but no key: with "ab" and a break at wait 1, the waits give a, none,
  // b.
  if (break_wait_ && *break_wait_ == wait) {
    request_break();
    return std::nullopt;
  }
  if (next_ == script_.size())
    return std::nullopt;
  return script_[next_++];
}

void ScriptedKeySource::discard_typed_ahead() {
  ++discards_;
  next_ = script_.size();
}

}  // namespace velinterp::test_support
