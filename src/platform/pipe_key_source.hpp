// Keys from a pipe or a file on standard input, as a script types them.
//
// The input is read in blocks and decoded by KeyDecoder. The end of the input is a wait that
// returns none with no break request; a break signal during a wait returns none too, with
// the break request set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/key_decoder.hpp"
#include "platform/key_source.hpp"

namespace velinterp {

inline constexpr std::size_t PIPE_READ_BLOCK_SIZE = 4096;

class PipeKeySource : public KeySource {
 public:
  // Reads the descriptor, which it does not own.
  explicit PipeKeySource(int descriptor) : descriptor_(descriptor) {}

  std::optional<Key> next_key() override;
  void discard_typed_ahead() override;

 private:
  enum class ReadOutcome { more_bytes, ended, interrupted };
  ReadOutcome read_block();

  int descriptor_;
  KeyDecoder decoder_;
  std::vector<std::uint8_t> pending_;
  std::size_t next_ = 0;  // the first byte of pending_ not yet decoded
  bool input_ended_ = false;
};

}  // namespace velinterp
