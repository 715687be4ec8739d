// The channels on a handle of the file system: a disk file, and a device stream (any other
// character device that a name reaches, such as /dev/null or a terminal).
//
// Output is written through: what a write was given is in the file when the write returns. A
// disk file is read a block at a time from its position; a device stream has no position and
// is read one byte per read, in raw transfer, only when a reader wants the next byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "channels/channel.hpp"
#include "channels/device_access.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

// What an open on the file system found.
struct FileOpening {
  bool character_device = false;
  bool existed = true;             // false: an output file that the open created
  std::optional<FileStamp> stamp;  // told by the open, for a disk file opened to be stamped
};

class FileSystemChannel : public Channel {
 public:
  FileSystemChannel(ChannelNumber number, ChannelKind kind, ChannelDirection direction,
                    FileSystem& file_system)
      : Channel(number, kind, direction), file_system_(file_system) {}

  // A zero-byte write would cut a file off: an empty run writes nothing.
  void write(std::string_view bytes, FailureLocation at) override;
  void end_line(FailureLocation at) override;

  FileCondition close() override;
  void give_back_quietly() override;

  // Takes over the handle of another channel on the same file, which no longer holds it.
  void take_handle_of(FileSystemChannel& other);

 protected:
  // Reads the next block (or byte) into the input buffer; the number of bytes read.
  std::size_t refill(bool from_position, FailureLocation at);
  // The whole of bytes to the file system; a short write fails with short_write_failure().
  void write_through(std::string_view bytes, FailureLocation at);
  // Before the handle is closed: the last writes of the channel, and the like.
  virtual FileCondition finish() { return FileCondition::none; }
  // What the file system needs before the handle is given back quietly.
  virtual void before_giving_back() {}
  virtual FailureNumber short_write_failure() const = 0;
  void start_afresh(ChannelNumber number, ChannelDirection direction) {
    Channel::start_afresh(number, direction);
    handle_ = -1;
    read_in_sequence_ = false;
  }

  FileSystem& file_system_;
  FileHandle handle_ = -1;

 private:
  // The file's own position is where the last read left it: the next block follows on
  // without a seek.
  bool read_in_sequence_ = false;
};

class DiskFileChannel final : public FileSystemChannel {
 public:
  DiskFileChannel(ChannelNumber number, ChannelDirection direction, FileSystem& file_system,
                  std::size_t input_buffer_size)
      : FileSystemChannel(number, ChannelKind::disk_file, direction, file_system),
        input_buffer_size_(input_buffer_size) {}
  // A closed channel taken up again for the open of another disk file, on the same file
  // system and with buffers of the same size.
  void start_afresh(ChannelNumber number, ChannelDirection direction) {
    FileSystemChannel::start_afresh(number, direction);
    written_.reset();
  }

  // Opens the file under the name as typed: an existing file, or a new one for output. With
  // stamp_now, an input is opened so that the open tells its kind and stamp at once. A name
  // that is a character device leaves its handle here for a device stream to take.
  FileOpening open(std::string_view name, bool stamp_now, FailureLocation at);
  // The file's stamp, asked now.
  FileResult<FileStamp> stamp() const { return file_system_.stamp(handle_); }
  // An output file is cut to length 0 at once, before anything is written to it.
  void cut_to_empty(FailureLocation at);

  bool has_input(FailureLocation at) override;
  void read_first_block(FailureLocation at) override;
  bool gathers_lines() const override { return true; }
  std::size_t write_line(std::string_view line) override;
  std::optional<FileStamp> file_stamp() const override;
  std::optional<FileStamp> file_written() const override { return written_; }
  std::optional<FileHandle> disk_file_handle() const override { return handle_; }
  // An output file: which file it is, so that no input is read from it.
  void remember_written_file(const FileStamp& stamp) { written_ = stamp; }

 protected:
  std::optional<std::uint8_t> fetch(FailureLocation at) override;
  FileCondition finish() override;
  FailureNumber short_write_failure() const override { return FAILURE_DISK_FULL; }

 private:
  std::size_t input_buffer_size_;
  std::optional<FileStamp> written_;
};

class DeviceStreamChannel final : public FileSystemChannel {
 public:
  DeviceStreamChannel(ChannelNumber number, ChannelDirection direction, FileSystem& file_system,
                      CharacterDevices* devices)
      : FileSystemChannel(number, ChannelKind::device_stream, direction, file_system),
        devices_(devices) {}

  // An input stream is read byte by byte in raw transfer from now on.
  void start();

  // Whether the input has ended is known only by waiting for the next byte, which is then
  // held for the reader. A stream opened for output is never read: its input has ended.
  bool has_input(FailureLocation at) override;

 protected:
  std::optional<std::uint8_t> fetch(FailureLocation at) override;
  FileCondition finish() override;
  void before_giving_back() override;
  FailureNumber short_write_failure() const override { return FAILURE_DEVICE_FAULT; }

 private:
  bool in_raw_transfer() const;

  CharacterDevices* devices_;
};

}  // namespace velinterp
