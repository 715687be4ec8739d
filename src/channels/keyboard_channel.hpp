// KYBD:, the program's keys read as bytes: each key its character code; a key without one
// gives 0 and then its scan code, as a second byte.
#pragma once

#include <cstdint>
#include <optional>

#include "channels/device_access.hpp"
#include "channels/named_device_channel.hpp"

namespace velinterp {

class KeyboardChannel final : public NamedDeviceChannel {
 public:
  KeyboardChannel(ChannelNumber number, ChannelDirection direction, const DeviceAccess& access)
      : NamedDeviceChannel(number, ChannelKind::keyboard, direction), access_(access) {}

  void open(const DeviceOpening& opening, FailureLocation at) override;

 protected:
  // The typed-line editor's key wait (wait_for_key): the break key acts here, and what the
  // screen shows reaches it before the program waits. None when the keys have ended.
  std::optional<std::uint8_t> fetch(FailureLocation at) override;

 private:
  const DeviceAccess& access_;
  // The scan code that follows the 0 of a key without character code.
  std::optional<std::uint8_t> pending_scan_code_;
};

}  // namespace velinterp
