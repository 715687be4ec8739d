#include "output/console.hpp"

#include "channels/program_end.hpp"

namespace velinterp {

void Console::set_up_screen() {
  rendering_.set_up_screen();
  row_ = 1;
  column_ = 1;
}

void Console::print_text(std::string_view text) {
  check_break();
  const auto length = static_cast<long long>(text.size());
  // A text that would run past column 80 but fits on a row of its own starts on a new row;
  // a longer one could never fit, so it starts where the cursor stands.
  if (column_ + length - 1 > CONSOLE_COLUMNS && length <= CONSOLE_COLUMNS)
    end_line();
  for (const char byte : text)
    show_byte(static_cast<std::uint8_t>(byte));
}

void Console::end_line() {
  rendering_.next_row();
  advance_row();
}

void Console::echo_character(std::uint8_t byte) {
  show_byte(byte);
}

void Console::erase_previous_character() {
  if (column_ > 1) {
    --column_;
    rendering_.step_back_and_blank(false);
  } else if (row_ > 1) {
    --row_;
    column_ = CONSOLE_COLUMNS;
    rendering_.step_back_and_blank(true);
  }
  // At the top left corner there is no cell before the cursor on the screen.
}

void Console::show_byte(std::uint8_t byte) {
  rendering_.show_character(byte);
  if (column_ < CONSOLE_COLUMNS) {
    ++column_;
  } else {
    // The wrap comes right after column 80, so an 80-character line followed by a line end
    // leaves an empty row.
    rendering_.next_row();
    advance_row();
  }
}

void Console::advance_row() {
  column_ = 1;
  // Below the last row the screen scrolls up and the cursor stays on the last row.
  if (row_ < CONSOLE_ROWS)
    ++row_;
}

}  // namespace velinterp
