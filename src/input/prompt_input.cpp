/*
 * Prints a question, collects the keys typed in answer into one edited line, then cuts that line
 * into items. Each read_typed_line replaces the previous answer and puts the read position back at
 * its start. The item readers share that position and only move it forward, so they must be called
 * in the order the items are expected.
 */
#include "input/prompt_input.hpp"

#include "channels/key_wait.hpp"
#include "numeric/number_text.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

namespace {

constexpr std::uint8_t COMMA = 0x2C;
constexpr std::uint8_t DOUBLE_QUOTE = 0x22;

bool is_blank(std::uint8_t byte) {
  return byte == 0x20 || byte == 0x09 || byte == LINE_FEED;
}

}  // namespace

TypedLineEnd PromptInput::read_typed_line(std::string_view prompt, PromptStyle style) {
  console_.print_text(prompt);
  if (style.question_mark)
    console_.print_text("? ");
  line_.count = 0;
  console_.show_cursor_for_typing(true);
  const bool entered = type_line();
  console_.show_cursor_for_typing(false);
  // Also at the end of the input, so that a transcript keeps one answer per line.
  if (style.new_line)
    console_.end_line();
  line_.read_position = 0;
  // Enter on an empty line still counts as entered; its items then read as empty text or 0.
  return entered || line_.count > 0 ? TypedLineEnd::entered : TypedLineEnd::input_ended;
}

bool PromptInput::type_line() {
  for (;;) {
    std::optional<Key> key = wait_for_key();
    if (!key)
      return false;
    if (key->left_arrow || key->code == KEY_BACKSPACE) {
      erase_last_character();
    } else if (key->code == KEY_ESC) {
      while (line_.count > 0)
        erase_last_character();
    } else if (key->code == KEY_ENTER) {
      return true;
    } else if (line_.count < TYPED_LINE_MAX) {
      // A full line drops further characters without echoing them, so the screen keeps matching
      // the stored bytes.
      line_.bytes[line_.count++] = key->code;
      console_.echo_character(key->code);
    }
  }
}

std::optional<Key> PromptInput::wait_for_key() {
  // The qualification is needed: the bare name would find this member, not the free function.
  return velinterp::wait_for_key(keys_, [this] { console_.flush(); });
}

void PromptInput::erase_last_character() {
  if (line_.count == 0)
    return;
  --line_.count;
  console_.erase_previous_character();
}

// An unquoted item keeps blanks before its comma. Quotes let an item hold commas: "a,b" ,c gives
// a,b and then c. Without a closing quote the item runs to the end of the line.
std::string PromptInput::next_typed_text_item() {
  skip_blanks();
  const std::size_t count = line_.count;
  std::size_t& position = line_.read_position;
  if (position >= count)
    return {};
  if (line_.bytes[position] == DOUBLE_QUOTE) {
    const std::size_t start = ++position;
    while (position < count && line_.bytes[position] != DOUBLE_QUOTE)
      ++position;
    std::string item(rest_of_line(start).substr(0, position - start));
    if (position < count)
      ++position;
    skip_blanks();
    if (position < count && line_.bytes[position] == COMMA)
      ++position;
    return item;
  }
  const std::size_t start = position;
  while (position < count && line_.bytes[position] != COMMA)
    ++position;
  std::string item(rest_of_line(start).substr(0, position - start));
  if (position < count)
    ++position;
  return item;
}

// A missing number still uses up its comma, so 12,,5 gives 12, 0 and 5.
double PromptInput::next_typed_number_item() {
  skip_blanks();
  const NumberScan scan = number_from_text(rest_of_line(line_.read_position));
  line_.read_position += scan.consumed;
  const double value = store_as_double(scan.value);
  skip_blanks();
  if (line_.read_position < line_.count && line_.bytes[line_.read_position] == COMMA) {
    ++line_.read_position;
    skip_blanks();
  }
  return value;
}

void PromptInput::skip_blanks() {
  while (line_.read_position < line_.count && is_blank(line_.bytes[line_.read_position])) {
    ++line_.read_position;
  }
}

// The view points into the line buffer, and from must not exceed the count, or the unsigned length
// wraps.
std::string_view PromptInput::rest_of_line(std::size_t from) const {
  const auto* first = reinterpret_cast<const char*>(line_.bytes.data());
  return std::string_view(first + from, line_.count - from);
}

}  // namespace velinterp
