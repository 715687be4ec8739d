// Numbered channels on disk files and devices: open, read byte by byte, write, close.
//
// The program addresses its files only by channel number: 1 the coordinates file, 2 the grid
// file, 3 the report. A name may instead select a device (device_names.hpp): nowhere, the
// keyboard, the screen, standard output, a printer or a serial port. Every operation takes
// the location of its calling place, so that a refusal is raised as a RunError that says where
// the run stopped. Output is written through: what a write call was given is in the file when
// the call returns.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel.hpp"
#include "channels/channel_kind.hpp"
#include "channels/device_access.hpp"
#include "channels/device_names.hpp"
#include "channels/file_failure.hpp"
#include "channels/file_system_channel.hpp"
#include "channels/input_view.hpp"
#include "channels/named_device_channel.hpp"
#include "channels/overwrite_protection.hpp"
#include "channels/printer_line.hpp"
#include "channels/run_error.hpp"
#include "platform/file_system.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

inline constexpr ChannelNumber COORDINATES_CHANNEL = 1;
inline constexpr ChannelNumber GRID_CHANNEL = 2;
inline constexpr ChannelNumber REPORT_CHANNEL = 3;

inline constexpr std::size_t INPUT_BUFFER_SIZE = 128;
inline constexpr std::size_t MAX_FILE_NAME_LENGTH = 255;
// The input buffer actually used: the grid file is read in full once per station, so it is
// read in large blocks; what the readers see does not depend on the block size.
inline constexpr std::size_t INPUT_READ_BLOCK_SIZE = 64 * 1024;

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
// Fails as prepare_file_name does, and with 7 at the place when memory runs out.
PreparedName prepare_name(std::string_view name, FailureLocation at);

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
  // The handle of the disk file open on an input channel, so that its data can be read again
  // from the start (the last line of a file that ended inside a record); none for a channel
  // that is not open, is open for output, or is open on anything but a disk file.
  std::optional<FileHandle> input_file_handle(ChannelNumber number);

  // From now on an open for output fails with 70, before anything is cut off, when it would
  // open the file that this name resolves to (the grid file), so that a report name typed by
  // mistake cannot destroy an input. Files open on input channels are protected the same way,
  // and so are files open for output on other channels; an open for input fails with 70 when
  // it finds a file open for output: the program never reads what it writes
  // (overwrite_protection.hpp).
  void protect_from_output(std::string_view name);
  // The same for a file the program reads without a channel: the keys on standard input.
  void protect_open_file_from_output(FileHandle handle);
  // A file the program writes without a channel (standard output into a file): no channel
  // opens it, for output or for input.
  void protect_written_file(FileHandle handle);

  // What a reader that takes many bytes in a row sees of an open input channel: 52 when the
  // channel is not open, 54 when it was opened for output. The view stays valid until the
  // channel is closed.
  InputView input_view(ChannelNumber number, FailureLocation at) {
    return InputView(input_channel(number, at));
  }

 private:
  Channel* find(ChannelNumber number);
  Channel& find_open(ChannelNumber number, FailureLocation at);
  Channel& input_channel(ChannelNumber number, FailureLocation at);
  Channel& output_channel(ChannelNumber number, FailureLocation at);

  enum class InputStart { read_first_block, on_demand };
  std::optional<FileStamp> open_record(std::string_view name, ChannelNumber number,
                                       ChannelDirection direction, InputStart start,
                                       FailureLocation at);
  std::optional<FileStamp> open_prepared(const PreparedName& name, ChannelNumber number,
                                         ChannelDirection direction, InputStart start,
                                         FailureLocation at);
  std::unique_ptr<NamedDeviceChannel> make_named_device(const NamedDevice& device,
                                                        ChannelNumber number,
                                                        ChannelDirection direction);
  void open_named_device(NamedDeviceChannel& channel, std::string_view prepared_name,
                         FailureLocation at);
  std::optional<FileStamp> open_on_file_system(DiskFileChannel& file, std::string_view name,
                                               InputStart start, FailureLocation at);
  void become_device_stream(DiskFileChannel& file, FailureLocation at);
  DiskFileChannel& enter_disk_file_channel(ChannelNumber number, ChannelDirection direction);
  void keep_if_disk_file(OpenChannels& removed);
  bool serial_port_in_use(const Channel& opening, int port) const;

  FileSystem& file_system_;
  std::size_t input_buffer_size_;
  OpenChannels channels_;  // the most recently opened first
  // The last disk file's channel closed, kept with its place in the list for the next open of
  // a disk file: the grid opened for every station costs no memory.
  OpenChannels closed_file_;
  OverwriteProtection protection_;
  DeviceAccess devices_;
  std::array<PrinterLine, PRINTER_PORT_COUNT> printer_lines_;  // kept across channels
};

}  // namespace velinterp
