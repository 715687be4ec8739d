/*
 * Builds the banner while compiling, as fixed-width character arrays, and exposes it as views that
 * the display routine prints line by line. Two helpers make every line: one fills the space
 * between two edges, the other puts a text into the box formed that way. A line of the wrong inner
 * length therefore never reaches a running program.
 */
#include "driver/welcome_screen.hpp"

#include "channels/failure_locations.hpp"

namespace velinterp {

namespace {

using BannerLine = std::array<char, BANNER_LINE_WIDTH>;

constexpr char LIGHT_SHADE = '\xB0';
constexpr char LOWER_HALF_BLOCK = '\xDC';
// The line width of 79 less three characters of frame on each side.
constexpr std::size_t FRAME_INNER_WIDTH = 73;

// The left part, the fill repeated, the right part: one whole line.
constexpr BannerLine filled_line(std::string_view left, char fill, std::string_view right) {
  BannerLine line{};
  line.fill(fill);
  for (std::size_t i = 0; i < left.size(); ++i)
    line[i] = left[i];
  for (std::size_t i = 0; i < right.size(); ++i) {
    // The right part is set flush with the end: three characters in a line of 79 take indexes 76
    // to 78. It is copied last, so it would overwrite a left part that reached that far.
    line[BANNER_LINE_WIDTH - right.size() + i] = right[i];
  }
  return line;
}

// A line inside the box: light shade, blank, full block, the inner part, and the same
// mirrored. An inner part of the wrong length stops the build.
constexpr BannerLine framed_line(std::string_view inner) {
  // The lines are constant expressions, and a throw reached while evaluating one is a compile
  // error.
  if (inner.size() != FRAME_INNER_WIDTH)
    throw "a framed banner line needs 73 inner characters";
  BannerLine line = filled_line("\xB0 \xDB", ' ', "\xDB \xB0");
  for (std::size_t i = 0; i < inner.size(); ++i)
    line[3 + i] = inner[i];
  return line;
}

constexpr std::string_view STATIONS_HEADER_NOTE =
    "         - First line: Arbitrary text as a header (without any comma!)   ";

// A hexadecimal escape swallows every hexadecimal digit after it, so the blank behind each \xF8
// also ends the escape. Too many lines stop the build, but missing ones would be filled with zero
// characters without a message.
constexpr std::array<BannerLine, BANNER_LINE_COUNT> BANNER_TEXT = {
    filled_line("", LIGHT_SHADE, ""),
    filled_line("\xB0 ", LOWER_HALF_BLOCK, " \xB0"),
    framed_line("                                                                         "),
    framed_line("   Interpolation of Station Velocities from a 1\xF8 x 1\xF8 Geographic Grid    "),
    framed_line("   ------------------------------------------------------------------    "),
    framed_line("                                                                         "),
    framed_line("   The program interpolates horizontal velocities from a given 1\xF8 grid   "),
    framed_line("   Two input files are required: 1. Grid file with name 'VELOGRID.TXT'   "),
    framed_line(STATIONS_HEADER_NOTE),
    framed_line("         - Following : latitude, longitude, S-N velocity, W-E velocity   "),
    framed_line("   2. Stations to be interpolated (8 characters file name or keyboard)   "),
    framed_line(STATIONS_HEADER_NOTE),
    framed_line("         - Following : name, latit. long. of points to be interpolated   "),
    framed_line("                       -->   name has to be followed by a comma!   <--   "),
    framed_line("                                                                         "),
    filled_line("\xB0 \xDB", LOWER_HALF_BLOCK, "\xDB \xB0"),
    filled_line("\xB0", ' ', "\xB0"),
    filled_line("", LIGHT_SHADE, ""),
};

constexpr std::array<std::string_view, BANNER_LINE_COUNT> banner_views() {
  std::array<std::string_view, BANNER_LINE_COUNT> views{};
  for (std::size_t i = 0; i < BANNER_LINE_COUNT; ++i) {
    // The arrays have no terminating zero, so each view needs its length. The views stay valid
    // because the text has static storage.
    views[i] = std::string_view(BANNER_TEXT[i].data(), BANNER_TEXT[i].size());
  }
  return views;
}

}  // namespace

const std::array<std::string_view, BANNER_LINE_COUNT> BANNER_LINES = banner_views();

void show_welcome_screen(Console& console, LinePrinter& printer) {
  console.set_up_screen();
  for (std::string_view line : BANNER_LINES) {
    printer.print_text(PrintTarget::console(), line, AT_WELCOME_SCREEN);
    printer.end_line(PrintTarget::console(), AT_WELCOME_SCREEN);
  }
  printer.end_line(PrintTarget::console(), AT_WELCOME_SCREEN);
}

}  // namespace velinterp
