// A screen rendering for tests: keeps what the console model told it, as a transcript and as
// the 80 x 25 screen a PC console would show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/screen_rendering.hpp"

namespace velinterp::test_support {

class RecordingRendering : public ScreenRendering {
 public:
  static constexpr int COLUMNS = 80;
  static constexpr int ROWS = 25;

  RecordingRendering();
  // Room for a transcript of this many bytes, taken now, so that recording allocates nothing
  // while the run goes on (for a test that counts the run's allocations).
  void reserve_transcript(std::size_t bytes) { transcript_.reserve(bytes); }

  void set_up_screen() override;
  void show_character(std::uint8_t byte) override;
  void next_row() override;
  void step_back_and_blank(bool from_row_above) override;
  void show_cursor_for_typing(bool typing) override { cursor_shown_ = typing; }
  void begin_failure_colours() override { failure_colours_ = true; }
  void flush() override { unflushed_ = false; }
  void restore() override { restored_ = true; }
  // As standard output that refuses what is shown: the transcript still records it.
  void refuse_output(FileCondition refusal) { refusal_ = refusal; }
  FileCondition output_refusal() const override { return refusal_; }

  // The raw bytes shown, "\n" for every new row and "\b \b" for every erased cell.
  const std::string& transcript() const { return transcript_; }
  // One screen row (1 to 25) with its trailing blanks removed.
  std::string screen_row(int row) const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  // A character shown with the cursor beyond column 80 (the model failed to wrap), or a step
  // back from the top left corner.
  bool out_of_screen() const { return out_of_screen_; }
  bool cursor_shown() const { return cursor_shown_; }
  bool unflushed() const { return unflushed_; }
  bool failure_colours() const { return failure_colours_; }
  bool restored() const { return restored_; }
  int set_up_count() const { return set_up_count_; }

 private:
  void clear_screen();
  void scroll_up();

  std::array<std::array<std::uint8_t, COLUMNS>, ROWS> cells_{};
  std::string transcript_;
  int row_ = 1;
  int column_ = 1;
  bool out_of_screen_ = false;
  bool cursor_shown_ = false;
  bool unflushed_ = false;
  bool failure_colours_ = false;
  bool restored_ = false;
  int set_up_count_ = 0;
  FileCondition refusal_ = FileCondition::none;
};

}  // namespace velinterp::test_support
