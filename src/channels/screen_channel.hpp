// SCRN:, the screen as the console shows it: every text through the console model, with its
// break check, fit rule and wrapping.
#pragma once

#include "channels/device_access.hpp"
#include "channels/file_failure.hpp"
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
  void write(std::string_view bytes, FailureLocation at) override {
    access_.screen->print_text(bytes);
    fail_if_refused(at);
  }
  void end_line(FailureLocation at) override {
    access_.screen->end_line();
    fail_if_refused(at);
  }

 private:
  // The report must not be lost without a word: what standard output refuses fails here as
  // it does on CONS:, at once, with the file system's number.
  void fail_if_refused(FailureLocation at) {
    access_.screen->flush();
    if (const FileCondition refusal = access_.screen->output_refusal();
        refusal != FileCondition::none) {
      raise_file_failure(refusal, at);
    }
  }

  const DeviceAccess& access_;
};

}  // namespace velinterp
