/*
 * Sends single bytes to an open port and closes it by its handle, where -1 means that none is
 * held.
 */
#include "channels/port_channel.hpp"

#include "channels/port_failure.hpp"

namespace velinterp {

void PortChannel::give_back_quietly() {
  if (port_handle_ >= 0) {
    access_.devices->close_port(port_handle_);
    // Reset so that a second call does not close the same handle again.
    port_handle_ = -1;
  }
}

void PortChannel::send(std::uint8_t byte, FailureLocation at) {
  CharacterDevices& devices = character_devices(access_, at);
  if (const PortResult<Done> sent = devices.send_byte(port_handle_, byte); !sent.ok()) {
    raise_port_failure(sent, at);
  }
}

}  // namespace velinterp
