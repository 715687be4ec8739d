// A question on the console and the line the user types in answer, handed out item by item.
//
// The line is edited with Backspace, the Left arrow and Esc and ended with Enter; it holds at
// most TYPED_LINE_MAX bytes. Items: a text runs to the next comma (or is quoted), a number is
// what number_from_text takes from the rest of the line. Nothing typed is ever refused: a
// missing text is empty and a missing number is 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "output/console.hpp"
#include "platform/key_source.hpp"

namespace velinterp {

inline constexpr std::size_t TYPED_LINE_MAX = 255;

struct PromptStyle {
  bool question_mark = false;  // "? " after the prompt text
  bool new_line = true;        // the cursor to a new line after Enter
};

struct TypedLine {
  std::array<std::uint8_t, TYPED_LINE_MAX> bytes{};
  std::size_t count = 0;
  std::size_t read_position = 0;
};

// How a line ended: by Enter (or by the end of the input after something was typed), or by
// the end of the input with nothing typed, which each question treats in its own way.
enum class TypedLineEnd { entered, input_ended };

class PromptInput {
 public:
  PromptInput(Console& console, KeySource& keys) : console_(console), keys_(keys) {}

  TypedLineEnd read_typed_line(std::string_view prompt, PromptStyle style);
  std::string next_typed_text_item();
  double next_typed_number_item();

  const TypedLine& typed_line() const { return line_; }

 private:
  // The key loop; false when the input ended before Enter.
  bool type_line();
  // The next key; the break key takes effect before and during the wait.
  std::optional<Key> wait_for_key();
  void erase_last_character();
  void skip_blanks();
  std::string_view rest_of_line(std::size_t from) const;

  Console& console_;
  KeySource& keys_;
  TypedLine line_;
};

}  // namespace velinterp
