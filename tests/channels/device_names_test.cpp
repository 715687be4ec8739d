#include "channels/device_names.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace velinterp {
namespace {

struct NameCase {
  std::string_view prepared;
  bool device;
  ChannelKind kind;
  int port;
};
constexpr NameCase NAME_CASES[] = {
    {"NULL:", true, ChannelKind::null_device, 0},
    {"KYBD:", true, ChannelKind::keyboard, 0},
    {"SCRN:", true, ChannelKind::screen, 0},
    {"CONS:", true, ChannelKind::console, 0},
    {"LPT1:", true, ChannelKind::printer, 1},
    {"LPT3:", true, ChannelKind::printer, 3},
    {"COM2:", true, ChannelKind::serial, 2},
    {"COM4:", true, ChannelKind::serial, 4},
    // Whatever follows the five characters is not looked at here.
    {"COM1:9600,N,8,1", true, ChannelKind::serial, 1},
    {"LPT2:REPORT.TXT", true, ChannelKind::printer, 2},
    // Not device names: no colon, too short, a port that does not exist, a blank in front,
    // small letters (the prepared name has capitals only).
    {"LPT1", false, {}, 0},
    {"NUL:", false, {}, 0},
    {"LPT4:", false, {}, 0},
    {"COM0:", false, {}, 0},
    {" NULL:", false, {}, 0},
    {"null:", false, {}, 0},
    {"", false, {}, 0},
};

TEST(DeviceNames, TheFirstFiveCharactersSelectADevice) {
  for (const NameCase& c : NAME_CASES) {
    const std::optional<NamedDevice> device = match_device_name(c.prepared);
    ASSERT_EQ(device.has_value(), c.device) << c.prepared;
    if (device) {
      EXPECT_EQ(device->kind, c.kind) << c.prepared;
      EXPECT_EQ(device->port, c.port) << c.prepared;
    }
  }
}

TEST(DeviceNames, DirectionsEachDeviceAllows) {
  using enum ChannelKind;
  for (const ChannelKind kind : {null_device, screen, console, printer}) {
    EXPECT_TRUE(device_allows(kind, ChannelDirection::output));
    EXPECT_FALSE(device_allows(kind, ChannelDirection::input));
  }
  EXPECT_TRUE(device_allows(keyboard, ChannelDirection::input));
  EXPECT_FALSE(device_allows(keyboard, ChannelDirection::output));
  EXPECT_TRUE(device_allows(serial, ChannelDirection::input));
  EXPECT_TRUE(device_allows(serial, ChannelDirection::output));
}

}  // namespace
}  // namespace velinterp
