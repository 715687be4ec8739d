// SCRN:, the screen as the console shows it: every text through the console model, with its
// break check, fit rule and wrapping.
#pragma once

#include "channels/device_access.hpp"
#include "channels/named_device_channel.hpp"

namespace velinterp {

class ScreenChannel final : public NamedDeviceChannel {
 public:
  ScreenChannel(ChannelNumber number, ChannelDirection direction, const DeviceAccess& access)
      : NamedDeviceChannel(number, ChannelKind::screen, direction), access_(access) {}

  void open(const DeviceOpening&, FailureLocation at) override {
    if (access_.screen == nullptr) {
      raise_run_error(FAILURE_DEVICE_UNAVAILABLE, at);
    }
  }
  void write(std::string_view bytes, FailureLocation) override {
    access_.screen->print_text(bytes);
  }
  void end_line(FailureLocation) override { access_.screen->end_line(); }

 private:
  const DeviceAccess& access_;
};

}  // namespace velinterp
