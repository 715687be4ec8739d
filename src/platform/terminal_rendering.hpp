// The console on a terminal: the model's screen drawn with VT/ANSI control sequences.
//
// Yellow on blue is SGR bright yellow (93) on blue (44); the start clears the whole screen in
// that colour and homes the cursor, on the normal screen (no alternate screen), so everything
// stays visible after the end. Every row change is sent as CR LF by the program, so a terminal
// wider than 80 columns shows the 80-column screen of the model. Bytes appear as their code
// page 437 glyphs in UTF-8, control bytes included; the only control sequences on the wire
// are the rendering's own. The cursor is hidden except while a line is typed. The failure
// message is in the terminal's default colours (SGR 0, light grey on black on most
// terminals). Without colours (NO_COLOR) no SGR sequence is sent at all.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/output_sink.hpp"
#include "platform/screen_rendering.hpp"

namespace velinterp {

inline constexpr std::string_view SGR_SCREEN_COLOURS = "\x1b[0;93;44m";
inline constexpr std::string_view SGR_DEFAULT_COLOURS = "\x1b[0m";
inline constexpr std::string_view CLEAR_AND_HOME = "\x1b[2J\x1b[H";
inline constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
inline constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";

// Output goes out at every row change, at flush, and when the gathered bytes reach this size.
inline constexpr std::size_t TERMINAL_RENDERING_BUFFER_LIMIT = 8192;

// Whether the colours are on, given the value of NO_COLOR: set and not empty turns them off.
bool colours_wanted(const char* no_color_value);

// What puts the screen back at the end: the default colours and a visible cursor.
std::string terminal_screen_reset(bool colours);

class TerminalRendering : public ScreenRendering {
 public:
  TerminalRendering(std::unique_ptr<OutputSink> sink, bool colours);
  ~TerminalRendering() override;
  TerminalRendering(const TerminalRendering&) = delete;
  TerminalRendering& operator=(const TerminalRendering&) = delete;

  void set_up_screen() override;
  void show_character(std::uint8_t byte) override;
  void next_row() override;
  void step_back_and_blank(bool from_row_above) override;
  void show_cursor_for_typing(bool typing) override;
  void begin_failure_colours() override;
  void flush() override;
  void end_on_fresh_line() override;
  // Also puts the keyboard's modes back, and tells the end signals that the screen is back.
  void restore() override;
  FileCondition output_refusal() const override { return sink_->refusal(); }

 private:
  void send(std::string_view bytes);
  void register_resume() const;

  std::unique_ptr<OutputSink> sink_;
  bool colours_;
  bool restored_ = false;
  // The cells shown on the cursor's row so far; the cursor is at the start of a row at 0.
  int row_cells_ = 0;
  bool failure_colours_ = false;
  bool cursor_shown_ = true;
  std::string pending_;
};

}  // namespace velinterp
