// The console model: an 80-column screen with a cursor, on which texts are printed and lines
// ended, and where a typed line is echoed.
//
// print_text checks for the break key first, then applies the fit rule: a text that does not
// fit on the rest of the row but fits on a whole row starts on a new row. Bytes have no
// control meaning; after column 80 the cursor wraps to the next row.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen_rendering.hpp"

namespace velinterp {

class Console {
 public:
  explicit Console(ScreenRendering& rendering) : rendering_(rendering) {}

  // Clears the screen in yellow on blue; the cursor goes to row 1, column 1.
  void set_up_screen();
  // Break check, fit rule, then every byte at the cursor.
  void print_text(std::string_view text);
  // The cursor to column 1 of the next row; no break check.
  void end_line();

  // Echo of the typed-line editor: one character at the cursor (no break check, no fit rule).
  void echo_character(std::uint8_t byte);
  // Backspace on the screen: one cell back (across a row start), blanked.
  void erase_previous_character();
  void show_cursor_for_typing(bool typing) { rendering_.show_cursor_for_typing(typing); }

  // The failure message's colours; the message itself is echoed byte by byte
  // (report_run_error), without the break check or the fit rule of print_text.
  void begin_failure_message() { rendering_.begin_failure_colours(); }
  void flush() { rendering_.flush(); }
  // Where a shell's prompt follows the run (see ScreenRendering::end_on_fresh_line).
  void end_on_fresh_line() { rendering_.end_on_fresh_line(); }
  // Why standard output dropped console text, the first time; none while it took it all.
  FileCondition output_refusal() const { return rendering_.output_refusal(); }
  void restore() { rendering_.restore(); }

  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void show_byte(std::uint8_t byte);
  void advance_row();

  ScreenRendering& rendering_;
  int row_ = 1;     // 1 to CONSOLE_ROWS
  int column_ = 1;  // 1 to CONSOLE_COLUMNS
};

}  // namespace velinterp
