/*
 * Keeps the open channels in a list, finds them by number and raises refusals at the caller's
 * place. An open prepares the name, enters a channel at the front of the list, then opens a named
 * device or a disk file through it; a file that proves to be a character device is replaced in
 * that same front place. Reads and writes look the channel up, check its direction and leave the
 * work to it. A close takes the channel out of the list first, and a disk file's channel is set
 * aside for the next open.
 */
#include "channels/channel_table.hpp"

#include <algorithm>
#include <new>

#include "channels/console_channel.hpp"
#include "channels/exhausted_memory.hpp"
#include "channels/keyboard_channel.hpp"
#include "channels/null_channel.hpp"
#include "channels/printer_channel.hpp"
#include "channels/screen_channel.hpp"
#include "channels/serial_channel.hpp"
#include "platform/name_resolution.hpp"

namespace velinterp {

std::string prepare_file_name(std::string_view name, FailureLocation at) {
  // The cut comes first, so a "*" or "?" after the 255th byte is gone before the check and does
  // not refuse the name.
  const std::string prepared = upper_case_letters(name.substr(0, MAX_FILE_NAME_LENGTH));
  if (prepared.empty() || prepared.find_first_of("*?") != std::string::npos) {
    raise_run_error(FAILURE_BAD_FILE_NAME, at);
  }
  return prepared;
}

PreparedName prepare_name(std::string_view name, FailureLocation at) {
  return fail_at_on_exhausted_memory(at, [&] {
    PreparedName prepared{std::string(name.substr(0, MAX_FILE_NAME_LENGTH)),
                          prepare_file_name(name, at), std::nullopt};
    // Matched against the capitals, so the case in which a device name was typed does not matter.
    prepared.device = match_device_name(prepared.prepared);
    return prepared;
  });
}

ChannelTable::ChannelTable(FileSystem& file_system)
    : ChannelTable(file_system, INPUT_READ_BLOCK_SIZE) {}

ChannelTable::ChannelTable(FileSystem& file_system, std::size_t input_buffer_size)
    : ChannelTable(file_system, DeviceAccess{}, input_buffer_size) {}

// The other constructors end here. A buffer size of 0 becomes 1, so that a read has room for at
// least one byte.
ChannelTable::ChannelTable(FileSystem& file_system, const DeviceAccess& devices,
                           std::size_t input_buffer_size)
    : file_system_(file_system),
      input_buffer_size_(std::max<std::size_t>(input_buffer_size, 1)),
      protection_(file_system),
      devices_(devices) {}

// Channels still open here were abandoned by a failure; their handles are given back quietly.
ChannelTable::~ChannelTable() {
  // The channel in closed_file_ needs no visit: it was closed or given back before it was set
  // aside.
  for (const std::unique_ptr<Channel>& channel : channels_) {
    channel->give_back_quietly();
  }
}

void ChannelTable::protect_from_output(std::string_view name) {
  // Cut as an open cuts it, so that a long name stands for the same file in both places.
  protection_.protect_name(name.substr(0, MAX_FILE_NAME_LENGTH));
}

void ChannelTable::protect_open_file_from_output(FileHandle handle) {
  protection_.protect_open_file(handle);
}

void ChannelTable::protect_written_file(FileHandle handle) {
  protection_.protect_written_file(handle);
}

void ChannelTable::open_channel(std::string_view name, ChannelNumber number,
                                ChannelDirection direction, FailureLocation at) {
  fail_at_on_exhausted_memory(
      at, [&] { return open_record(name, number, direction, InputStart::read_first_block, at); });
}

std::optional<FileStamp> ChannelTable::open_input_unread(std::string_view name,
                                                         ChannelNumber number, FailureLocation at) {
  return fail_at_on_exhausted_memory(at, [&] {
    return open_record(name, number, ChannelDirection::input, InputStart::on_demand, at);
  });
}

std::optional<FileStamp> ChannelTable::open_input_unread(const PreparedName& name,
                                                         ChannelNumber number, FailureLocation at) {
  return fail_at_on_exhausted_memory(at, [&] {
    return open_prepared(name, number, ChannelDirection::input, InputStart::on_demand, at);
  });
}

void ChannelTable::read_first_block(ChannelNumber number, FailureLocation at) {
  input_channel(number, at).read_first_block(at);
}

std::optional<FileStamp> ChannelTable::channel_stamp(ChannelNumber number, FailureLocation at) {
  return find_open(number, at).file_stamp();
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
  // Checked outside the try below, whose handler removes the front channel: here that would still
  // be some other open channel. The check also keeps numbers unique, so a lookup may stop at its
  // first match.
  if (is_open(number)) {
    raise_run_error(FAILURE_CHANNEL_ALREADY_OPEN, at);
  }
  // The channel is made and entered in the table before anything is opened.
  const std::optional<NamedDevice>& device = name.device;
  // One of these two is set below. Both point to a channel that the list owns, and keep its
  // concrete type for the open.
  NamedDeviceChannel* named = nullptr;
  DiskFileChannel* file = nullptr;
  if (device) {
    std::unique_ptr<NamedDeviceChannel> made = make_named_device(*device, number, direction);
    named = made.get();
    channels_.push_front(std::move(made));
  } else {
    file = &enter_disk_file_channel(number, direction);
  }
  // From here to the handler the new channel stays at the front of the list, even if a device
  // stream takes its place.
  try {
    if (named != nullptr) {
      open_named_device(*named, name.prepared, at);
      return std::nullopt;
    }
    return open_on_file_system(*file, name.typed, start, at);
  } catch (...) {
    // A failed open leaves the channel closed and gives its handle back.
    OpenChannels failed;
    // Goes by the front of the list and not by file, which is already destroyed if the channel
    // became a device stream. Splicing moves the list node without a new one, so this also works
    // when memory has run out.
    failed.splice(failed.begin(), channels_, channels_.begin());
    failed.front()->give_back_quietly();
    keep_if_disk_file(failed);
    throw;
  }
}

DiskFileChannel& ChannelTable::enter_disk_file_channel(ChannelNumber number,
                                                       ChannelDirection direction) {
  if (closed_file_.empty()) {
    channels_.push_front(
        std::make_unique<DiskFileChannel>(number, direction, file_system_, input_buffer_size_));
  } else {
    // Node and channel come back together, which leaves closed_file_ empty. A second disk file
    // opened while this one is in use therefore gets a new channel.
    channels_.splice(channels_.begin(), closed_file_);
  }
  // The cast holds in both cases: keep_if_disk_file sets aside no other kind.
  auto& file = static_cast<DiskFileChannel&>(*channels_.front());
  file.start_afresh(number, direction);
  return file;
}

// A channel closed and out of the table: a disk file's is kept for the next open of one (in
// place of the one kept before), any other is given up.
void ChannelTable::keep_if_disk_file(OpenChannels& removed) {
  if (removed.front()->kind() == ChannelKind::disk_file) {
    // After the swap the caller's list holds the channel kept before, if there was one, and frees
    // it when that list goes out of scope.
    closed_file_.swap(removed);
  }
}

std::unique_ptr<NamedDeviceChannel> ChannelTable::make_named_device(const NamedDevice& device,
                                                                    ChannelNumber number,
                                                                    ChannelDirection direction) {
  switch (device.kind) {
    case ChannelKind::keyboard:
      return std::make_unique<KeyboardChannel>(number, direction, devices_);
    case ChannelKind::screen:
      return std::make_unique<ScreenChannel>(number, direction, devices_);
    case ChannelKind::console:
      return std::make_unique<ConsoleChannel>(number, direction, devices_);
    // Ports count from 1: port 1 uses element 0 of printer_lines_.
    case ChannelKind::printer:
      return std::make_unique<PrinterChannel>(number, direction, devices_, device.port,
                                              printer_lines_[device.port - 1]);
    case ChannelKind::serial:
      return std::make_unique<SerialChannel>(number, direction, devices_, device.port);
    default:
      return std::make_unique<NullChannel>(number, direction);
  }
}

void ChannelTable::open_named_device(NamedDeviceChannel& channel, std::string_view prepared_name,
                                     FailureLocation at) {
  // Checked before the channel's own open is called, so a wrong direction is refused without
  // opening the device.
  if (!device_allows(channel.kind(), channel.direction())) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  // What follows the fixed-length device name goes to the channel in capitals. The port check
  // holds references to this table and this channel, so it must not be kept beyond their lives.
  const DeviceOpening opening{prepared_name.substr(DEVICE_NAME_LENGTH), [this, &channel](int port) {
                                return serial_port_in_use(channel, port);
                              }};
  channel.open(opening, at);
}

bool ChannelTable::serial_port_in_use(const Channel& opening, int port) const {
  return std::any_of(channels_.begin(), channels_.end(),
                     [&opening, port](const std::unique_ptr<Channel>& other) {
                       // The opening channel is already in the table and would otherwise find its
                       // own port in use. The kind is tested before the cast, which is valid for a
                       // port channel only.
                       return other.get() != &opening && other->kind() == ChannelKind::serial &&
                              static_cast<const PortChannel&>(*other).port() == port;
                     });
}

std::optional<FileStamp> ChannelTable::open_on_file_system(DiskFileChannel& file,
                                                           std::string_view name, InputStart start,
                                                           FailureLocation at) {
  const FileOpening opening = file.open(name, start == InputStart::on_demand, at);
  // Decided first: the stamps, overwrite checks, cutting and first block below are for disk files.
  if (opening.character_device) {
    become_device_stream(file, at);
    return std::nullopt;
  }
  // The order protects the data: the file is compared with the open inputs while its content is
  // whole, and cut last. A report name that leads to the open grid file is refused with the grid
  // still intact.
  if (file.direction() == ChannelDirection::output) {
    const FileResult<FileStamp> target = file.stamp();
    if (opening.existed) {
      // Without a stamp an existing file cannot be compared with the inputs, so the open fails. A
      // file that this open has just created cannot be one of them, and a missing stamp is
      // tolerated.
      if (!target.ok()) {
        raise_file_failure(target.failure, at);
      }
      protection_.refuse_overwriting_an_input(channels_, file, target.value, at);
    }
    if (target.ok()) {
      file.remember_written_file(target.value);
    }
    file.cut_to_empty(at);
    return opening.stamp;
  }
  // Refused before the first byte is read, whether the first block is wanted now or later.
  protection_.refuse_reading_an_output(channels_, file, opening.stamp, at);
  if (start == InputStart::read_first_block) {
    // The first block is read from the start of the file at once.
    file.read_first_block(at);
  }
  return opening.stamp;
}

// A character device has no position and nothing to cut off: the disk file's channel, at the
// front of the table, hands its handle to a device stream.
void ChannelTable::become_device_stream(DiskFileChannel& file, FailureLocation at) {
  std::unique_ptr<DeviceStreamChannel> stream;
  // If this allocation fails, file still holds the handle, and the handler in open_prepared gives
  // it back.
  try {
    stream = std::make_unique<DeviceStreamChannel>(file.number(), file.direction(), file_system_,
                                                   devices_.devices);
  } catch (const std::bad_alloc&) {
    raise_run_error(FAILURE_NO_MEMORY, at);
  }
  // The handle must move before the assignment below, which destroys file. The reference is taken
  // because stream is empty after the move, and start runs with the stream in the table, so that a
  // failure there is cleaned up like any other failed open.
  stream->take_handle_of(file);
  DeviceStreamChannel& opened = *stream;
  channels_.front() = std::move(stream);
  opened.start();
}

void ChannelTable::close_channel(ChannelNumber number, FailureLocation at) {
  const auto found = std::find_if(
      channels_.begin(), channels_.end(),
      [number](const std::unique_ptr<Channel>& channel) { return channel->number() == number; });
  if (found == channels_.end()) {
    return;
  }
  // The channel leaves the table even when its close is refused.
  OpenChannels closing;
  closing.splice(closing.begin(), channels_, found);
  const FileCondition failure = closing.front()->close();
  // Set aside before the failure is raised, so the channel is reused even after a refused close.
  // Closing the same number again then does nothing.
  keep_if_disk_file(closing);
  if (failure != FileCondition::none) {
    raise_file_failure(failure, at);
  }
}

void ChannelTable::close_all_channels(FailureLocation at) {
  // Each turn removes the front channel even when its close raises, so the loop ends, and a second
  // call goes on with the channels that are left.
  while (!channels_.empty()) {
    close_channel(channels_.front()->number(), at);
  }
}

std::optional<std::uint8_t> ChannelTable::peek_channel_byte(ChannelNumber number,
                                                            FailureLocation at) {
  return input_channel(number, at).peek(at);
}

void ChannelTable::advance_channel_byte(ChannelNumber number) {
  // An unknown number is ignored and the direction is not checked: the peek before it has done
  // both.
  if (Channel* channel = find(number)) {
    channel->input().advance();
  }
}

bool ChannelTable::channel_has_input(ChannelNumber number, FailureLocation at) {
  // The direction is not checked here; a kind that cannot answer raises the wrong-use failure
  // itself.
  return find_open(number, at).has_input(at);
}

void ChannelTable::write_channel_bytes(ChannelNumber number, std::string_view bytes,
                                       FailureLocation at) {
  output_channel(number, at).write(bytes, at);
}

void ChannelTable::end_channel_line(ChannelNumber number, FailureLocation at) {
  output_channel(number, at).end_line(at);
}

bool ChannelTable::is_open(ChannelNumber number) const {
  return std::any_of(
      channels_.begin(), channels_.end(),
      [number](const std::unique_ptr<Channel>& channel) { return channel->number() == number; });
}

std::optional<FileHandle> ChannelTable::input_file_handle(ChannelNumber number) {
  const Channel* channel = find(number);
  // Asks for the direction of the open, not allows, which a kind may override to permit more.
  if (channel == nullptr || channel->direction() != ChannelDirection::input)
    return std::nullopt;
  return channel->disk_file_handle();
}

// Gives null for an unknown number and leaves the meaning to the caller: find_open raises,
// advance_channel_byte does nothing.
Channel* ChannelTable::find(ChannelNumber number) {
  for (const std::unique_ptr<Channel>& channel : channels_) {
    if (channel->number() == number) {
      return channel.get();
    }
  }
  return nullptr;
}

Channel& ChannelTable::find_open(ChannelNumber number, FailureLocation at) {
  Channel* channel = find(number);
  if (channel == nullptr) {
    raise_run_error(FAILURE_CHANNEL_NOT_OPEN, at);
  }
  return *channel;
}

// A closed channel is reported before a wrong direction, so the failure for an unknown number is
// the same for reading and writing.
Channel& ChannelTable::input_channel(ChannelNumber number, FailureLocation at) {
  Channel& channel = find_open(number, at);
  if (!channel.allows(ChannelDirection::input)) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  return channel;
}

Channel& ChannelTable::output_channel(ChannelNumber number, FailureLocation at) {
  Channel& channel = find_open(number, at);
  if (!channel.allows(ChannelDirection::output)) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  return channel;
}

}  // namespace velinterp
