// One finding of a check, and how it shows the texts and numbers that the program reads.
//
// A finding tells what a run will read at a place in a file, not what the user may have
// meant. Texts from a file are shown as the console shows them: each byte as its code page 437
// character, so that no byte of a file reaches the terminal as a control character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velinterp {

struct Finding {
  std::size_t line = 0;  // 1-based; 0 for the file as a whole
  std::string message;
};

// The longest text shown in a finding; a longer one is cut and ends in "...".
inline constexpr std::size_t SHOWN_TEXT_LIMIT = 60;

// The text's bytes as code page 437 characters in UTF-8 (a file name in a finding).
std::string shown_text(std::string_view text);
// The text between double quotes, its bytes as code page 437 characters in UTF-8.
std::string quoted(std::string_view text);
// The shortest decimal text that reads back as this double ("45.9", "-0", "1e+300").
std::string shown_number(double value);
// Whether the text is a number as a whole: number_from_text takes all of it, and it has
// digits, so that its value is what it says.
bool is_whole_number(std::string_view text);

}  // namespace velinterp
