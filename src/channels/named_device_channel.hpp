// The channels on the program's own devices, reached by a device name (device_names.hpp)
// instead of a file name: NULL:, KYBD:, SCRN:, CONS:, LPT1: to LPT3: and COM1: to COM4:.
// Nothing of these is opened in the file system.
//
// Every device channel that reads holds at most one byte that was fetched and not yet taken,
// so a byte that a reader looks at twice is still there; once taken it is gone from the device.
#pragma once

#include <functional>
#include <string_view>

#include "channels/channel.hpp"

namespace velinterp {

// What a device's open is told besides its name.
struct DeviceOpening {
  std::string_view parameters;  // what follows the device name: a serial port's list
  // Whether another channel has this serial port open.
  std::function<bool(int port)> serial_port_in_use;
};

class NamedDeviceChannel : public Channel {
 public:
  using Channel::Channel;
  // Opens the device; a device whose part the table was not given fails with 68.
  virtual void open(const DeviceOpening& opening, FailureLocation at) = 0;
};

}  // namespace velinterp
