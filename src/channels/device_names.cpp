/*
 * Turns the head of a typed name into a device kind and port number, and tells which directions
 * that kind accepts.
 */
#include "channels/device_names.hpp"

#include <array>

namespace velinterp {

namespace {

// In the order of DEVICE_NAMES.
constexpr std::array<NamedDevice, DEVICE_NAMES.size() / DEVICE_NAME_LENGTH> NAMED_DEVICES{{
    {ChannelKind::null_device, 0},
    {ChannelKind::keyboard, 0},
    {ChannelKind::screen, 0},
    {ChannelKind::console, 0},
    {ChannelKind::printer, 1},
    {ChannelKind::printer, 2},
    {ChannelKind::printer, 3},
    {ChannelKind::serial, 1},
    {ChannelKind::serial, 2},
    {ChannelKind::serial, 3},
    {ChannelKind::serial, 4},
}};

}  // namespace

std::optional<NamedDevice> match_device_name(std::string_view prepared_name) {
  const std::string_view head = prepared_name.substr(0, DEVICE_NAME_LENGTH);
  for (std::size_t entry = 0; entry < NAMED_DEVICES.size(); ++entry) {
    // Entry 4 covers characters 20 to 24, "LPT1:", and so gives printer port 1. A name shorter
    // than five characters leaves a shorter head, which equals no entry.
    if (DEVICE_NAMES.substr(entry * DEVICE_NAME_LENGTH, DEVICE_NAME_LENGTH) == head)
      return NAMED_DEVICES[entry];
  }
  return std::nullopt;
}

bool device_allows(ChannelKind kind, ChannelDirection direction) {
  switch (kind) {
    case ChannelKind::keyboard:
      return direction == ChannelDirection::input;
    case ChannelKind::serial:
      return true;
    // A kind without a case of its own is taken as output only.
    default:
      return direction == ChannelDirection::output;
  }
}

}  // namespace velinterp
