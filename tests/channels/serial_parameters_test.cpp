/*
 * Gives parameter lists to read_serial_parameters, whose result tests false for a list it cannot
 * read. Two tables run through accepted and refused spellings. The last test looks at the settings
 * that come out, both for a full list and for one that leaves items out.
 */
#include "channels/serial_parameters.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace velinterp {
namespace {

constexpr std::string_view READABLE[] = {
    "",
    "9600",
    "9600,N,8,1",
    "9600,N,8,1,LF",
    " 1200 , E , 7 , 2 ",
    ",,,,LF",
    "300,,,2",
    "115200,O,5,1,RS,CS,DS,CD,LF,PE,DT,IR,FE,ME",
    "2400,S,6,1,CS1000,DS0,CD65535",
    "4800,M",
};

// An empty item is accepted among the first four, as in "300,,,2", but the comma that ends
// "9600,N,8,1," is refused. CS65536 is one above the 65535 that the readable CD65535 reaches.
constexpr std::string_view UNREADABLE[] = {
    "X",
    "9601",
    "-9600",
    "9600,X",
    "9600,NO",
    "9600,N,9",
    "9600,N,4",
    "9600,N,8,3",
    "9600,N,8,1.5",
    "9600,N,8,1,XX",
    "9600,N,8,1,",
    "9600,N,8,1,LF2",
    "9600,N,8,1,CS65536",
    "9600,N,8,1,LF X",
    "99999999",
};

TEST(SerialParameters, ReadableLists) {
  for (std::string_view list : READABLE)
    EXPECT_TRUE(read_serial_parameters(list)) << list;
}

TEST(SerialParameters, UnreadableLists) {
  for (std::string_view list : UNREADABLE)
    EXPECT_FALSE(read_serial_parameters(list)) << list;
}

TEST(SerialParameters, ItemsBecomeSettingsAndLeftOutOnesKeepThePort) {
  const auto full = read_serial_parameters("19200,E,7,2,LF,CS,RS,PE");
  // ASSERT ends the test here if the list was refused, before the lines below dereference the
  // result.
  ASSERT_TRUE(full);
  EXPECT_EQ(full->settings.speed, 19200u);
  EXPECT_EQ(full->settings.parity, SerialParity::even);
  EXPECT_EQ(full->settings.data_bits, 7);
  EXPECT_EQ(full->settings.stop_bits, 2);
  EXPECT_TRUE(full->line_feed_after_cr);
  EXPECT_TRUE(full->settings.hardware_handshake);
  EXPECT_TRUE(full->settings.request_to_send_off);
  EXPECT_TRUE(full->settings.check_parity);

  const auto sparse = read_serial_parameters(",O");
  ASSERT_TRUE(sparse);
  EXPECT_FALSE(sparse->settings.speed);
  EXPECT_EQ(sparse->settings.parity, SerialParity::odd);
  EXPECT_FALSE(sparse->settings.data_bits);
  EXPECT_FALSE(sparse->settings.stop_bits);
  EXPECT_FALSE(sparse->line_feed_after_cr);
  EXPECT_FALSE(sparse->settings.hardware_handshake);
}

}  // namespace
}  // namespace velinterp
