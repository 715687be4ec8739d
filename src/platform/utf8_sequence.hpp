// A character typed in UTF-8, taken one byte at a time, and the code page 437 byte it stands
// for. Both key sources use it: a pipe's bytes arrive in blocks, a terminal's one by one.
//
// Only well-formed sequences are characters: no overlong forms, no surrogates, nothing beyond
// U+10FFFF. A byte that starts no sequence, or a sequence that breaks off, leaves the first
// byte a key of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velinterp {

// The key byte of a character that code page 437 does not have.
inline constexpr std::uint8_t NO_CP437_FORM = '?';

class Utf8Sequence {
 public:
  // The sequence that this byte starts; none when it starts none (ASCII included).
  static std::optional<Utf8Sequence> starting_with(std::uint8_t first);

  // Takes the next byte of the sequence; false, and nothing taken, when the byte cannot
  // continue it.
  bool take(std::uint8_t byte);

  bool complete() const { return taken_ == length_; }
  std::size_t length() const { return length_; }
  // The character, once complete.
  char32_t code_point() const { return code_point_; }
  // The code page 437 byte of the character, once complete, or NO_CP437_FORM.
  std::uint8_t cp437_key_byte() const;

 private:
  Utf8Sequence(std::size_t length, std::uint8_t second_min, std::uint8_t second_max, char32_t bits)
      : length_(length), second_min_(second_min), second_max_(second_max), code_point_(bits) {}

  std::size_t length_;
  std::size_t taken_ = 1;
  // The range of the second byte, which rules out the forms that are not characters.
  std::uint8_t second_min_;
  std::uint8_t second_max_;
  char32_t code_point_;
};

}  // namespace velinterp
