/*
 * Appends the glyph of each byte in turn, after what the string already holds.
 */
#include "output/text_as_utf8.hpp"

#include <cstdint>

#include "platform/cp437.hpp"

namespace velinterp {

void append_text_as_utf8(std::string& out, std::string_view cp437_text) {
  for (const char byte : cp437_text) {
    append_cp437_glyph(out, static_cast<std::uint8_t>(byte));
  }
}

}  // namespace velinterp
