// One open channel, whatever it is open on: the interface that every kind of channel has.
//
// The channel table finds a channel by its number and checks the direction; the channel does
// the rest. An operation that a kind does not have fails with 54 (a wrong use of the channel),
// as reading from the printer or writing to the keyboard does.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "channels/channel_kind.hpp"
#include "channels/input_buffer.hpp"
#include "channels/run_error.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

using ChannelNumber = std::int16_t;

class Channel {
 public:
  Channel(ChannelNumber number, ChannelKind kind, ChannelDirection direction)
      : number_(number), kind_(kind), direction_(direction) {}
  virtual ~Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  ChannelNumber number() const { return number_; }
  ChannelKind kind() const { return kind_; }
  ChannelDirection direction() const { return direction_; }
  // Whether the channel may be used this way: in the direction it was opened for.
  virtual bool allows(ChannelDirection use) const { return use == direction_; }

  // The next input byte without taking it; none at the end of the data (not remembered: the
  // next call reads again). The bytes already in the buffer cost no call.
  std::optional<std::uint8_t> peek(FailureLocation at) {
    if (input_.has_next())
      return input_.next();
    return fetch(at);
  }
  InputBuffer& input() { return input_; }
  const InputBuffer& input() const { return input_; }
  // Whether input is left, asked without reading when the kind can tell so.
  virtual bool has_input(FailureLocation at);
  // A disk file opened without reading: its first block, as an open for reading reads it.
  virtual void read_first_block(FailureLocation) {}

  virtual void write(std::string_view bytes, FailureLocation at);
  virtual void end_line(FailureLocation at);
  // Whether a whole line goes out in one write (write_gathered_line); then write_line writes
  // it and tells how many bytes were taken, 0 when the write was refused.
  virtual bool gathers_lines() const { return false; }
  virtual std::size_t write_line(std::string_view) { return 0; }

  // The stamp of the disk file, asked now; none for another kind or when the file system
  // cannot tell.
  virtual std::optional<FileStamp> file_stamp() const { return std::nullopt; }
  // The disk file that the channel writes, as its open found it; none for another kind.
  virtual std::optional<FileStamp> file_written() const { return std::nullopt; }
  // The handle of the disk file; none for another kind.
  virtual std::optional<FileHandle> disk_file_handle() const { return std::nullopt; }

  // Gives back what the channel holds; the first refusal is told, after everything is given
  // back.
  virtual FileCondition close() {
    give_back_quietly();
    return FileCondition::none;
  }
  // Gives back what the channel holds without a word (a failed open, or a table abandoned by
  // a failure). Once given back, nothing is given back again.
  virtual void give_back_quietly() {}

 protected:
  // The buffer is used up: the next byte, held in the buffer; none at the end of the data.
  virtual std::optional<std::uint8_t> fetch(FailureLocation at);
  // A closed channel taken up again for another open: as one made anew for it.
  void start_afresh(ChannelNumber number, ChannelDirection direction) {
    number_ = number;
    direction_ = direction;
    input_ = InputBuffer{};
  }

  InputBuffer input_;

 private:
  ChannelNumber number_;
  ChannelKind kind_;
  ChannelDirection direction_;
};

}  // namespace velinterp
