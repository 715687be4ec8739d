// The failure numbers of the character devices' refusals, and the devices themselves as a
// device channel reaches them.
#pragma once

#include "channels/device_access.hpp"
#include "channels/run_error.hpp"
#include "platform/character_devices.hpp"

namespace velinterp {

[[noreturn]] void raise_port_failure(PortCondition condition, FailureLocation at);
// The same for a port's result; a write that the system refused (a serial port's) fails with
// the file system's number for it, as a file's write would.
[[noreturn]] void raise_port_failure(const PortResult<Done>& result, FailureLocation at);

// The machine's character devices; 68 when the table was given none.
CharacterDevices& character_devices(const DeviceAccess& access, FailureLocation at);

}  // namespace velinterp
