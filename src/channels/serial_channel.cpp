/*
 * Carries bytes between a channel and a serial port. open must come first, since it sets the port
 * handle that fetch and has_input use and keeps the option that end_line follows.
 */
#include "channels/serial_channel.hpp"

#include "channels/port_failure.hpp"
#include "channels/program_end.hpp"
#include "channels/serial_parameters.hpp"
#include "platform/line_end.hpp"

namespace velinterp {

void SerialChannel::open(const DeviceOpening& opening, FailureLocation at) {
  const std::optional<SerialParameters> parameters = read_serial_parameters(opening.parameters);
  if (!parameters) {
    raise_run_error(FAILURE_BAD_FILE_NAME, at);
  }
  if (opening.serial_port_in_use(port_)) {
    raise_run_error(FAILURE_CHANNEL_ALREADY_OPEN, at);
  }
  const PortResult<PortHandle> opened =
      character_devices(access_, at).open_serial(port_, parameters->settings);
  if (!opened.ok()) {
    raise_port_failure(opened.failure, at);
  }
  port_handle_ = opened.value;
  line_feed_after_cr_ = parameters->line_feed_after_cr;
  input_.make(1);
}

bool SerialChannel::has_input(FailureLocation at) {
  // A byte already held answers at once; the port is asked only when there is none.
  return input_.has_next() || !character_devices(access_, at).receive_queue_empty(port_handle_);
}

void SerialChannel::write(std::string_view bytes, FailureLocation at) {
  for (const char byte : bytes) {
    send(static_cast<std::uint8_t>(byte), at);
  }
}

void SerialChannel::end_line(FailureLocation at) {
  send(CARRIAGE_RETURN, at);
  if (line_feed_after_cr_) {
    send(LINE_FEED, at);
  }
}

std::optional<std::uint8_t> SerialChannel::fetch(FailureLocation at) {
  for (;;) {
    const PortResult<std::optional<std::uint8_t>> received =
        character_devices(access_, at).receive_byte(port_handle_);
    // An interrupted wait is not raised as a failure: check_break throws ProgramEnd if the break
    // flag is set, and otherwise the wait starts again. This test must stay ahead of the general
    // failure test.
    if (received.failure == PortCondition::interrupted) {
      check_break();
      continue;
    }
    if (!received.ok()) {
      raise_port_failure(received.failure, at);
    }
    if (!received.value) {
      return std::nullopt;
    }
    return input_.hold(*received.value);
  }
}

}  // namespace velinterp
