/*
 * Reads bytes from a terminal descriptor and turns them into keys. A request passes from the key
 * source to the decoder, which takes one byte at a time and decides from each whether more belong
 * to the same key. Bytes that turn out not to belong go back into a queue that is emptied before
 * the descriptor is asked again, which keeps the typed order. The wait for a key's first byte has
 * no limit, the waits inside a key do. A break request ends a wait and gives no key, as does input
 * that ends before a key begins.
 */
#include "platform/terminal_key_source.hpp"

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/break_flag.hpp"
#include "platform/scan_codes.hpp"
#include "platform/terminal_session.hpp"
#include "platform/utf8_sequence.hpp"

namespace velinterp {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t DEL = 0x7F;

// The second member sets this apart from what key_without_code makes of the same scan code, so the
// two are not interchangeable.
constexpr Key LEFT_ARROW_KEY{0, true, LEFT_ARROW_SCAN_CODE};
constexpr Key KEY_WITHOUT_CODE{0, false};

Key key_without_code(std::uint8_t scan_code) {
  return Key{0, false, scan_code};
}

// DEL (0x7F) lies just outside the range and so never ends a sequence.
bool is_final_byte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool is_parameter_byte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

TerminalByte TerminalKeyDecoder::take(int timeout_ms) {
  if (!pushed_back_.empty()) {
    const std::uint8_t byte = pushed_back_.front();
    pushed_back_.pop_front();
    return TerminalByte{ByteWait::byte, byte};
  }
  return bytes_.next_byte(timeout_ms);
}

void TerminalKeyDecoder::discard() {
  pushed_back_.clear();
  bytes_.discard();
}

std::optional<Key> TerminalKeyDecoder::next_key() {
  const TerminalByte first = take(-1);
  if (first.status != ByteWait::byte) {
    return std::nullopt;
  }
  if (first.value == ESC) {
    return escape_key();
  }
  return character_key(first.value);
}

// A lone Esc and the start of a sequence begin with the same byte; only the time limit tells them
// apart. Input that ends after the Esc counts as Esc too.
std::optional<Key> TerminalKeyDecoder::escape_key() {
  const TerminalByte next = take(ESCAPE_SEQUENCE_WAIT_MS);
  if (next.status == ByteWait::interrupted) {
    return std::nullopt;
  }
  if (next.status != ByteWait::byte) {
    return Key{KEY_ESC};
  }
  switch (next.value) {
    case '[':
      return control_sequence_key();
    case 'O': {
      const TerminalByte final_byte = take(ESCAPE_SEQUENCE_WAIT_MS);
      if (final_byte.status == ByteWait::interrupted) {
        return std::nullopt;
      }
      if (final_byte.status == ByteWait::byte && final_byte.value == 'D') {
        return LEFT_ARROW_KEY;
      }
      // ESC O P, for example, is F1 and gives 0x3B.
      if (final_byte.status == ByteWait::byte && is_final_byte(final_byte.value)) {
        return key_without_code(scan_code_of_sequence({}, final_byte.value));
      }
      if (final_byte.status == ByteWait::byte) {
        pushed_back_.push_front(final_byte.value);
      }
      return KEY_WITHOUT_CODE;
    }
    case ESC:
      // Esc pressed twice: the second one starts a key of its own.
      pushed_back_.push_front(ESC);
      return Key{KEY_ESC};
    default: {
      // Alt with a key: the whole character goes, the key has no code.
      const std::optional<Key> held = character_key(next.value);
      if (!held) {
        return std::nullopt;
      }
      // ESC x gives 0x2D: x is at index 1 of the row that starts at 0x2C.
      return key_without_code(scan_code_with_alt(held->code));
    }
  }
}

std::optional<Key> TerminalKeyDecoder::control_sequence_key() {
  TerminalByte next = take(ESCAPE_SEQUENCE_WAIT_MS);
  // This test must precede the loop: '[' is itself in the final byte range, so ESC [ [ A would end
  // at the second '[' and leave the A to be read as a typed letter.
  if (next.status == ByteWait::byte && next.value == '[') {
    // The Linux console's function keys: ESC [ [ and one letter.
    next = take(ESCAPE_SEQUENCE_WAIT_MS);
    if (next.status == ByteWait::interrupted) {
      return std::nullopt;
    }
    if (next.status != ByteWait::byte) {
      return KEY_WITHOUT_CODE;
    }
    return key_without_code(scan_code_of_console_function_key(next.value));
  }
  std::string parameters;
  for (;;) {
    if (next.status == ByteWait::interrupted) {
      return std::nullopt;
    }
    if (next.status != ByteWait::byte) {
      return KEY_WITHOUT_CODE;  // a sequence cut short is still one key
    }
    if (is_final_byte(next.value)) {
      // Only the bare arrow is the editing key. Ctrl+Left comes as ESC [ 1 ; 5 D, has parameters,
      // and gives scan code 0x73 instead.
      if (next.value == 'D' && parameters.empty()) {
        return LEFT_ARROW_KEY;
      }
      return key_without_code(scan_code_of_sequence(parameters, next.value));
    }
    if (!is_parameter_byte(next.value)) {
      // The byte may start the next key, as an ESC does, so it is kept.
      pushed_back_.push_front(next.value);
      return KEY_WITHOUT_CODE;
    }
    parameters += static_cast<char>(next.value);
    next = take(ESCAPE_SEQUENCE_WAIT_MS);
  }
}

std::optional<Key> TerminalKeyDecoder::character_key(std::uint8_t first) {
  if (first == DEL) {
    return Key{KEY_BACKSPACE};
  }
  std::optional<Utf8Sequence> sequence = Utf8Sequence::starting_with(first);
  if (!sequence) {
    return Key{first};
  }
  std::vector<std::uint8_t> continuation;
  while (!sequence->complete()) {
    const TerminalByte next = take(ESCAPE_SEQUENCE_WAIT_MS);
    if (next.status != ByteWait::byte || !sequence->take(next.value)) {
      // Not a character: the first byte is a key of its own and the rest is taken again.
      if (next.status == ByteWait::byte) {
        continuation.push_back(next.value);
      }
      // They go in at the front, in the order read, ahead of bytes still queued. E2 82 41 gives
      // the key E2, and 82 and 41 are then decoded afresh.
      pushed_back_.insert(pushed_back_.begin(), continuation.begin(), continuation.end());
      if (next.status == ByteWait::interrupted) {
        return std::nullopt;
      }
      return Key{first};
    }
    continuation.push_back(next.value);
  }
  return Key{sequence->cp437_key_byte()};
}

// SIGINT is held back from the check of the break flag until pselect swaps in the previous mask,
// which it does atomically with starting to wait. Otherwise a break arriving between the two would
// set the flag unseen and the wait would go on. The descriptor must be below FD_SETSIZE. A signal
// that requests no break starts the wait again with the full limit.
TerminalFdBytes::Readiness TerminalFdBytes::wait_readable(int timeout_ms) {
  for (;;) {
    sigset_t interrupt_only;
    sigset_t previous;
    sigemptyset(&interrupt_only);
    sigaddset(&interrupt_only, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt_only, &previous);
    if (break_requested()) {
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      return Readiness::interrupted;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    const int result = ::pselect(fd_ + 1, &readable, nullptr, nullptr,
                                 timeout_ms < 0 ? nullptr : &limit, &previous);
    // Saved first, since restoring the mask may run a handler or change errno.
    const int wait_errno = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (result > 0) {
      return Readiness::ready;
    }
    if (result == 0) {
      return Readiness::timed_out;
    }
    if (wait_errno != EINTR) {
      return Readiness::ready;  // the read that follows tells what is wrong
    }
    if (break_requested()) {
      return Readiness::interrupted;
    }
  }
}

// Bytes left from an earlier read are handed out without a wait, and so without a look at the
// break flag.
TerminalByte TerminalFdBytes::next_byte(int timeout_ms) {
  if (next_ < buffered_) {
    return TerminalByte{ByteWait::byte, buffer_[next_++]};
  }
  for (;;) {
    switch (wait_readable(timeout_ms)) {
      case Readiness::timed_out:
        return TerminalByte{ByteWait::timed_out};
      case Readiness::interrupted:
        return TerminalByte{ByteWait::interrupted};
      case Readiness::ready:
        break;
    }
    const ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
    if (count > 0) {
      buffered_ = static_cast<int>(count);
      // Byte 0 is returned here, so the next call starts at index 1.
      next_ = 1;
      return TerminalByte{ByteWait::byte, buffer_[0]};
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    // End of file, or the terminal has hung up (EIO).
    return TerminalByte{ByteWait::ended};
  }
}

// Input not yet read is dropped from the terminal's queue as well as from the buffer; the decoder
// clears its own queue before calling this.
void TerminalFdBytes::discard() {
  ::tcflush(fd_, TCIFLUSH);
  buffered_ = 0;
  next_ = 0;
}

TerminalKeySource::TerminalKeySource(int fd) : bytes_(fd), decoder_(bytes_) {
  enter_raw_keyboard_mode(fd);
}

TerminalKeySource::~TerminalKeySource() {
  restore_keyboard_modes();
}

std::optional<Key> TerminalKeySource::next_key() {
  // Needed although the wait checks too: queued or buffered bytes would otherwise go on giving
  // keys after a break.
  if (break_requested()) {
    return std::nullopt;
  }
  return decoder_.next_key();
}

void TerminalKeySource::discard_typed_ahead() {
  decoder_.discard();
}

}  // namespace velinterp
