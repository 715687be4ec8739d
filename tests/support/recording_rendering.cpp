/*
 * Replays console calls onto a grid of cells and a byte transcript at once. The cursor counts from
 * 1 and the cells from 0, so each access subtracts one. A move off the screen sets a lasting flag
 * and leaves the cells alone, though the transcript still gets its bytes.
 */
#include "support/recording_rendering.hpp"

namespace velinterp::test_support {

RecordingRendering::RecordingRendering() {
  clear_screen();
}

void RecordingRendering::set_up_screen() {
  ++set_up_count_;
  clear_screen();
  row_ = 1;
  column_ = 1;
}

void RecordingRendering::show_character(std::uint8_t byte) {
  transcript_ += static_cast<char>(byte);
  unflushed_ = true;
  // Column 81 is a valid resting place after the 80th character; only another character shown
  // there, without next_row first, is out of the screen.
  if (column_ > COLUMNS) {
    out_of_screen_ = true;
    return;
  }
  cells_[row_ - 1][column_ - 1] = byte;
  ++column_;
}

void RecordingRendering::next_row() {
  transcript_ += '\n';
  unflushed_ = true;
  column_ = 1;
  if (row_ < ROWS) {
    ++row_;
  } else {
    scroll_up();
  }
}

void RecordingRendering::step_back_and_blank(bool from_row_above) {
  transcript_ += "\b \b";
  unflushed_ = true;
  if (from_row_above) {
    if (row_ == 1) {
      out_of_screen_ = true;
      return;
    }
    --row_;
    column_ = COLUMNS;
  } else {
    if (column_ == 1) {
      out_of_screen_ = true;
      return;
    }
    --column_;
  }
  cells_[row_ - 1][column_ - 1] = ' ';
}

std::string RecordingRendering::screen_row(int row) const {
  const auto& cells = cells_[row - 1];
  std::string text(cells.begin(), cells.end());
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void RecordingRendering::clear_screen() {
  for (auto& row : cells_)
    row.fill(' ');
}

void RecordingRendering::scroll_up() {
  for (int row = 1; row < ROWS; ++row)
    cells_[row - 1] = cells_[row];
  cells_[ROWS - 1].fill(' ');
}

}  // namespace velinterp::test_support
