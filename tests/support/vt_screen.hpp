// A small terminal emulator for tests: the grid of cells a VT/xterm-like terminal would show
// after a stream of bytes, with each cell's character and colours.
//
// It understands what the terminal rendering sends (UTF-8 text, CR, LF, BS, SGR colours,
// erase display, cursor position, up and column moves, cursor visibility) with xterm's
// autowrap: a character written in the last column leaves the cursor there, waiting to wrap
// at the next character. Scrolling and erasing fill with the current background. Anything
// else (another control byte, an unknown sequence) is counted, so a test can see that nothing
// foreign reached the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velinterp::test_support {

// Colour numbers 0 to 15 as SGR sets them (0 black, 1 red, 3 yellow, 4 blue, 7 light grey,
// 11 bright yellow); DEFAULT_COLOUR is the terminal's own.
inline constexpr int DEFAULT_COLOUR = -1;
inline constexpr int BLUE = 4;
inline constexpr int BRIGHT_YELLOW = 11;

struct VtCell {
  char32_t character = U' ';
  int foreground = DEFAULT_COLOUR;
  int background = DEFAULT_COLOUR;
};

class VtScreen {
 public:
  VtScreen(int rows = 25, int columns = 80);

  void feed(std::string_view bytes);

  // 1-based, as the console counts.
  const VtCell& cell(int row, int column) const;
  // The characters of a row in UTF-8, trailing blanks removed.
  std::string row_text(int row) const;
  int cursor_row() const { return row_ + 1; }
  int cursor_column() const { return column_ + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  bool alternate_screen_used() const { return alternate_screen_used_; }
  // Control bytes and sequences this emulator does not know, as they came.
  const std::vector<std::string>& foreign() const { return foreign_; }

 private:
  void put(char32_t character);
  void line_feed();
  void control_sequence(std::string_view parameters, char final_byte);
  void select_graphic_rendition(std::string_view parameters);
  void erase_display(int mode);

  int rows_;
  int columns_;
  std::vector<VtCell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;
  int foreground_ = DEFAULT_COLOUR;
  int background_ = DEFAULT_COLOUR;
  bool cursor_visible_ = true;
  bool alternate_screen_used_ = false;
  std::vector<std::string> foreign_;
  std::string partial_;  // an escape sequence or UTF-8 character not complete yet
};

}  // namespace velinterp::test_support
