// The rendering for standard output that is not a terminal: a pipe or a file gets a plain
// transcript of the screen, without any control sequence.
//
// Every byte is its code page 437 glyph in UTF-8, control bytes included; a line end and a
// wrap after column 80 are each one "\n"; an erased cell is "\b \b". Colours and the cursor
// have no form here. Output is gathered in memory and handed to the sink on flush(), which
// the console calls before every key wait and at every end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/output_sink.hpp"
#include "platform/screen_rendering.hpp"

namespace velinterp {

// Gathered output beyond this size goes to the sink without waiting for a flush.
inline constexpr std::size_t PLAIN_RENDERING_BUFFER_LIMIT = 8192;

class PlainRendering : public ScreenRendering {
 public:
  explicit PlainRendering(std::unique_ptr<OutputSink> sink);
  PlainRendering(const PlainRendering&) = delete;
  PlainRendering& operator=(const PlainRendering&) = delete;
  ~PlainRendering() override;

  void set_up_screen() override {}
  void show_character(std::uint8_t byte) override;
  void next_row() override;
  void step_back_and_blank(bool from_row_above) override;
  void show_cursor_for_typing(bool) override {}
  void begin_failure_colours() override {}
  void flush() override;
  void restore() override { flush(); }
  FileCondition output_refusal() const override { return sink_->refusal(); }

 private:
  void flush_when_large();

  std::unique_ptr<OutputSink> sink_;
  std::string pending_;
};

}  // namespace velinterp
