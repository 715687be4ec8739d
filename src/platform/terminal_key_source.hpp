// Keys from a terminal in raw mode: the bytes the terminal sends for each key, decoded into
// the keys the typed-line editor knows.
//
// Enter is CR; Backspace arrives as DEL or BS; the Left arrow as ESC [ D or ESC O D. An ESC
// that no further byte follows within ESCAPE_SEQUENCE_WAIT_MS is the Esc key; any other escape
// sequence (cursor keys, Home, End, Insert, Delete, function keys, Alt with a key) is one key
// without character code, byte 0. A character in UTF-8 is its code page 437 byte, "?" when
// the code page has no such character; a byte that starts no valid UTF-8 sequence is a key of
// its own. The break key is the terminal's interrupt character, which raises SIGINT
// (terminal_session.hpp); a wait that the signal interrupts ends with no key.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/key_source.hpp"

namespace velinterp {

// How long the rest of an escape sequence or of a UTF-8 character may take to follow its
// first byte; a terminal sends a key's bytes together, a person cannot type that fast.
inline constexpr int ESCAPE_SEQUENCE_WAIT_MS = 50;

enum class ByteWait { byte, timed_out, ended, interrupted };

struct TerminalByte {
  ByteWait status = ByteWait::ended;
  std::uint8_t value = 0;
};

// Where the decoder's bytes come from: the terminal, or a script in the tests.
class TerminalByteInput {
 public:
  virtual ~TerminalByteInput() = default;
  // The next byte, waiting at most timeout_ms milliseconds (without limit when negative).
  virtual TerminalByte next_byte(int timeout_ms) = 0;
  // Drops whatever has arrived and not been taken.
  virtual void discard() = 0;
};

// Turns the bytes of a terminal into keys.
class TerminalKeyDecoder {
 public:
  explicit TerminalKeyDecoder(TerminalByteInput& bytes) : bytes_(bytes) {}
  // None when the input has ended or the wait was interrupted.
  std::optional<Key> next_key();
  void discard();

 private:
  TerminalByte take(int timeout_ms);
  std::optional<Key> escape_key();
  std::optional<Key> control_sequence_key();
  std::optional<Key> character_key(std::uint8_t first);

  TerminalByteInput& bytes_;
  std::deque<std::uint8_t> pushed_back_;  // bytes taken ahead that belong to the next key
};

// The bytes of a terminal file descriptor. A wait blocks SIGINT until it is inside pselect,
// so a break pressed just before the wait still ends it.
class TerminalFdBytes : public TerminalByteInput {
 public:
  explicit TerminalFdBytes(int fd) : fd_(fd) {}
  TerminalByte next_byte(int timeout_ms) override;
  void discard() override;

 private:
  enum class Readiness { ready, timed_out, interrupted };
  Readiness wait_readable(int timeout_ms);

  int fd_;
  std::uint8_t buffer_[256] = {};
  int buffered_ = 0;
  int next_ = 0;
};

// The KeySource of a terminal: puts it in raw mode for the run and its modes back at the end.
class TerminalKeySource : public KeySource {
 public:
  explicit TerminalKeySource(int fd);
  ~TerminalKeySource() override;
  TerminalKeySource(const TerminalKeySource&) = delete;
  TerminalKeySource& operator=(const TerminalKeySource&) = delete;

  std::optional<Key> next_key() override;
  void discard_typed_ahead() override;

 private:
  TerminalFdBytes bytes_;
  TerminalKeyDecoder decoder_;
};

}  // namespace velinterp
