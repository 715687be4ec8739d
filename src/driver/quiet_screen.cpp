#include "driver/quiet_screen.hpp"

namespace velinterp {

void QuietScreen::show_character(std::uint8_t byte) {
  if (!shown())
    return;
  drop_next_row_ = false;
  at_row_start_ = false;
  screen_.show_character(byte);
}

void QuietScreen::next_row() {
  if (!shown())
    return;
  if (drop_next_row_) {
    drop_next_row_ = false;
    return;
  }
  at_row_start_ = true;
  screen_.next_row();
}

void QuietScreen::step_back_and_blank(bool from_row_above) {
  if (shown())
    screen_.step_back_and_blank(from_row_above);
}

void QuietScreen::begin_failure_colours() {
  failure_ = true;
  // The console ends the line before the message, which makes an empty line under a typed
  // answer; with no answer shown there is nothing to keep apart.
  drop_next_row_ = at_row_start_;
  screen_.begin_failure_colours();
}

void QuietScreen::end_on_fresh_line() {
  if (!at_row_start_) {
    at_row_start_ = true;
    screen_.next_row();
  }
  screen_.end_on_fresh_line();
}

}  // namespace velinterp
