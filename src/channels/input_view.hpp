// What a reader that takes many bytes in a row sees of an input channel: the next byte, the
// bytes already in its buffer, and whether it is a disk file. Nothing else of the channel.
//
// A view stays valid until its channel is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "channels/channel.hpp"

namespace velinterp {

class InputView {
 public:
  explicit InputView(Channel& channel) : channel_(&channel) {}

  // The next byte without taking it; none at the end of the data. The bytes already in the
  // buffer cost no call.
  std::optional<std::uint8_t> peek(FailureLocation at) { return channel_->peek(at); }
  // Takes the byte that the last peek returned.
  void advance() { channel_->input().advance(); }
  // The bytes of the buffer not yet taken, so that a reader can scan a run of them in place;
  // take then takes the first count of them. Empty when the next byte must be fetched.
  std::string_view buffered() const { return channel_->input().buffered(); }
  void take(std::size_t count) { channel_->input().take(count); }

  bool on_disk_file() const { return channel_->kind() == ChannelKind::disk_file; }
  // The file offset just past the last byte read from the file so far.
  std::uint64_t end_of_bytes_read() const { return channel_->input().end_of_bytes_read(); }

 private:
  Channel* channel_;
};

}  // namespace velinterp
