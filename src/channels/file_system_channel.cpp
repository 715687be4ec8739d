#include "channels/file_system_channel.hpp"

#include "channels/exhausted_memory.hpp"
#include "channels/file_failure.hpp"
#include "channels/program_end.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

namespace {

// A zero-byte write at the position cuts the file off there.
FileResult<std::size_t> write_nothing(FileSystem& file_system, FileHandle handle) {
  const std::byte nothing{};
  return file_system.write(handle, &nothing, 0);
}

// An open that waits (a FIFO waiting for its other end) is a wait like a key wait: the break
// key ends the program there, and any other signal lets the open go on waiting.
template <class Open>
auto open_breakably(Open open) {
  for (;;) {
    auto opened = open();
    if (opened.failure != FileCondition::interrupted)
      return opened;
    check_break();
  }
}

}  // namespace

void FileSystemChannel::write(std::string_view bytes, FailureLocation at) {
  if (!bytes.empty()) {
    write_through(bytes, at);
  }
}

void FileSystemChannel::end_line(FailureLocation at) {
  write_through(CR_LF, at);
}

// The handle is given back even when the last write was refused.
FileCondition FileSystemChannel::close() {
  FileCondition failure = finish();
  const FileResult<Done> closed = file_system_.close(handle_);
  handle_ = -1;
  if (!closed.ok() && failure == FileCondition::none) {
    failure = closed.failure;
  }
  return failure;
}

void FileSystemChannel::give_back_quietly() {
  if (handle_ < 0) {
    return;
  }
  before_giving_back();
  file_system_.close(handle_);
  handle_ = -1;
}

void FileSystemChannel::take_handle_of(FileSystemChannel& other) {
  handle_ = other.handle_;
  other.handle_ = -1;
}

std::size_t FileSystemChannel::refill(bool from_position, FailureLocation at) {
  const std::uint64_t end_of_bytes_read = input_.end_of_bytes_read();
  const std::uint64_t position = input_.begin_refill();
  // The first read of a file is positioned at its start; the blocks after it follow on.
  const bool in_sequence = read_in_sequence_ && position == end_of_bytes_read;
  read_in_sequence_ = false;
  if (from_position && !in_sequence) {
    if (const auto positioned = file_system_.set_position(handle_, position); !positioned.ok()) {
      raise_file_failure(positioned.failure, at);
    }
  }
  const std::span<std::uint8_t> space = input_.space();
  const FileResult<std::size_t> read =
      file_system_.read(handle_, reinterpret_cast<std::byte*>(space.data()), space.size());
  if (!read.ok()) {
    raise_file_failure(read.failure, at);
  }
  input_.filled(read.value);
  read_in_sequence_ = read.value <= space.size();
  return input_.count();
}

void FileSystemChannel::write_through(std::string_view bytes, FailureLocation at) {
  const FileResult<std::size_t> written =
      file_system_.write(handle_, reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  if (!written.ok()) {
    raise_file_failure(written.failure, at);
  }
  if (written.value < bytes.size()) {
    raise_run_error(short_write_failure(), at);
  }
}

FileOpening DiskFileChannel::open(std::string_view name, bool stamp_now, FailureLocation at) {
  FileOpening opening;
  if (stamp_now) {
    // The file's kind and stamp come with the open, so that a file opened only to learn
    // whether it changed costs no further call.
    const FileResult<OpenedFile> opened = open_breakably(
        [&] { return file_system_.open_existing_described(name, FileAccess::read_only); });
    if (!opened.ok()) {
      raise_file_failure(opened.failure, at);
    }
    handle_ = opened.value.handle;
    opening.character_device = opened.value.character_device;
    if (!opening.character_device)
      opening.stamp = opened.value.stamp;
    return opening;
  }
  const bool output = direction() == ChannelDirection::output;
  FileResult<FileHandle> opened = open_breakably([&] {
    return file_system_.open_existing(name,
                                      output ? FileAccess::write_only : FileAccess::read_only);
  });
  opening.existed = opened.ok();
  if (output && opened.failure == FileCondition::file_not_found) {
    opened = open_breakably([&] { return file_system_.create(name); });
  }
  if (!opened.ok()) {
    raise_file_failure(opened.failure, at);
  }
  handle_ = opened.value;
  opening.character_device = file_system_.is_character_device(handle_);
  return opening;
}

void DiskFileChannel::cut_to_empty(FailureLocation at) {
  if (const auto positioned = file_system_.set_position(handle_, 0); !positioned.ok()) {
    raise_file_failure(positioned.failure, at);
  }
  if (const auto cut = write_nothing(file_system_, handle_); !cut.ok()) {
    raise_file_failure(cut.failure, at);
  }
}

bool DiskFileChannel::has_input(FailureLocation at) {
  if (!allows(ChannelDirection::input)) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  return peek(at).has_value();
}

void DiskFileChannel::read_first_block(FailureLocation at) {
  if (!input_.made()) {
    fetch(at);
  }
}

std::size_t DiskFileChannel::write_line(std::string_view line) {
  const FileResult<std::size_t> written =
      file_system_.write(handle_, reinterpret_cast<const std::byte*>(line.data()), line.size());
  return written.ok() ? std::min(written.value, line.size()) : 0;
}

std::optional<FileStamp> DiskFileChannel::file_stamp() const {
  const FileResult<FileStamp> stamped = file_system_.stamp(handle_);
  if (!stamped.ok())
    return std::nullopt;
  return stamped.value;
}

// The buffer is used up: read the next block. Nothing marks the end of the data, so a peek
// after it reads again. The buffer is made at the first read.
std::optional<std::uint8_t> DiskFileChannel::fetch(FailureLocation at) {
  if (!input_.made()) {
    fail_at_on_exhausted_memory(at, [&] { input_.make(input_buffer_size_); });
  }
  if (refill(true, at) == 0) {
    return std::nullopt;
  }
  return input_.first();
}

// The position is the end of what was written, so the zero-byte write cuts off nothing; no
// end-of-file byte is added.
FileCondition DiskFileChannel::finish() {
  if (direction() != ChannelDirection::output) {
    return FileCondition::none;
  }
  return write_nothing(file_system_, handle_).failure;
}

void DeviceStreamChannel::start() {
  if (direction() == ChannelDirection::input) {
    input_.make(1);
    if (devices_ != nullptr) {
      devices_->begin_raw_transfer(handle_);
    }
  }
}

bool DeviceStreamChannel::has_input(FailureLocation at) {
  if (direction() == ChannelDirection::output) {
    return false;
  }
  return peek(at).has_value();
}

std::optional<std::uint8_t> DeviceStreamChannel::fetch(FailureLocation at) {
  if (refill(false, at) == 0) {
    return std::nullopt;
  }
  return input_.first();
}

FileCondition DeviceStreamChannel::finish() {
  before_giving_back();
  return FileCondition::none;
}

// A character device read in raw transfer has its modes put back before it is closed.
void DeviceStreamChannel::before_giving_back() {
  if (in_raw_transfer()) {
    devices_->end_raw_transfer(handle_);
  }
}

bool DeviceStreamChannel::in_raw_transfer() const {
  return direction() == ChannelDirection::input && devices_ != nullptr;
}

}  // namespace velinterp
