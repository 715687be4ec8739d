#include "platform/terminal_session.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace velinterp {

namespace {

// What the end-signal handlers need to put the terminal back. Written by the main flow before
// anything can ask for a restore; sig_atomic_t where a handler may race with the main flow.
struct SessionState {
  termios saved_keyboard_modes{};
  volatile std::sig_atomic_t keyboard_fd = -1;  // -1 while no modes are saved
  volatile std::sig_atomic_t screen_fd = -1;    // -1 while no screen reset is registered
  char screen_reset[RESET_SEQUENCE_MAX] = {};
  volatile std::sig_atomic_t screen_reset_length = 0;
  volatile std::sig_atomic_t screen_restored = 0;
  volatile std::sig_atomic_t keyboard_restored = 0;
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

void restore_at_exit() {
  restore_terminal();
}

void install_exit_hook() {
  if (!session.exit_hook_installed) {
    session.exit_hook_installed = true;
    std::atexit(restore_at_exit);
  }
}

void on_end_signal(int signal_number) {
  const int saved_errno = errno;
  restore_terminal();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t this_signal;
  sigemptyset(&this_signal);
  sigaddset(&this_signal, signal_number);
  // The signal is blocked while its handler runs; unblocking delivers the raised one at once.
  ::raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &this_signal, nullptr);
  errno = saved_errno;
}

void install_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait must return when the signal comes
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_end_signals() {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) {
    install_handler(signal_number, on_end_signal);
  }
}

void enter_raw_keyboard_mode(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) {
    return;
  }
  session.saved_keyboard_modes = modes;
  session.keyboard_fd = fd;
  install_exit_hook();

  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // The break key must not throw away output already sent, nor keys the break path discards
  // itself.
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  ::tcsetattr(fd, TCSANOW, &modes);
}

void register_screen_reset(int fd, std::string_view bytes) {
  const std::size_t length = bytes.size() < RESET_SEQUENCE_MAX ? bytes.size() : RESET_SEQUENCE_MAX;
  session.screen_reset_length = 0;
  std::memcpy(session.screen_reset, bytes.data(), length);
  session.screen_reset_length = static_cast<std::sig_atomic_t>(length);
  session.screen_fd = fd;
  install_exit_hook();
}

// A handler that interrupts a restore in progress does it again, which is harmless; the flags
// only keep the normal paths from sending the reset twice.
void restore_keyboard_modes() noexcept {
  if (session.keyboard_fd >= 0 && session.keyboard_restored == 0) {
    ::tcsetattr(session.keyboard_fd, TCSANOW, &session.saved_keyboard_modes);
    session.keyboard_restored = 1;
  }
}

void forget_screen_reset() noexcept {
  session.screen_restored = 1;
}

void restore_terminal() noexcept {
  if (session.screen_fd >= 0 && session.screen_restored == 0) {
    write_all(session.screen_fd, session.screen_reset,
              static_cast<std::size_t>(session.screen_reset_length));
    session.screen_restored = 1;
  }
  restore_keyboard_modes();
}

}  // namespace velinterp
