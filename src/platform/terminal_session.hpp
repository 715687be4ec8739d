// The terminal's state for the length of a run: its modes saved and put back, the keyboard in
// raw mode, and the signals that end or interrupt the run.
//
// A terminal that the program leaves in raw mode, with a hidden cursor or yellow on blue, is
// broken for the user's shell, so the terminal is put back on every way out: the normal end
// and a failure (through restore_terminal, called by the renderings and the key source), the
// process exit (an atexit hook) and the end signals SIGTERM, SIGHUP and SIGQUIT (a handler
// that puts the terminal back with async-signal-safe calls and then lets the signal take its
// default action). The break key is the terminal's interrupt character (Ctrl+C), whose SIGINT
// only sets the break flag (installed with the console platform).
//
// The state lives in static storage because the signal handlers need it; it is written
// before the handlers can see it and only read by them.
#pragma once

#include <cstddef>
#include <string_view>

namespace velinterp {

// SIGTERM, SIGHUP and SIGQUIT put the terminal back and then end the process by the signal.
void install_end_signals();

// Saves the modes of the keyboard terminal and switches it to raw mode: no echo, no line
// editing, every byte delivered as typed (CR stays CR, Ctrl+S and Ctrl+V are keys). The
// interrupt character still raises SIGINT; the quit and suspend characters are switched off,
// so that no key stops the program with the terminal left in raw mode. Output processing is
// left as it was. Nothing happens when fd is not a terminal.
void enter_raw_keyboard_mode(int fd);

// The bytes that put the screen back (colours, cursor), written to fd when the terminal is
// restored. At most RESET_SEQUENCE_MAX bytes; a later call replaces an earlier one.
inline constexpr std::size_t RESET_SEQUENCE_MAX = 64;
void register_screen_reset(int fd, std::string_view bytes);

// The screen has been put back on the normal path: the reset is not to be sent again.
void forget_screen_reset() noexcept;

// Puts the saved keyboard modes back; once only, later calls do nothing. Async-signal-safe.
void restore_keyboard_modes() noexcept;

// Writes the registered screen reset, then puts the saved keyboard modes back; each once only,
// later calls do nothing. Async-signal-safe.
void restore_terminal() noexcept;

}  // namespace velinterp
