// COM1: to COM4:, a serial port set up from the parameter list that follows its name. It is
// read and written whichever direction its open named.
#pragma once

#include "channels/port_channel.hpp"

namespace velinterp {

class SerialChannel final : public PortChannel {
 public:
  SerialChannel(ChannelNumber number, ChannelDirection direction, const DeviceAccess& access,
                int port)
      : PortChannel(number, ChannelKind::serial, direction, access, port) {}

  bool allows(ChannelDirection) const override { return true; }

  // The list is read before the port is looked at; a port open on another channel is not
  // opened a second time.
  void open(const DeviceOpening& opening, FailureLocation at) override;
  // A byte held, or one waiting in the port's receive queue.
  bool has_input(FailureLocation at) override;
  void write(std::string_view bytes, FailureLocation at) override;
  // CR, and LF after it when the list asked for it.
  void end_line(FailureLocation at) override;

 protected:
  // Waits for the next byte; none when the line has hung up. The break key acts here.
  std::optional<std::uint8_t> fetch(FailureLocation at) override;

 private:
  bool line_feed_after_cr_ = false;  // opened with the option LF
};

}  // namespace velinterp
