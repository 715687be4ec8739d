// The PC keyboard's scan codes of the keys that have no character code, for the terminal's
// escape sequences that name them.
//
// A program reading the keyboard device gets such a key as the byte 0 followed by its scan
// code: Up 0x48, F1 0x3B and so on, with their own codes when Shift, Ctrl or Alt is held
// (Ctrl+Left 0x73, Alt+F1 0x68), and Alt with a letter or digit as that key's scan code. A
// sequence that names no such key gives scan code 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace velinterp {

// The Left arrow key, which the typed-line editor also knows as such.
inline constexpr std::uint8_t LEFT_ARROW_SCAN_CODE = 0x4B;

// A control sequence ESC [ parameters final, or ESC O final (then without parameters). The
// second parameter tells the keys held, as xterm counts them: 1 + 1 for Shift + 2 for Alt + 4
// for Ctrl.
std::uint8_t scan_code_of_sequence(std::string_view parameters, std::uint8_t final_byte);
// ESC [ [ and a letter: the Linux console's F1 to F5.
std::uint8_t scan_code_of_console_function_key(std::uint8_t letter);
// Alt held with the key of this character.
std::uint8_t scan_code_with_alt(std::uint8_t character);

}  // namespace velinterp
