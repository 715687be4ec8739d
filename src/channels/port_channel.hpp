// The channels on a port of the machine, a printer or a serial port, opened through the
// character devices by the port's number.
#pragma once

#include <cstdint>

#include "channels/device_access.hpp"
#include "channels/named_device_channel.hpp"

namespace velinterp {

class PortChannel : public NamedDeviceChannel {
 public:
  PortChannel(ChannelNumber number, ChannelKind kind, ChannelDirection direction,
              const DeviceAccess& access, int port)
      : NamedDeviceChannel(number, kind, direction), access_(access), port_(port) {}

  int port() const { return port_; }
  // A port is free for other channels once its device is closed.
  void give_back_quietly() override;

 protected:
  // One byte to the port; a refusal fails with the port's failure number.
  virtual void send(std::uint8_t byte, FailureLocation at);

  const DeviceAccess& access_;
  int port_;  // 1 for LPT1: or COM1:
  PortHandle port_handle_ = -1;
};

}  // namespace velinterp
