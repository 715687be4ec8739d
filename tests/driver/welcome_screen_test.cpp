/*
 * Checks the banner byte by byte in code page 437 and then the screen that is drawn from it. The
 * banner tests read the constant table through two small helpers that number the lines from 1, as
 * the screen rows are numbered. The last test sends the banner through a real console and line
 * printer into a recording rendering, so both the characters written and the final cursor position
 * can be compared. The bytes stay unconverted here.
 */
#include "driver/welcome_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "channels/channel_table.hpp"
#include "output/console.hpp"
#include "output/line_printing.hpp"
#include "support/empty_file_system.hpp"
#include "support/recording_rendering.hpp"

namespace velinterp {
namespace {

constexpr char LIGHT_SHADE = '\xB0';
constexpr char FULL_BLOCK = '\xDB';
constexpr char LOWER_HALF_BLOCK = '\xDC';
constexpr char DEGREE_SIGN = '\xF8';

// Lines count from 1. at() checks the range, so a wrong number, 0 included, throws instead of
// reading outside the table.
std::string line(std::size_t number) {
  return std::string(BANNER_LINES.at(number - 1));
}

// The inner part of a framed line, between "\xB0 \xDB" and "\xDB \xB0".
std::string inner_part(std::size_t number) {
  return line(number).substr(3, 73);
}

TEST(WelcomeBanner, EveryLineIs79BytesAndTheBoxIsClosed) {
  for (std::size_t number = 1; number <= BANNER_LINE_COUNT; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(line(number).size(), 79u);
    EXPECT_EQ(line(number).front(), LIGHT_SHADE);
    EXPECT_EQ(line(number).back(), LIGHT_SHADE);
  }
  EXPECT_EQ(line(1), std::string(79, LIGHT_SHADE));
  EXPECT_EQ(line(18), std::string(79, LIGHT_SHADE));
  EXPECT_EQ(line(2), "\xB0 " + std::string(75, LOWER_HALF_BLOCK) + " \xB0");
  EXPECT_EQ(line(16), "\xB0 \xDB" + std::string(73, LOWER_HALF_BLOCK) + "\xDB \xB0");
  EXPECT_EQ(line(17), "\xB0" + std::string(77, ' ') + "\xB0");
  for (std::size_t number = 3; number <= 15; ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(line(number).substr(0, 3), std::string("\xB0 ") + FULL_BLOCK);
    EXPECT_EQ(line(number).substr(76), std::string(1, FULL_BLOCK) + " \xB0");
  }
}

TEST(WelcomeBanner, TextsStandWhereTheBoxPutsThem) {
  EXPECT_EQ(inner_part(3), std::string(73, ' '));
  EXPECT_EQ(inner_part(6), std::string(73, ' '));
  EXPECT_EQ(inner_part(15), std::string(73, ' '));
  EXPECT_EQ(inner_part(5), "   " + std::string(66, '-') + "    ");
  EXPECT_EQ(inner_part(8),
            "   Two input files are required: 1. Grid file with name 'VELOGRID.TXT'   ");
  EXPECT_EQ(inner_part(9),
            "         - First line: Arbitrary text as a header (without any comma!)   ");
  EXPECT_EQ(inner_part(10),
            "         - Following : latitude, longitude, S-N velocity, W-E velocity   ");
  EXPECT_EQ(inner_part(11),
            "   2. Stations to be interpolated (8 characters file name or keyboard)   ");
  // Both input files begin with a free header line, so the same text is shown for each.
  EXPECT_EQ(line(12), line(9));
  EXPECT_EQ(inner_part(13),
            "         - Following : name, latit. long. of points to be interpolated   ");
  EXPECT_EQ(inner_part(14),
            std::string(23, ' ') + "-->   name has to be followed by a comma!   <--   ");
}

TEST(WelcomeBanner, DegreeSignsFollowTheDigitOne) {
  EXPECT_EQ(inner_part(4),
            "   Interpolation of Station Velocities from a 1\xF8 x 1\xF8 Geographic Grid    ");
  EXPECT_EQ(inner_part(7),
            "   The program interpolates horizontal velocities from a given 1\xF8 grid   ");
  std::size_t degree_signs = 0;
  for (std::size_t number = 1; number <= BANNER_LINE_COUNT; ++number) {
    const std::string text = line(number);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != DEGREE_SIGN)
        continue;
      ++degree_signs;
      // Stops the test before i - 1 could wrap round at the start of a line.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '1') << "line " << number;
    }
  }
  EXPECT_EQ(degree_signs, 3u);
}

TEST(WelcomeScreen, ClearsTheScreenAndLeavesRowsNineteenAndTwentyEmpty) {
  test_support::EmptyFileSystem files;
  test_support::RecordingRendering screen;
  Console console(screen);
  ChannelTable channels(files);
  LinePrinter printer(console, channels);

  show_welcome_screen(console, printer);

  EXPECT_EQ(screen.set_up_count(), 1);
  std::string expected;
  for (std::string_view banner_line : BANNER_LINES)
    (expected += banner_line) += '\n';
  EXPECT_EQ(screen.transcript(), expected + "\n");
  // Eighteen banner lines leave the cursor at row 19, and the empty line moves it on to row 20.
  EXPECT_EQ(console.row(), 20);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(screen.screen_row(19), "");
  EXPECT_EQ(screen.screen_row(18), line(18));
}

}  // namespace
}  // namespace velinterp
