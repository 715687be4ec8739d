// The names a user can type instead of a file name to reach one of the program's own devices.
//
// The first DEVICE_NAME_LENGTH characters of the prepared (upper-cased) name are compared with
// each entry of DEVICE_NAMES in order; whatever follows them is ignored here (for a serial
// port it is the parameter list). "LPT1" without the colon is no device name.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "channels/channel_kind.hpp"

namespace velinterp {

inline constexpr std::size_t DEVICE_NAME_LENGTH = 5;
inline constexpr std::string_view DEVICE_NAMES =
    "NULL:KYBD:SCRN:CONS:LPT1:LPT2:LPT3:COM1:COM2:COM3:COM4:";

struct NamedDevice {
  ChannelKind kind = ChannelKind::null_device;
  int port = 0;  // printers and serial ports: 1 for LPT1: and COM1:; 0 for the others
};

std::optional<NamedDevice> match_device_name(std::string_view prepared_name);

// The directions in which a named device may be opened; the others fail with 54.
bool device_allows(ChannelKind kind, ChannelDirection direction);

}  // namespace velinterp
