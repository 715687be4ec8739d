// The bytes that end a line. The program ends the lines it writes to files and devices with
// CR LF; keys and files that it reads end a line with CR, LF or CR LF alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace velinterp {

inline constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
inline constexpr std::uint8_t LINE_FEED = 0x0A;
inline constexpr std::string_view CR_LF = "\r\n";

}  // namespace velinterp
