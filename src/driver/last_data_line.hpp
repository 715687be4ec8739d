// The last line of an input file's data: where a file that ended inside a record ended.
//
// Lines end as the field reader ends them: CR LF, CR or LF, each one line end; the data ends
// at the end of the file or at its first end-of-file mark (0x1A). Line numbers count from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "channels/channel_table.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

struct DataLine {
  std::uint64_t number = 0;  // from 1
  bool blank = false;        // nothing on it but blanks and tabs
};

// Takes the data in pieces, as they are read.
class LineTally {
 public:
  void take(std::span<const std::uint8_t> bytes);
  bool data_ended() const { return data_ended_; }
  // None when the data holds no line at all.
  std::optional<DataLine> last_line() const;

 private:
  std::uint64_t line_ends_ = 0;
  bool after_carriage_return_ = false;
  bool data_ended_ = false;
  // The line after the last line end so far: whether it has bytes, and any but blanks.
  bool open_line_has_bytes_ = false;
  bool open_line_blank_ = true;
  bool last_ended_line_blank_ = true;
};

// The last data line of the disk file open on an input channel, read afresh from its start
// through the channel's own handle. None for a channel that is not open on a disk file or
// that cannot be read again (a pipe).
std::optional<DataLine> last_data_line(ChannelTable& channels, FileSystem& file_system,
                                       ChannelNumber channel);

}  // namespace velinterp
