// The terminal's state for the length of a run: its modes saved and put back, the keyboard in
// raw mode, the screen's colours and cursor, given back while the program is stopped and taken
// again when it goes on.
//
// A terminal that the program leaves in raw mode, with a hidden cursor or yellow on blue, is
// broken for the user's shell, so the terminal is put back on every way out: the normal end
// and a failure (through restore_terminal, called by the renderings and the key source), the
// process exit (an atexit hook) and every signal that ends the process (run_signals.hpp).
// A stop (Ctrl+Z in the shell's sense, kill -TSTP) gives the terminal back as an end does;
// going on takes it back as it was: raw keys, the colours and the cursor of the moment.
//
// The state lives in static storage because the signal handlers need it; it is written
// before the handlers can see it and only read by them.
#pragma once

#include <cstddef>
#include <string_view>

namespace velinterp {

// Saves the modes of the keyboard terminal and switches it to raw mode: no echo, no line
// editing, every byte delivered as typed (CR stays CR, Ctrl+S and Ctrl+V are keys). The
// interrupt character still raises SIGINT; the quit and suspend characters are switched off,
// so that no key stops the program with the terminal left in raw mode. Output processing is
// left as it was. Nothing happens when fd is not a terminal.
void enter_raw_keyboard_mode(int fd);

// The bytes that put the screen back (colours, cursor), written to fd when the terminal is
// restored. At most SCREEN_SEQUENCE_MAX bytes; a later call replaces an earlier one.
inline constexpr std::size_t SCREEN_SEQUENCE_MAX = 64;
void register_screen_reset(int fd, std::string_view bytes);

// The bytes that show the screen's present state again (colours, cursor) after the terminal
// was given back for a stop; the rendering registers them whenever that state changes. At
// most SCREEN_SEQUENCE_MAX bytes.
void register_screen_resume(std::string_view bytes) noexcept;

// The screen has been put back on the normal path: the reset is not to be sent again.
void forget_screen_reset() noexcept;

// Whether what the screen shows ends inside a row (the rendering says so after each write).
// A signal that ends the program then closes the row, so that the shell's prompt starts on a
// fresh line, as after every other way out.
void mark_screen_row_open(bool open) noexcept;

// Puts the saved keyboard modes back; once only, later calls do nothing. Async-signal-safe.
void restore_keyboard_modes() noexcept;

// Writes the registered screen reset, then puts the saved keyboard modes back; each once only,
// later calls do nothing. Async-signal-safe.
void restore_terminal() noexcept;

// For a signal that ends the program: restore_terminal, and then a line end where the screen
// stands inside a row. Async-signal-safe.
void restore_terminal_for_end() noexcept;

// For a stop: the screen reset and the saved keyboard modes, as restore_terminal, but only
// while the program has the terminal in the foreground, and to be taken back. Async-signal-safe.
void give_back_terminal() noexcept;

// After a stop: the raw keyboard modes and the screen's resume bytes again, for what was not
// restored for good, and only while the program has the terminal in the foreground.
// only_if_given_back: nothing unless give_back_terminal came last. Async-signal-safe.
void take_back_terminal(bool only_if_given_back) noexcept;

}  // namespace velinterp
