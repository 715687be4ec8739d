#include "platform/terminal_session.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/line_end.hpp"

namespace velinterp {

namespace {

// A sequence of bytes that a signal handler may write while the main flow replaces it: the
// flow writes the copy not in use and then switches to it.
struct ScreenSequence {
  char bytes[2][SCREEN_SEQUENCE_MAX] = {};
  volatile std::sig_atomic_t length[2] = {0, 0};
  volatile std::sig_atomic_t current = 0;

  void replace(std::string_view text) noexcept {
    const int next = 1 - current;
    const std::size_t size = text.size() < SCREEN_SEQUENCE_MAX ? text.size() : SCREEN_SEQUENCE_MAX;
    std::memcpy(bytes[next], text.data(), size);
    length[next] = static_cast<std::sig_atomic_t>(size);
    current = next;
  }
};

// What the signal handlers need to put the terminal back and take it again. Written by the
// main flow before anything can ask for a restore; sig_atomic_t where a handler may race with
// the main flow.
struct SessionState {
  termios saved_keyboard_modes{};
  termios raw_keyboard_modes{};
  volatile std::sig_atomic_t keyboard_fd = -1;  // -1 while no modes are saved
  volatile std::sig_atomic_t screen_fd = -1;    // -1 while no screen reset is registered
  ScreenSequence screen_reset;
  ScreenSequence screen_resume;
  volatile std::sig_atomic_t screen_restored = 0;
  volatile std::sig_atomic_t keyboard_restored = 0;
  volatile std::sig_atomic_t given_back = 0;
  volatile std::sig_atomic_t screen_row_open = 0;
  bool exit_hook_installed = false;
};

SessionState session;

void write_all(int fd, const char* bytes, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;  // a terminal that has gone away takes nothing more
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void write_sequence(int fd, const ScreenSequence& sequence) noexcept {
  const int current = sequence.current;
  write_all(fd, sequence.bytes[current], static_cast<std::size_t>(sequence.length[current]));
}

// A process in the background must not touch the terminal: the shell, in the foreground,
// owns its modes then.
bool in_foreground(int fd) noexcept {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground != -1 && foreground == ::getpgrp();
}

bool screen_in_use() noexcept {
  return session.screen_fd >= 0 && session.screen_restored == 0;
}

bool keyboard_in_use() noexcept {
  return session.keyboard_fd >= 0 && session.keyboard_restored == 0;
}

void restore_at_exit() {
  restore_terminal();
}

void install_exit_hook() {
  if (!session.exit_hook_installed) {
    session.exit_hook_installed = true;
    std::atexit(restore_at_exit);
  }
}

}  // namespace

void enter_raw_keyboard_mode(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) {
    return;
  }
  session.saved_keyboard_modes = modes;

  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // The break key must not throw away output already sent, nor keys the break path discards
  // itself.
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  session.raw_keyboard_modes = modes;
  session.keyboard_fd = fd;
  install_exit_hook();
  ::tcsetattr(fd, TCSANOW, &modes);
}

void register_screen_reset(int fd, std::string_view bytes) {
  session.screen_reset.replace(bytes);
  session.screen_fd = fd;
  install_exit_hook();
}

void register_screen_resume(std::string_view bytes) noexcept {
  session.screen_resume.replace(bytes);
}

// A handler that interrupts a restore in progress does it again, which is harmless; the flags
// only keep the normal paths from sending the reset twice.
void restore_keyboard_modes() noexcept {
  if (keyboard_in_use()) {
    ::tcsetattr(session.keyboard_fd, TCSANOW, &session.saved_keyboard_modes);
    session.keyboard_restored = 1;
  }
}

void forget_screen_reset() noexcept {
  session.screen_restored = 1;
}

void restore_terminal() noexcept {
  if (screen_in_use()) {
    write_sequence(session.screen_fd, session.screen_reset);
    session.screen_restored = 1;
  }
  restore_keyboard_modes();
}

void mark_screen_row_open(bool open) noexcept {
  session.screen_row_open = open ? 1 : 0;
}

void restore_terminal_for_end() noexcept {
  const bool close_row = screen_in_use() && session.screen_row_open != 0;
  restore_terminal();
  if (close_row) {
    write_all(session.screen_fd, CR_LF.data(), CR_LF.size());
  }
}

void give_back_terminal() noexcept {
  if (screen_in_use() && in_foreground(session.screen_fd)) {
    write_sequence(session.screen_fd, session.screen_reset);
  }
  if (keyboard_in_use() && in_foreground(session.keyboard_fd)) {
    ::tcsetattr(session.keyboard_fd, TCSANOW, &session.saved_keyboard_modes);
  }
  session.given_back = 1;
}

void take_back_terminal(bool only_if_given_back) noexcept {
  if (only_if_given_back && session.given_back == 0) {
    return;
  }
  session.given_back = 0;
  if (keyboard_in_use() && in_foreground(session.keyboard_fd)) {
    ::tcsetattr(session.keyboard_fd, TCSANOW, &session.raw_keyboard_modes);
  }
  if (screen_in_use() && in_foreground(session.screen_fd)) {
    write_sequence(session.screen_fd, session.screen_resume);
  }
}

}  // namespace velinterp
