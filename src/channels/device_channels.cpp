// The channel operations on the named devices: NULL:, KYBD:, SCRN:, CONS:, LPT1: to LPT3: and
// COM1: to COM4:. Nothing of these is opened in the file system.
//
// Every device channel holds at most one byte that was fetched and not yet taken, so a byte
// that a reader looks at twice is still there; once taken it is gone from the device.
#include <string_view>

#include "channels/channel_table.hpp"
#include "channels/device_names.hpp"
#include "channels/program_end.hpp"
#include "channels/serial_parameters.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

namespace {

// The scan code that follows the 0 of the Left arrow key; the other keys without character
// code reach the program without theirs, and give 0 twice.
constexpr std::uint8_t LEFT_ARROW_SCAN_CODE = 0x4B;
constexpr std::uint8_t UNKNOWN_SCAN_CODE = 0;

FailureNumber port_failure_number(PortCondition condition) {
  switch (condition) {
    case PortCondition::unavailable:
      return FAILURE_DEVICE_UNAVAILABLE;
    case PortCondition::out_of_paper:
      return FAILURE_OUT_OF_PAPER;
    case PortCondition::device_fault:
      return FAILURE_DEVICE_FAULT;
    case PortCondition::timed_out:
      return FAILURE_DEVICE_TIMEOUT;
    case PortCondition::receive_overflow:
      return FAILURE_RECEIVE_OVERFLOW;
    case PortCondition::none:
    case PortCondition::interrupted:
      break;
  }
  return FAILURE_UNEXPECTED_SYSTEM_CODE;
}

[[noreturn]] void raise_port_failure(PortCondition condition, FailureLocation at) {
  raise_run_error(port_failure_number(condition), at);
}

// The byte that a fetch gives: held until it is taken.
std::uint8_t hold_byte(ChannelRecord& record, std::uint8_t byte) {
  record.buffer[0] = byte;
  record.buffer_count = 1;
  record.buffer_index = 0;
  return byte;
}

}  // namespace

CharacterDevices& ChannelTable::character_devices(FailureLocation at) {
  if (devices_.devices == nullptr) {
    raise_run_error(FAILURE_DEVICE_UNAVAILABLE, at);
  }
  return *devices_.devices;
}

void ChannelTable::open_named_device(ChannelRecord& record, ChannelKind kind, int port,
                                     std::string_view prepared_name, FailureLocation at) {
  if (!device_allows(kind, record.direction)) {
    raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
  record.kind = kind;
  record.port = port;
  switch (kind) {
    case ChannelKind::keyboard:
      if (devices_.keys == nullptr) {
        raise_run_error(FAILURE_DEVICE_UNAVAILABLE, at);
      }
      record.buffer.resize(1);
      break;
    case ChannelKind::screen:
      if (devices_.screen == nullptr) {
        raise_run_error(FAILURE_DEVICE_UNAVAILABLE, at);
      }
      break;
    case ChannelKind::console:
      character_devices(at);
      break;
    case ChannelKind::printer: {
      const PortResult<PortHandle> opened = character_devices(at).open_printer(port);
      if (!opened.ok()) {
        raise_port_failure(opened.failure, at);
      }
      record.port_handle = opened.value;
      break;
    }
    case ChannelKind::serial: {
      // The list is read before the port is looked at; a port open on another channel is
      // not opened a second time.
      const std::optional<SerialParameters> parameters =
          read_serial_parameters(prepared_name.substr(DEVICE_NAME_LENGTH));
      if (!parameters) {
        raise_run_error(FAILURE_BAD_FILE_NAME, at);
      }
      for (const ChannelRecord& other : records_) {
        if (&other != &record && other.kind == ChannelKind::serial && other.port == port) {
          raise_run_error(FAILURE_CHANNEL_ALREADY_OPEN, at);
        }
      }
      const PortResult<PortHandle> opened =
          character_devices(at).open_serial(port, parameters->settings);
      if (!opened.ok()) {
        raise_port_failure(opened.failure, at);
      }
      record.port_handle = opened.value;
      record.line_feed_after_cr = parameters->line_feed_after_cr;
      record.buffer.resize(1);
      break;
    }
    default:
      break;
  }
}

// A key wait like the typed-line editor's: the break key acts here, and what the screen shows
// reaches it before the program waits.
std::optional<std::uint8_t> ChannelTable::fetch_key_byte(ChannelRecord& record) {
  if (record.pending_scan_code) {
    const std::uint8_t scan_code = *record.pending_scan_code;
    record.pending_scan_code.reset();
    return hold_byte(record, scan_code);
  }
  std::optional<Key> key;
  while (!key) {
    if (break_requested()) {
      devices_.keys->discard_typed_ahead();
    }
    check_break();
    if (devices_.screen != nullptr) {
      devices_.screen->flush();
    }
    key = devices_.keys->next_key();
    if (!key && !break_requested()) {
      return std::nullopt;  // the keys have ended
    }
  }
  if (key->code == 0) {
    record.pending_scan_code = key->left_arrow ? LEFT_ARROW_SCAN_CODE : UNKNOWN_SCAN_CODE;
  }
  return hold_byte(record, key->code);
}

std::optional<std::uint8_t> ChannelTable::fetch_serial_byte(ChannelRecord& record,
                                                            FailureLocation at) {
  for (;;) {
    const PortResult<std::optional<std::uint8_t>> received =
        character_devices(at).receive_byte(record.port_handle);
    if (received.failure == PortCondition::interrupted) {
      check_break();
      continue;
    }
    if (!received.ok()) {
      raise_port_failure(received.failure, at);
    }
    if (!received.value) {
      return std::nullopt;  // the line has hung up
    }
    return hold_byte(record, *received.value);
  }
}

bool ChannelTable::device_has_input(ChannelRecord& record, FailureLocation at) {
  switch (record.kind) {
    case ChannelKind::device_stream:
      // Whether the input has ended is known only by waiting for the next byte, which is then
      // held for the reader. A stream opened for output is never read: its input has ended.
      if (record.direction == ChannelDirection::output) {
        return false;
      }
      return peek_byte(record, at).has_value();
    case ChannelKind::serial:
      return record.buffer_index < record.buffer_count ||
             !character_devices(at).receive_queue_empty(record.port_handle);
    default:
      raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
}

void ChannelTable::send_to_port(const ChannelRecord& record, std::uint8_t byte,
                                FailureLocation at) {
  CharacterDevices& devices = character_devices(at);
  if (const PortResult<Done> sent = devices.send_byte(record.port_handle, byte); !sent.ok()) {
    raise_port_failure(sent.failure, at);
  }
  if (record.kind == ChannelKind::printer) {
    if (const PortCondition status = devices.printer_status(record.port_handle);
        status != PortCondition::none) {
      raise_port_failure(status, at);
    }
  }
}

void ChannelTable::write_to_device(ChannelRecord& record, std::string_view bytes,
                                   FailureLocation at) {
  const auto send = [this, &record, at](std::uint8_t byte) { send_to_port(record, byte, at); };
  switch (record.kind) {
    case ChannelKind::null_device:
      return;
    case ChannelKind::screen:
      devices_.screen->print_text(bytes);
      return;
    case ChannelKind::console: {
      // What the screen has gathered goes out first, so that standard output keeps the order.
      if (devices_.screen != nullptr) {
        devices_.screen->flush();
      }
      CharacterDevices& devices = character_devices(at);
      for (const char byte : bytes) {
        if (const FileResult<Done> written =
                devices.write_standard_output(static_cast<std::uint8_t>(byte));
            !written.ok()) {
          raise_run_error(file_system_failure_number(written.failure), at);
        }
      }
      return;
    }
    case ChannelKind::printer:
      printer_lines_[record.port - 1].print_run(bytes, send);
      return;
    case ChannelKind::serial:
      for (const char byte : bytes) {
        send(static_cast<std::uint8_t>(byte));
      }
      return;
    default:
      raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
}

void ChannelTable::end_device_line(ChannelRecord& record, FailureLocation at) {
  const auto send = [this, &record, at](std::uint8_t byte) { send_to_port(record, byte, at); };
  switch (record.kind) {
    case ChannelKind::null_device:
      return;
    case ChannelKind::screen:
      devices_.screen->end_line();
      return;
    case ChannelKind::console:
      write_to_device(record, FILE_LINE_END, at);
      return;
    case ChannelKind::printer:
      printer_lines_[record.port - 1].end_line(send);
      return;
    case ChannelKind::serial:
      send(CARRIAGE_RETURN);
      if (record.line_feed_after_cr) {
        send(LINE_FEED);
      }
      return;
    default:
      raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
  }
}

}  // namespace velinterp
