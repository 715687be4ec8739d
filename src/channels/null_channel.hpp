// NULL:, the device that takes everything written to it and keeps nothing.
#pragma once

#include "channels/named_device_channel.hpp"

namespace velinterp {

class NullChannel final : public NamedDeviceChannel {
 public:
  NullChannel(ChannelNumber number, ChannelDirection direction)
      : NamedDeviceChannel(number, ChannelKind::null_device, direction) {}

  void open(const DeviceOpening&, FailureLocation) override {}
  void write(std::string_view, FailureLocation) override {}
  void end_line(FailureLocation) override {}
};

}  // namespace velinterp
