// The console of a quiet run (--quiet): the dialogue is not shown, only a failure message.
//
// It stands between the console model and the real screen and passes on nothing but the
// failure message and what a report written to SCRN: shows, which the user asked to see.
// The model still counts every cell it would have shown, so the run itself is the same. The
// failure message stands on a line of its own: the line end before it is dropped when the
// screen is at the start of a row, and one follows it at the end.
#pragma once

#include <cstdint>

#include "platform/screen_rendering.hpp"

namespace velinterp {

class QuietScreen final : public ScreenRendering {
 public:
  // screen: the real screen; it outlives this one.
  explicit QuietScreen(ScreenRendering& screen) : screen_(screen) {}

  // While opened, what the console shows reaches the screen (a report on SCRN:).
  void open_for_report(bool open) { report_open_ = open; }

  void set_up_screen() override {}
  void show_character(std::uint8_t byte) override;
  void next_row() override;
  void step_back_and_blank(bool from_row_above) override;
  void show_cursor_for_typing(bool) override {}
  void begin_failure_colours() override;
  // The failure message ends with a line end, on a terminal and in a transcript alike.
  void end_on_fresh_line() override;
  void flush() override { screen_.flush(); }
  void restore() override { screen_.restore(); }

 private:
  bool shown() const { return report_open_ || failure_; }

  ScreenRendering& screen_;
  bool report_open_ = false;
  bool failure_ = false;
  bool at_row_start_ = true;  // of the real screen
  bool drop_next_row_ = false;
};

}  // namespace velinterp
