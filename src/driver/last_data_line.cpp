/*
 * Rereads a channel's disk file from its first byte, block by block, into a LineTally that counts
 * line ends and keeps just enough about the open line and the last ended one to describe the final
 * line. That state lasts from block to block, so a CR LF split between two blocks still counts
 * once.
 */
#include "driver/last_data_line.hpp"

#include <cstddef>
#include <vector>

#include "input/field_reader.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

namespace {

constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t SPACE = 0x20;
constexpr std::size_t TALLY_READ_BLOCK_SIZE = 64 * 1024;

}  // namespace

void LineTally::take(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (data_ended_)
      return;
    // Taken before the flag is overwritten, since a line feed is judged by the byte before it.
    const bool follows_carriage_return = after_carriage_return_;
    after_carriage_return_ = byte == CARRIAGE_RETURN;
    if (byte == END_OF_FILE_MARK) {
      data_ended_ = true;
    } else if (byte == LINE_FEED && follows_carriage_return) {
      // The second byte of a CR LF.
    } else if (byte == CARRIAGE_RETURN || byte == LINE_FEED) {
      ++line_ends_;
      last_ended_line_blank_ = open_line_blank_;
      open_line_has_bytes_ = false;
      open_line_blank_ = true;
    } else {
      open_line_has_bytes_ = true;
      open_line_blank_ = open_line_blank_ && (byte == SPACE || byte == TAB);
    }
  }
}

std::optional<DataLine> LineTally::last_line() const {
  if (open_line_has_bytes_)
    return DataLine{line_ends_ + 1, open_line_blank_};
  if (line_ends_ == 0)
    return std::nullopt;
  return DataLine{line_ends_, last_ended_line_blank_};
}

std::optional<DataLine> last_data_line(ChannelTable& channels, FileSystem& file_system,
                                       ChannelNumber channel) {
  const std::optional<FileHandle> handle = channels.input_file_handle(channel);
  if (!handle)
    return std::nullopt;
  if (!file_system.set_position(*handle, 0).ok())
    return std::nullopt;
  LineTally tally;
  std::vector<std::byte> block(TALLY_READ_BLOCK_SIZE);
  while (!tally.data_ended()) {
    const FileResult<std::size_t> read = file_system.read(*handle, block.data(), block.size());
    if (!read.ok())
      return std::nullopt;
    if (read.value == 0)
      break;
    tally.take({reinterpret_cast<const std::uint8_t*>(block.data()), read.value});
  }
  return tally.last_line();
}

}  // namespace velinterp
