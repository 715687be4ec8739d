// The parameter list that follows "COM1:" to "COM4:" in a serial channel's name.
//
// Speed, parity, data bits and stop bits, separated by commas, each of them optional (an empty
// or missing item keeps the port's own setting), then options, one per item, out of "RS",
// "CS", "DS", "CD", "LF", "PE", "DT", "IR", "FE", "ME"; "CS", "DS" and "CD" may carry a time in
// milliseconds. Blanks around an item do not count. The list is read upper-cased, as the
// prepared name holds it. What the options do on this machine:
//   LF  a line end on the channel is CR LF instead of CR alone;
//   CS  bytes go out only while the other side is clear to send (hardware handshake);
//   RS  the request-to-send line is not raised;
//   PE  a received byte with a parity error is a receive fault;
//   DS, CD, DT, IR, FE, ME  accepted; a Linux serial driver has nothing for them to change.
#pragma once

#include <optional>
#include <string_view>

#include "platform/character_devices.hpp"

namespace velinterp {

struct SerialParameters {
  SerialSettings settings;
  bool line_feed_after_cr = false;  // the option LF
};

// None when the list cannot be read (the open then fails with 64).
std::optional<SerialParameters> read_serial_parameters(std::string_view list);

}  // namespace velinterp
