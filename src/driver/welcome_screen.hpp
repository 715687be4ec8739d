// The welcome screen: a framed banner that says what the program does and which input files
// it needs, shown on a freshly cleared screen before the first question.
//
// The banner is text in code page 437: 0xB0 light shade, 0xDB full block, 0xDC lower half
// block, 0xF8 degree sign. Every line is 79 characters, so none reaches the last column and
// none wraps.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "output/console.hpp"
#include "output/line_printing.hpp"

namespace velinterp {

inline constexpr std::size_t BANNER_LINE_COUNT = 18;
inline constexpr std::size_t BANNER_LINE_WIDTH = 79;

extern const std::array<std::string_view, BANNER_LINE_COUNT> BANNER_LINES;

// Sets up the screen, prints the banner lines, each as one text and a line end, and then
// one empty line.
void show_welcome_screen(Console& console, LinePrinter& printer);

}  // namespace velinterp
