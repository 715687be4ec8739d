#include "channels/channel_table.hpp"

#include <algorithm>
#include <new>

#include "channels/device_names.hpp"
#include "channels/program_end.hpp"
#include "platform/name_resolution.hpp"

namespace velinterp {

namespace {

[[noreturn]] void raise_file_failure(FileCondition condition, FailureLocation at) {
  raise_run_error(file_system_failure_number(condition), at);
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

// A character device read in raw transfer, whose modes are put back before it is closed.
bool is_raw_input(const ChannelRecord& record) {
  return record.kind == ChannelKind::device_stream && record.direction == ChannelDirection::input;
}

// A zero-byte write at the position cuts the file off there.
FileResult<std::size_t> write_nothing(FileSystem& file_system, FileHandle handle) {
  const std::byte nothing{};
  return file_system.write(handle, &nothing, 0);
}

}  // namespace

std::string prepare_file_name(std::string_view name, FailureLocation at) {
  const std::string prepared = upper_case_letters(name.substr(0, MAX_FILE_NAME_LENGTH));
  if (prepared.empty() || prepared.find_first_of("*?") != std::string::npos) {
    raise_run_error(FAILURE_BAD_FILE_NAME, at);
  }
  return prepared;
}

PreparedName prepare_name(std::string_view name, FailureLocation at) {
  PreparedName prepared{std::string(name.substr(0, MAX_FILE_NAME_LENGTH)),
                        prepare_file_name(name, at), std::nullopt};
  prepared.device = match_device_name(prepared.prepared);
  return prepared;
}

FailureNumber file_system_failure_number(FileCondition condition) {
  switch (condition) {
    case FileCondition::access_denied:
      return FAILURE_ACCESS_REFUSED;
    case FileCondition::file_not_found:
      return FAILURE_FILE_NOT_FOUND;
    case FileCondition::path_not_found:
      return FAILURE_PATH_NOT_FOUND;
    case FileCondition::too_many_open_files:
      return FAILURE_TOO_MANY_FILES;
    case FileCondition::insufficient_memory:
      return FAILURE_NO_MEMORY;
    case FileCondition::invalid_drive:
      return FAILURE_DEVICE_UNAVAILABLE;
    case FileCondition::write_protected:
    case FileCondition::sharing_violation:
      return FAILURE_PERMISSION_DENIED;
    case FileCondition::general_failure:
      return FAILURE_DEVICE_FAULT;
    case FileCondition::disk_full:
      return FAILURE_DISK_FULL;
    case FileCondition::bad_name:
      return FAILURE_BAD_FILE_NAME;
    case FileCondition::none:         // a refusal without a code
    case FileCondition::interrupted:  // waits end only by the break key
      return FAILURE_UNEXPECTED_SYSTEM_CODE;
  }
  return FAILURE_UNEXPECTED_SYSTEM_CODE;
}

ChannelTable::ChannelTable(FileSystem& file_system)
    : ChannelTable(file_system, INPUT_READ_BLOCK_SIZE) {}

ChannelTable::ChannelTable(FileSystem& file_system, std::size_t input_buffer_size)
    : ChannelTable(file_system, DeviceAccess{}, input_buffer_size) {}

ChannelTable::ChannelTable(FileSystem& file_system, const DeviceAccess& devices,
                           std::size_t input_buffer_size)
    : file_system_(file_system),
      input_buffer_size_(std::max<std::size_t>(input_buffer_size, 1)),
      devices_(devices) {}

// Channels still open here were abandoned by a failure; their handles are given back quietly.
ChannelTable::~ChannelTable() {
  for (const ChannelRecord& record : records_) {
    give_back_quietly(record);
  }
}

void ChannelTable::give_back_quietly(const ChannelRecord& record) {
  if (record.handle >= 0) {
    if (is_raw_input(record) && devices_.devices != nullptr) {
      devices_.devices->end_raw_transfer(record.handle);
    }
    file_system_.close(record.handle);
  }
  if (record.port_handle >= 0) {
    devices_.devices->close_port(record.port_handle);
  }
}

void ChannelTable::protect_from_output(std::string_view name) {
  protected_names_.emplace_back(name.substr(0, MAX_FILE_NAME_LENGTH));
}

void ChannelTable::protect_open_file_from_output(FileHandle handle) {
  protected_handles_.push_back(handle);
}

void ChannelTable::open_channel(std::string_view name, ChannelNumber number,
                                ChannelDirection direction, FailureLocation at) {
  open_record(name, number, direction, InputStart::read_first_block, at);
}

std::optional<FileStamp> ChannelTable::open_input_unread(std::string_view name,
                                                         ChannelNumber number, FailureLocation at) {
  return open_record(name, number, ChannelDirection::input, InputStart::on_demand, at);
}

std::optional<FileStamp> ChannelTable::open_input_unread(const PreparedName& name,
                                                         ChannelNumber number, FailureLocation at) {
  return open_prepared(name, number, ChannelDirection::input, InputStart::on_demand, at);
}

void ChannelTable::read_first_block(ChannelNumber number, FailureLocation at) {
  ChannelRecord& record = input_record(number, at);
  if (record.kind == ChannelKind::disk_file && record.buffer.empty()) {
    refill(record, at);
  }
}

std::optional<FileStamp> ChannelTable::channel_stamp(ChannelNumber number, FailureLocation at) {
  const ChannelRecord& record = find_open(number, at);
  if (record.kind != ChannelKind::disk_file)
    return std::nullopt;
  const FileResult<FileStamp> stamped = file_system_.stamp(record.handle);
  if (!stamped.ok())
    return std::nullopt;
  return stamped.value;
}

std::optional<FileStamp> ChannelTable::open_record(std::string_view name, ChannelNumber number,
                                                   ChannelDirection direction, InputStart start,
                                                   FailureLocation at) {
  return open_prepared(prepare_name(name, at), number, direction, start, at);
}

// The prepared name is for the checks (and the device names); the file system gets the name
// as typed, because it resolves the case itself and creates new files under the typed name.
std::optional<FileStamp> ChannelTable::open_prepared(const PreparedName& name, ChannelNumber number,
                                                     ChannelDirection direction, InputStart start,
                                                     FailureLocation at) {
  if (is_open(number)) {
    raise_run_error(FAILURE_CHANNEL_ALREADY_OPEN, at);
  }
  if (!spare_record_.empty()) {
    records_.splice(records_.begin(), spare_record_);
  } else {
    try {
      records_.emplace_front();
    } catch (const std::bad_alloc&) {
      raise_run_error(FAILURE_NO_MEMORY, at);
    }
  }
  ChannelRecord& record = records_.front();
  record.number = number;
  record.direction = direction;
  try {
    if (name.device) {
      open_named_device(record, name.device->kind, name.device->port, name.prepared, at);
      return std::nullopt;
    }
    return open_on_file_system(record, name.typed, start, at);
  } catch (...) {
    // A failed open leaves the channel closed and gives its handle back.
    give_back_quietly(record);
    records_.pop_front();
    throw;
  }
}

std::optional<FileStamp> ChannelTable::open_on_file_system(ChannelRecord& record,
                                                           std::string_view name, InputStart start,
                                                           FailureLocation at) {
  const bool output = record.direction == ChannelDirection::output;
  bool existed = true;
  std::optional<FileStamp> stamp;
  if (start == InputStart::on_demand) {
    // The file's kind and stamp come with the open, so that a file opened only to learn
    // whether it changed costs no further call.
    const FileResult<OpenedFile> opened = open_breakably(
        [&] { return file_system_.open_existing_described(name, FileAccess::read_only); });
    if (!opened.ok()) {
      raise_file_failure(opened.failure, at);
    }
    record.handle = opened.value.handle;
    record.kind =
        opened.value.character_device ? ChannelKind::device_stream : ChannelKind::disk_file;
    if (record.kind == ChannelKind::disk_file)
      stamp = opened.value.stamp;
  } else {
    FileResult<FileHandle> opened = open_breakably([&] {
      return file_system_.open_existing(name,
                                        output ? FileAccess::write_only : FileAccess::read_only);
    });
    existed = opened.ok();
    if (output && opened.failure == FileCondition::file_not_found) {
      opened = open_breakably([&] { return file_system_.create(name); });
    }
    if (!opened.ok()) {
      raise_file_failure(opened.failure, at);
    }
    record.handle = opened.value;
    record.kind = file_system_.is_character_device(record.handle) ? ChannelKind::device_stream
                                                                  : ChannelKind::disk_file;
  }

  switch (record.kind) {
    case ChannelKind::disk_file:
      if (output) {
        const FileResult<FileStamp> target = file_system_.stamp(record.handle);
        if (existed) {
          if (!target.ok()) {
            raise_file_failure(target.failure, at);
          }
          refuse_overwriting_an_input(record, target.value, at);
        }
        if (target.ok()) {
          record.output_file = target.value;
        }
        // An existing report is cut to length 0 at once, before anything is written to it.
        if (const auto positioned = file_system_.set_position(record.handle, 0); !positioned.ok()) {
          raise_file_failure(positioned.failure, at);
        }
        if (const auto cut = write_nothing(file_system_, record.handle); !cut.ok()) {
          raise_file_failure(cut.failure, at);
        }
      } else {
        refuse_reading_an_output(record, stamp, at);
        if (start == InputStart::read_first_block) {
          // The first block is read from the start of the file at once.
          refill(record, at);
        }
      }
      break;
    case ChannelKind::device_stream:
      // A character device has no position and nothing to cut off; its input is not read
      // ahead, so the first byte is asked for only when a reader wants it, one byte per read,
      // in raw transfer.
      if (!output) {
        record.buffer.resize(1);
        if (devices_.devices != nullptr) {
          devices_.devices->begin_raw_transfer(record.handle);
        }
      }
      break;
    default:
      break;
  }
  return stamp;
}

void ChannelTable::refuse_overwriting_an_input(const ChannelRecord& output, const FileStamp& target,
                                               FailureLocation at) {
  const auto refuse_if_target = [&target, at](const FileResult<FileStamp>& input) {
    if (input.ok() && input.value.same_file(target)) {
      raise_run_error(FAILURE_PERMISSION_DENIED, at);
    }
  };
  for (const ChannelRecord& record : records_) {
    if (&record != &output && record.direction == ChannelDirection::input &&
        record.kind == ChannelKind::disk_file) {
      refuse_if_target(file_system_.stamp(record.handle));
    }
  }
  // A protected name that resolves to no file protects nothing.
  for (const std::string& name : protected_names_) {
    refuse_if_target(file_system_.stamp_of_name(name));
  }
  for (const FileHandle handle : protected_handles_) {
    refuse_if_target(file_system_.stamp(handle));
  }
}

// stamp: the input's, when the open told it.
void ChannelTable::refuse_reading_an_output(const ChannelRecord& input,
                                            std::optional<FileStamp> stamp, FailureLocation at) {
  for (const ChannelRecord& record : records_) {
    if (!record.output_file) {
      continue;
    }
    if (!stamp) {
      const FileResult<FileStamp> stamped = file_system_.stamp(input.handle);
      if (!stamped.ok()) {
        return;
      }
      stamp = stamped.value;
    }
    if (stamp->same_file(*record.output_file)) {
      raise_run_error(FAILURE_PERMISSION_DENIED, at);
    }
  }
}

void ChannelTable::close_channel(ChannelNumber number, FailureLocation at) {
  const auto found = std::find_if(records_.begin(), records_.end(),
                                  [number](const ChannelRecord& r) { return r.number == number; });
  if (found == records_.end()) {
    return;
  }
  FileCondition failure = FileCondition::none;
  {
    const ChannelRecord record = std::move(*found);
    if (spare_record_.empty()) {
      *found = ChannelRecord{};
      spare_record_.splice(spare_record_.begin(), records_, found);
    } else {
      records_.erase(found);
    }
    switch (record.kind) {
      case ChannelKind::disk_file:
      case ChannelKind::device_stream:
        // The position is the end of what was written, so the zero-byte write cuts off
        // nothing; no end-of-file byte is added.
        if (record.kind == ChannelKind::disk_file && record.direction == ChannelDirection::output) {
          failure = write_nothing(file_system_, record.handle).failure;
        }
        if (is_raw_input(record) && devices_.devices != nullptr) {
          devices_.devices->end_raw_transfer(record.handle);
        }
        // The handle is given back even when the last write was refused.
        if (const auto closed = file_system_.close(record.handle);
            !closed.ok() && failure == FileCondition::none) {
          failure = closed.failure;
        }
        break;
      default:
        // A printer or serial port is free for other channels once its device is closed.
        give_back_quietly(record);
        break;
    }
  }
  if (failure != FileCondition::none) {
    raise_file_failure(failure, at);
  }
}

void ChannelTable::close_all_channels(FailureLocation at) {
  while (!records_.empty()) {
    close_channel(records_.front().number, at);
  }
}

std::optional<std::uint8_t> ChannelTable::peek_channel_byte(ChannelNumber number,
                                                            FailureLocation at) {
  return peek_byte(input_record(number, at), at);
}

void ChannelTable::advance_channel_byte(ChannelNumber number) {
  for (ChannelRecord& record : records_) {
    if (record.number == number) {
      advance_byte(record);
      return;
    }
  }
}

bool ChannelTable::channel_has_input(ChannelNumber number, FailureLocation at) {
  ChannelRecord& record = find_open(number, at);
  if (record.kind != ChannelKind::disk_file) {
    return device_has_input(record, at);
  }
  return peek_channel_byte(number, at).has_value();
}

void ChannelTable::write_channel_bytes(ChannelNumber number, std::string_view bytes,
                                       FailureLocation at) {
  ChannelRecord& record = output_record(number, at);
  if (is_named_device(record.kind)) {
    write_to_device(record, bytes, at);
    return;
  }
  // A zero-byte write would cut the file off: an empty run writes nothing.
  if (!bytes.empty()) {
    write_through(record, bytes, at);
  }
}

void ChannelTable::end_channel_line(ChannelNumber number, FailureLocation at) {
  ChannelRecord& record = output_record(number, at);
  if (is_named_device(record.kind)) {
    end_device_line(record, at);
    return;
  }
  write_through(record, FILE_LINE_END, at);
}

bool ChannelTable::is_open(ChannelNumber number) const {
  return std::any_of(records_.begin(), records_.end(),
                     [number](const ChannelRecord& r) { return r.number == number; });
}

ChannelRecord& ChannelTable::input_record(ChannelNumber number, FailureLocation at) {
  ChannelRecord& record = find_open(number, at);
  // A serial channel is read and written whichever direction its open named.
  if (record.direction != ChannelDirection::input && record.kind != ChannelKind::serial) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  return record;
}

ChannelRecord& ChannelTable::output_record(ChannelNumber number, FailureLocation at) {
  ChannelRecord& record = find_open(number, at);
  if (record.direction != ChannelDirection::output && record.kind != ChannelKind::serial) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  return record;
}

ChannelRecord& ChannelTable::find_open(ChannelNumber number, FailureLocation at) {
  for (ChannelRecord& record : records_) {
    if (record.number == number) {
      return record;
    }
  }
  raise_run_error(FAILURE_CHANNEL_NOT_OPEN, at);
}

// The buffer is used up: read the next block. Nothing marks the end of the data, so a peek
// after it reads again.
std::optional<std::uint8_t> ChannelTable::fetch_byte(ChannelRecord& record, FailureLocation at) {
  switch (record.kind) {
    case ChannelKind::disk_file:
    case ChannelKind::device_stream:
      if (refill(record, at) == 0) {
        return std::nullopt;
      }
      return record.buffer[0];
    case ChannelKind::keyboard:
      return fetch_key_byte(record);
    case ChannelKind::serial:
      return fetch_serial_byte(record, at);
    default:
      raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
}

std::size_t ChannelTable::refill(ChannelRecord& record, FailureLocation at) {
  // A disk file's buffer is made at its first read.
  if (record.buffer.empty()) {
    record.buffer.resize(input_buffer_size_);
  }
  const std::uint64_t position = record.buffer_start + record.buffer_index;
  // The first read of a file is positioned at its start; the blocks after it follow on.
  const bool in_sequence = record.read_in_sequence && position == record.end_of_bytes_read();
  record.buffer_start = position;
  record.buffer_index = 0;
  record.buffer_count = 0;
  record.read_in_sequence = false;
  if (record.kind == ChannelKind::disk_file && !in_sequence) {
    if (const auto positioned = file_system_.set_position(record.handle, position);
        !positioned.ok()) {
      raise_file_failure(positioned.failure, at);
    }
  }
  const FileResult<std::size_t> read = file_system_.read(
      record.handle, reinterpret_cast<std::byte*>(record.buffer.data()), record.buffer.size());
  if (!read.ok()) {
    raise_file_failure(read.failure, at);
  }
  record.buffer_count = std::min(read.value, record.buffer.size());
  record.read_in_sequence = read.value <= record.buffer.size();
  return record.buffer_count;
}

void ChannelTable::write_through(ChannelRecord& record, std::string_view bytes,
                                 FailureLocation at) {
  switch (record.kind) {
    case ChannelKind::disk_file:
    case ChannelKind::device_stream: {
      const FileResult<std::size_t> written = file_system_.write(
          record.handle, reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
      if (!written.ok()) {
        raise_file_failure(written.failure, at);
      }
      if (written.value < bytes.size()) {
        raise_run_error(
            record.kind == ChannelKind::disk_file ? FAILURE_DISK_FULL : FAILURE_DEVICE_FAULT, at);
      }
      break;
    }
    default:
      raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
}

}  // namespace velinterp
