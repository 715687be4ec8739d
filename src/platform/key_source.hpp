// Keys one at a time, from a terminal or from a pipe: what the typed-line editor reads.
#pragma once

#include <cstdint>
#include <optional>

namespace velinterp {

inline constexpr std::uint8_t KEY_ENTER = 13;
inline constexpr std::uint8_t KEY_BACKSPACE = 8;
inline constexpr std::uint8_t KEY_ESC = 27;

struct Key {
  std::uint8_t code = 0;       // character code (CP437); 0 for a key without one
  bool left_arrow = false;     // the Left arrow key, which has no character code
  std::uint8_t scan_code = 0;  // a key without character code: its PC scan code, 0 if unknown
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key. None when the input has ended, or when a break request (a
  // signal) interrupted the wait: the caller tells the two apart with break_requested().
  virtual std::optional<Key> next_key() = 0;
  // Drops the keys typed ahead (at the break key).
  virtual void discard_typed_ahead() = 0;
};

}  // namespace velinterp
