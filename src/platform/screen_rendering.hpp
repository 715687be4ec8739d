// How the console model's output reaches standard output: as plain text for a pipe or a
// file, or with terminal control sequences for a terminal.
//
// The model (output/console.hpp) owns the cursor, the 80 columns, wrapping and the fit rule;
// a rendering is only told what to show. Bytes are code page 437 and are shown as their
// Unicode characters in UTF-8, control bytes included, so no text can steer the terminal.
#pragma once

#include <cstdint>

#include "platform/file_system.hpp"

namespace velinterp {

// The size of the screen that the console model keeps and every rendering shows.
inline constexpr int CONSOLE_COLUMNS = 80;
inline constexpr int CONSOLE_ROWS = 25;

class ScreenRendering {
 public:
  virtual ~ScreenRendering() = default;
  // Yellow on blue, the whole screen cleared, the cursor at the top left.
  virtual void set_up_screen() = 0;
  // The glyph of one byte at the cursor; the cursor moves one column right.
  virtual void show_character(std::uint8_t byte) = 0;
  // The cursor to column 1 of the next row: a line end or a wrap after column 80.
  virtual void next_row() = 0;
  // Backspace on the screen: the cursor steps back one cell (to column 80 of the row above
  // when from_row_above), a blank is written there, and the cursor stays on that cell.
  virtual void step_back_and_blank(bool from_row_above) = 0;
  // The cursor is visible while a line is typed, and as it was otherwise.
  virtual void show_cursor_for_typing(bool typing) = 0;
  // The failure message is shown in the terminal's default colours.
  virtual void begin_failure_colours() = 0;
  // At the end of the run, where a shell's prompt follows: a terminal puts the cursor at the
  // start of a fresh line when it stands inside a row (after a failure message, which has no
  // line end, or a break at a question). A transcript stays as the screen shows it.
  virtual void end_on_fresh_line() {}
  // Everything sent so far reaches the screen.
  virtual void flush() = 0;
  // Colours, cursor and modes as they were before the program started.
  virtual void restore() = 0;
  // Why standard output dropped what was shown, the first time (a full disk, a pipe whose
  // reader has gone); none while it took everything.
  virtual FileCondition output_refusal() const { return FileCondition::none; }
};

}  // namespace velinterp
