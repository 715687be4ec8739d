/*
 * Hands text and line ends to line_ with a callback to send, which follows each byte sent with a
 * status query.
 */
#include "channels/printer_channel.hpp"

#include "channels/port_failure.hpp"

namespace velinterp {

void PrinterChannel::open(const DeviceOpening&, FailureLocation at) {
  const PortResult<PortHandle> opened = character_devices(access_, at).open_printer(port_);
  if (!opened.ok()) {
    raise_port_failure(opened.failure, at);
  }
  // Stored only after success: a failed open leaves -1, and give_back_quietly then closes nothing.
  port_handle_ = opened.value;
}

void PrinterChannel::write(std::string_view bytes, FailureLocation at) {
  line_.print_run(bytes, [this, at](std::uint8_t byte) { send(byte, at); });
}

void PrinterChannel::end_line(FailureLocation at) {
  line_.end_line([this, at](std::uint8_t byte) { send(byte, at); });
}

void PrinterChannel::send(std::uint8_t byte, FailureLocation at) {
  PortChannel::send(byte, at);
  // A byte that the port accepted can still fail here, for example with out_of_paper.
  if (const PortCondition status = character_devices(access_, at).printer_status(port_handle_);
      status != PortCondition::none) {
    raise_port_failure(status, at);
  }
}

}  // namespace velinterp
