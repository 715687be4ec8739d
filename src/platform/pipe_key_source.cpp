#include "platform/pipe_key_source.hpp"

#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/break_flag.hpp"

namespace velinterp {

std::optional<Key> PipeKeySource::next_key() {
  for (;;) {
    if (next_ < pending_.size() || input_ended_) {
      const std::span<const std::uint8_t> rest(pending_.data() + next_, pending_.size() - next_);
      const KeyDecoding decoding = decoder_.decode(rest, input_ended_);
      next_ += decoding.consumed;
      if (decoding.key)
        return decoding.key;
      if (decoding.consumed > 0)
        continue;
      if (input_ended_)
        return std::nullopt;
    }
    if (read_block() == ReadOutcome::interrupted)
      return std::nullopt;
  }
}

void PipeKeySource::discard_typed_ahead() {
  pending_.clear();
  next_ = 0;
  decoder_.reset();
}

PipeKeySource::ReadOutcome PipeKeySource::read_block() {
  // Keeps the undecoded start of a character and reads the rest behind it.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
  const std::size_t kept = pending_.size();
  pending_.resize(kept + PIPE_READ_BLOCK_SIZE);
  for (;;) {
    // A break requested just before the wait would otherwise wait for the next key.
    if (break_requested()) {
      pending_.resize(kept);
      return ReadOutcome::interrupted;
    }
    const ssize_t count = ::read(descriptor_, pending_.data() + kept, PIPE_READ_BLOCK_SIZE);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0) {
      // An input that cannot be read any more has ended as far as the dialogue is concerned.
      pending_.resize(kept);
      input_ended_ = true;
      return ReadOutcome::ended;
    }
    pending_.resize(kept + static_cast<std::size_t>(count));
    return ReadOutcome::more_bytes;
  }
}

}  // namespace velinterp
