// A key source for tests that types a given script of keys, then reports the end of the
// input; it can also press the break key at a chosen wait.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_source.hpp"

namespace velinterp::test_support {

// Every byte one key with that character code: "\r" is Enter, "\b" Backspace, "\x1b" Esc.
std::vector<Key> keys_from_text(std::string_view text);
inline Key left_arrow_key() {
  return Key{0, true, 0x4B};
}
// A key without a character code, such as a function key.
inline Key key_without_code() {
  return Key{0, false};
}

class ScriptedKeySource : public KeySource {
 public:
  explicit ScriptedKeySource(std::vector<Key> script) : script_(std::move(script)) {}
  explicit ScriptedKeySource(std::string_view text) : script_(keys_from_text(text)) {}

  // At the wait with this number (0 for the first), the break signal arrives instead of a
  // key: the break flag is set and the wait returns none.
  void break_at_wait(std::size_t wait) { break_wait_ = wait; }
  // Called at the start of every wait, before anything is returned.
  void on_wait(std::function<void()> hook) { on_wait_ = std::move(hook); }

  std::optional<Key> next_key() override;
  void discard_typed_ahead() override;

  std::size_t waits() const { return waits_; }
  std::size_t keys_left() const { return script_.size() - next_; }
  int discards() const { return discards_; }

 private:
  std::vector<Key> script_;
  std::size_t next_ = 0;
  std::size_t waits_ = 0;
  std::optional<std::size_t> break_wait_;
  std::function<void()> on_wait_;
  int discards_ = 0;
};

}  // namespace velinterp::test_support
