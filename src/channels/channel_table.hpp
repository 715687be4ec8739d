// Numbered channels on disk files and devices: open, read byte by byte, write, close.
//
// The program addresses its files only by channel number: 1 the coordinates file, 2 the grid
// file, 3 the report. A name may instead select a device (device_names.hpp): nowhere, the
// keyboard, the screen, standard output, a printer or a serial port. Every operation takes
// the location of its calling place, so that a refusal is raised as a RunError that says where
// the run stopped. Output is written through: what a write call was given is in the file when
// the call returns.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_kind.hpp"
#include "channels/device_access.hpp"
#include "channels/device_names.hpp"
#include "channels/printer_line.hpp"
#include "channels/run_error.hpp"
#include "platform/file_system.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

using ChannelNumber = std::int16_t;

inline constexpr ChannelNumber COORDINATES_CHANNEL = 1;
inline constexpr ChannelNumber GRID_CHANNEL = 2;
inline constexpr ChannelNumber REPORT_CHANNEL = 3;

inline constexpr std::size_t INPUT_BUFFER_SIZE = 128;
inline constexpr std::size_t MAX_FILE_NAME_LENGTH = 255;
// The input buffer actually used: the grid file is read in full once per station, so it is
// read in large blocks; what the readers see does not depend on the block size.
inline constexpr std::size_t INPUT_READ_BLOCK_SIZE = 64 * 1024;

struct ChannelRecord {
  ChannelNumber number = 0;
  ChannelKind kind = ChannelKind::disk_file;
  ChannelDirection direction = ChannelDirection::input;
  FileHandle handle = -1;
  std::uint64_t buffer_start = 0;    // file offset of buffer[0]
  std::vector<std::uint8_t> buffer;  // input read ahead from the file
  std::size_t buffer_count = 0;      // valid bytes in buffer
  std::size_t buffer_index = 0;      // next byte not yet taken
  // The file's own position is end_of_bytes_read(): the next block follows without a seek.
  bool read_in_sequence = false;
  // Printer and serial channels: the port (1 for LPT1: or COM1:) and its open device.
  int port = 0;
  PortHandle port_handle = -1;
  bool line_feed_after_cr = false;  // serial channels opened with the option LF
  // KYBD: the scan code that follows the 0 of a key without character code.
  std::optional<std::uint8_t> pending_scan_code;
  // A disk file open for output: which file it is, so that no input is read from it.
  std::optional<FileStamp> output_file;

  // The file offset just past the last byte read from the file so far.
  std::uint64_t end_of_bytes_read() const { return buffer_start + buffer_count; }
};

// The name as the file system gets it: cut to MAX_FILE_NAME_LENGTH, a to z in capitals.
// Fails with 64 for an empty name or one holding "*" or "?".
std::string prepare_file_name(std::string_view name, FailureLocation at);

// A name prepared once for an open that repeats (the grid's, at every station): the name as
// the file system gets it, as prepare_file_name gives it, and the named device it selects.
struct PreparedName {
  std::string typed;  // cut to MAX_FILE_NAME_LENGTH
  std::string prepared;
  std::optional<NamedDevice> device;
};
// Fails as prepare_file_name does.
PreparedName prepare_name(std::string_view name, FailureLocation at);

// The failure number for a condition the file system reported.
FailureNumber file_system_failure_number(FileCondition condition);

class ChannelTable {
 public:
  explicit ChannelTable(FileSystem& file_system);
  // With input buffers of the given size (at least 1 byte); tests use small ones.
  ChannelTable(FileSystem& file_system, std::size_t input_buffer_size);
  // With the devices that the device names reach.
  ChannelTable(FileSystem& file_system, const DeviceAccess& devices,
               std::size_t input_buffer_size = INPUT_READ_BLOCK_SIZE);
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;
  ~ChannelTable();

  void open_channel(std::string_view name, ChannelNumber number, ChannelDirection direction,
                    FailureLocation at);
  // Opens an input channel as open_channel does but reads nothing yet: the first block is
  // read by read_first_block, or when a reader first asks. Gives the stamp of the disk file
  // opened, taken with the open; none for a device or when the file system could not tell.
  std::optional<FileStamp> open_input_unread(std::string_view name, ChannelNumber number,
                                             FailureLocation at);
  // The same for a name prepared before: nothing of the name is done again.
  std::optional<FileStamp> open_input_unread(const PreparedName& name, ChannelNumber number,
                                             FailureLocation at);
  // The read of the first block that open_channel makes at once, for a channel opened by
  // open_input_unread and not read yet; it fails as the open would.
  void read_first_block(ChannelNumber number, FailureLocation at);
  // The stamp of the disk file open on a channel, asked now; none when the file system
  // cannot tell.
  std::optional<FileStamp> channel_stamp(ChannelNumber number, FailureLocation at);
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

  // The line end written to a file or to standard output: CR LF.
  static constexpr std::string_view FILE_LINE_END = CR_LF;
  // One piece of a line and the calling place that a failure while writing it names.
  struct LinePiece {
    std::string_view bytes;
    FailureLocation at;
  };
  // A whole line: its pieces, then the line end. On a disk file the line goes to the file
  // system in one write, so that a process killed between lines leaves only whole lines. When
  // that write is refused or short, the bytes not yet written are written again piece by piece
  // through write_channel_bytes and end_channel_line, from the piece (or the remainder of the
  // piece) where it stopped, each with its own location: the failure, its location and the
  // bytes left in the file are those of writing the pieces one by one. Every other kind of
  // channel gets the pieces one by one. Implemented in gathered_line.cpp.
  void write_gathered_line(ChannelNumber number, std::span<const LinePiece> pieces,
                           FailureLocation end_at);

  bool is_open(ChannelNumber number) const;

  // From now on an open for output fails with 70, before anything is cut off, when it would
  // open the file that this name resolves to (the grid file), so that a report name typed by
  // mistake cannot destroy an input. Files open on input channels are protected the same way,
  // and an open for input fails with 70 when it finds a file open for output: the program never
  // reads what it writes.
  void protect_from_output(std::string_view name);
  // The same for a file the program reads without a channel: the keys on standard input.
  void protect_open_file_from_output(FileHandle handle);

  // The record of an open input channel, for readers that take many bytes in a row: 52 when
  // the channel is not open, 54 when it was opened for output. The reference stays valid
  // until the channel is closed.
  ChannelRecord& input_record(ChannelNumber number, FailureLocation at);
  // peek_channel_byte and advance_channel_byte on a record that input_record gave; the bytes
  // already in the buffer cost no call.
  std::optional<std::uint8_t> peek_byte(ChannelRecord& record, FailureLocation at) {
    if (record.buffer_index < record.buffer_count) {
      return record.buffer[record.buffer_index];
    }
    return fetch_byte(record, at);
  }
  void advance_byte(ChannelRecord& record) {
    if (record.buffer_index < record.buffer_count) {
      ++record.buffer_index;
    }
  }
  // The bytes of the buffer not yet taken, so that a reader can scan a run of them in place;
  // take_bytes then takes the first count of them. Empty when the next byte must be fetched.
  std::string_view buffered_bytes(const ChannelRecord& record) const {
    return {reinterpret_cast<const char*>(record.buffer.data()) + record.buffer_index,
            record.buffer_count - record.buffer_index};
  }
  void take_bytes(ChannelRecord& record, std::size_t count) {
    record.buffer_index += std::min(count, record.buffer_count - record.buffer_index);
  }

 private:
  ChannelRecord& find_open(ChannelNumber number, FailureLocation at);
  ChannelRecord& output_record(ChannelNumber number, FailureLocation at);
  std::optional<std::uint8_t> fetch_byte(ChannelRecord& record, FailureLocation at);
  std::size_t refill(ChannelRecord& record, FailureLocation at);
  enum class InputStart { read_first_block, on_demand };
  std::optional<FileStamp> open_record(std::string_view name, ChannelNumber number,
                                       ChannelDirection direction, InputStart start,
                                       FailureLocation at);
  std::optional<FileStamp> open_prepared(const PreparedName& name, ChannelNumber number,
                                         ChannelDirection direction, InputStart start,
                                         FailureLocation at);
  std::optional<FileStamp> open_on_file_system(ChannelRecord& record, std::string_view name,
                                               InputStart start, FailureLocation at);
  void refuse_overwriting_an_input(const ChannelRecord& output, const FileStamp& target,
                                   FailureLocation at);
  void refuse_reading_an_output(const ChannelRecord& input, std::optional<FileStamp> stamp,
                                FailureLocation at);
  void write_through(ChannelRecord& record, std::string_view bytes, FailureLocation at);
  void give_back_quietly(const ChannelRecord& record);

  // The named devices (device_channels.cpp).
  void open_named_device(ChannelRecord& record, ChannelKind kind, int port,
                         std::string_view prepared_name, FailureLocation at);
  std::optional<std::uint8_t> fetch_key_byte(ChannelRecord& record);
  std::optional<std::uint8_t> fetch_serial_byte(ChannelRecord& record, FailureLocation at);
  bool device_has_input(ChannelRecord& record, FailureLocation at);
  void write_to_device(ChannelRecord& record, std::string_view bytes, FailureLocation at);
  void end_device_line(ChannelRecord& record, FailureLocation at);
  void send_to_port(const ChannelRecord& record, std::uint8_t byte, FailureLocation at);
  CharacterDevices& character_devices(FailureLocation at);

  FileSystem& file_system_;
  std::size_t input_buffer_size_;
  std::list<ChannelRecord> records_;  // the most recently opened first
  // The record of the channel closed last, kept for the next open, which then takes no memory.
  std::list<ChannelRecord> spare_record_;
  std::vector<std::string> protected_names_;
  std::vector<FileHandle> protected_handles_;
  DeviceAccess devices_;
  std::array<PrinterLine, PRINTER_PORT_COUNT> printer_lines_;  // kept across channels
};

}  // namespace velinterp
