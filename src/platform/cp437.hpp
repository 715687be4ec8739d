// Code page 437, the character set of the program's texts, and its Unicode characters.
//
// The screen shows every byte as its glyph (0x01 a smiling face, 0xB0 a light shade, 0xF8 a
// degree sign); file names reach the file system with their bytes from 0x80 up as UTF-8; keys
// typed in UTF-8 come back to their byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velinterp {

// The Unicode character shown for a byte; 0x00 is a blank, 0x01 to 0x1F and 0x7F are the
// code page's symbols.
char32_t cp437_code_point(std::uint8_t byte);

// Appends the UTF-8 of the byte's glyph.
void append_cp437_glyph(std::string& out, std::uint8_t byte);

// A file name for the file system: bytes below 0x80 unchanged, the rest as UTF-8.
std::string cp437_name_to_utf8(std::string_view name);

// The byte whose character this is: below 0x80 the ASCII byte itself, otherwise the byte the
// code page shows as this character (0x01 for a smiling face, 0x81 for u with diaeresis);
// none when the code page has no such character.
std::optional<std::uint8_t> cp437_byte_of(char32_t code_point);

}  // namespace velinterp
