// CONS:, standard output written byte by byte, around the console model: what the screen has
// gathered goes out first, so that standard output keeps the order.
#pragma once

#include "channels/device_access.hpp"
#include "channels/named_device_channel.hpp"

namespace velinterp {

class ConsoleChannel final : public NamedDeviceChannel {
 public:
  ConsoleChannel(ChannelNumber number, ChannelDirection direction, const DeviceAccess& access)
      : NamedDeviceChannel(number, ChannelKind::console, direction), access_(access) {}

  void open(const DeviceOpening& opening, FailureLocation at) override;
  void write(std::string_view bytes, FailureLocation at) override;
  // CR LF, as on a file.
  void end_line(FailureLocation at) override;

 private:
  const DeviceAccess& access_;
};

}  // namespace velinterp
