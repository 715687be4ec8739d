#include "platform/terminal_rendering.hpp"

#include "platform/cp437.hpp"
#include "platform/line_end.hpp"
#include "platform/terminal_session.hpp"

namespace velinterp {

namespace {

constexpr std::string_view BACKSPACE_BLANK_BACKSPACE = "\b \b";

// Column 80 of the row above, blanked. The blank written in column 80 leaves an 80-column
// terminal waiting to wrap, and a wider one in column 81; moving to column 80 once more puts
// the cursor on the cell itself, where the model has it.
std::string last_column_of_row_above_blanked() {
  const std::string to_last_column = "\x1b[" + std::to_string(CONSOLE_COLUMNS) + "G";
  return "\x1b[A" + to_last_column + " " + to_last_column;
}

}  // namespace

bool colours_wanted(const char* no_color_value) {
  return no_color_value == nullptr || *no_color_value == '\0';
}

std::string terminal_screen_reset(bool colours) {
  std::string reset = colours ? std::string(SGR_DEFAULT_COLOURS) : std::string();
  reset += SHOW_CURSOR;
  return reset;
}

TerminalRendering::TerminalRendering(std::unique_ptr<OutputSink> sink, bool colours)
    : sink_(std::move(sink)), colours_(colours) {}

TerminalRendering::~TerminalRendering() {
  restore();
}

void TerminalRendering::set_up_screen() {
  if (colours_) {
    send(SGR_SCREEN_COLOURS);
  }
  // Erasing fills the cells with the current background, so the whole screen turns blue.
  send(CLEAR_AND_HOME);
  send(HIDE_CURSOR);
  row_cells_ = 0;
  cursor_shown_ = false;
  register_resume();
}

void TerminalRendering::show_character(std::uint8_t byte) {
  append_cp437_glyph(pending_, byte);
  ++row_cells_;
  if (pending_.size() >= TERMINAL_RENDERING_BUFFER_LIMIT) {
    flush();
  }
}

// A person watches the terminal: every completed row is shown at once, a station's line as
// soon as it is computed, the end of a typed answer before the computation it starts.
void TerminalRendering::next_row() {
  send(CR_LF);
  row_cells_ = 0;
  flush();
}

void TerminalRendering::step_back_and_blank(bool from_row_above) {
  if (from_row_above) {
    send(last_column_of_row_above_blanked());
    row_cells_ = CONSOLE_COLUMNS - 1;
  } else {
    send(BACKSPACE_BLANK_BACKSPACE);
    row_cells_ = row_cells_ > 0 ? row_cells_ - 1 : 0;
  }
}

void TerminalRendering::show_cursor_for_typing(bool typing) {
  send(typing ? SHOW_CURSOR : HIDE_CURSOR);
  cursor_shown_ = typing;
  register_resume();
}

void TerminalRendering::begin_failure_colours() {
  if (colours_) {
    send(SGR_DEFAULT_COLOURS);
  }
  failure_colours_ = true;
  register_resume();
}

// After a stop the terminal shows the colours and the cursor of the moment again.
void TerminalRendering::register_resume() const {
  std::string resume;
  if (colours_) {
    resume += failure_colours_ ? SGR_DEFAULT_COLOURS : SGR_SCREEN_COLOURS;
  }
  resume += cursor_shown_ ? SHOW_CURSOR : HIDE_CURSOR;
  register_screen_resume(resume);
}

void TerminalRendering::end_on_fresh_line() {
  if (row_cells_ == 0)
    return;
  // The default colours first: a line end that scrolls fills the new row with the current
  // background.
  if (colours_)
    send(SGR_DEFAULT_COLOURS);
  send(CR_LF);
  row_cells_ = 0;
  flush();
}

void TerminalRendering::flush() {
  if (!pending_.empty()) {
    sink_->write_all(pending_);
    pending_.clear();
    mark_screen_row_open(row_cells_ != 0);
  }
}

void TerminalRendering::restore() {
  if (restored_) {
    return;
  }
  restored_ = true;
  send(terminal_screen_reset(colours_));
  flush();
  forget_screen_reset();
  restore_keyboard_modes();
}

void TerminalRendering::send(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= TERMINAL_RENDERING_BUFFER_LIMIT) {
    flush();
  }
}

}  // namespace velinterp
