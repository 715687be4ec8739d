// Numbered channels on disk files and devices: open, read byte by byte, write, close.
//
// The program addresses its files only by channel number: 1 the coordinates file, 2 the grid
// file, 3 the report. Every operation takes the location of its calling place, so that a
// refusal is raised as a RunError that says where the run stopped. Output is written through:
// what a write call was given is in the file when the call returns.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/run_error.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

using ChannelNumber = std::int16_t;

inline constexpr ChannelNumber COORDINATES_CHANNEL = 1;
inline constexpr ChannelNumber GRID_CHANNEL = 2;
inline constexpr ChannelNumber REPORT_CHANNEL = 3;

inline constexpr std::size_t INPUT_BUFFER_SIZE = 128;
inline constexpr std::size_t MAX_FILE_NAME_LENGTH = 255;

enum class ChannelDirection { input, output };

enum class ChannelKind {
  disk_file,
  device_stream,
  null_device,
  keyboard,
  screen,
  console,
  printer,
  serial,
};

struct ChannelRecord {
  ChannelNumber number = 0;
  ChannelKind kind = ChannelKind::disk_file;
  ChannelDirection direction = ChannelDirection::input;
  FileHandle handle = -1;
  std::uint64_t buffer_start = 0;     // file offset of buffer[0]
  std::vector<std::uint8_t> buffer;   // input read ahead from the file
  std::size_t buffer_count = 0;       // valid bytes in buffer
  std::size_t buffer_index = 0;       // next byte not yet taken
};

// The name as the file system gets it: cut to MAX_FILE_NAME_LENGTH, a to z in capitals.
// Fails with 64 for an empty name or one holding "*" or "?".
std::string prepare_file_name(std::string_view name, FailureLocation at);

// The failure number for a condition the file system reported.
FailureNumber file_system_failure_number(FileCondition condition);

class ChannelTable {
 public:
  explicit ChannelTable(FileSystem& file_system);
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;
  ~ChannelTable();

  void open_channel(std::string_view name, ChannelNumber number, ChannelDirection direction,
                    FailureLocation at);
  // Closes the channel if it is open; nothing when it is not.
  void close_channel(ChannelNumber number, FailureLocation at);
  // Closes every channel, most recently opened first; stops at the first close that fails.
  void close_all_channels(FailureLocation at);

  // The next input byte without taking it; none at the end of the data (not remembered:
  // the next call reads again).
  std::optional<std::uint8_t> peek_channel_byte(ChannelNumber number, FailureLocation at);
  // Takes the byte that the last peek returned.
  void advance_channel_byte(ChannelNumber number);
  bool channel_has_input(ChannelNumber number, FailureLocation at);

  void write_channel_bytes(ChannelNumber number, std::string_view bytes, FailureLocation at);
  void end_channel_line(ChannelNumber number, FailureLocation at);

  bool is_open(ChannelNumber number) const;

 private:
  ChannelRecord& find_open(ChannelNumber number, FailureLocation at);

  FileSystem& file_system_;
  std::list<ChannelRecord> records_;  // the most recently opened first
};

}  // namespace velinterp
