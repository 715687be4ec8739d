// Keys from the bytes of a pipe or a file on standard input.
//
// Every byte is a key, except that CR, LF and CR LF each end a line (one Enter), and that a
// character in UTF-8 is one key: its code page 437 byte, or "?" when the code page has no
// such character. A byte that starts no valid UTF-8 sequence is a key of its own, so input
// already in code page 437 passes unchanged. BS (0x08) and ESC (0x1B) are Backspace and Esc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/key_source.hpp"

namespace velinterp {

struct KeyDecoding {
  std::optional<Key> key;    // none: no key from the bytes taken (yet)
  std::size_t consumed = 0;  // bytes taken from the front of the pending input
};

class KeyDecoder {
 public:
  // The next key from the front of the pending bytes. A result without a key and with
  // nothing consumed asks for more input: a UTF-8 character is not complete yet. A result
  // without a key that consumed a byte dropped the LF of a CR LF. Once the input has ended,
  // an incomplete character is taken byte by byte.
  KeyDecoding decode(std::span<const std::uint8_t> pending, bool input_ended);
  // Forgets that the last key was a CR (the typed-ahead keys were dropped).
  void reset() { after_carriage_return_ = false; }

 private:
  // The LF of a CR LF may arrive in a later block; the Enter of the CR is not held back for
  // it, since the writer at the other end may be waiting for the next question.
  bool after_carriage_return_ = false;
};

}  // namespace velinterp
