/*
 * Drives a Console over a recording rendering and checks the position the console reports against
 * the characters that arrive on an 80 by 25 screen. Rows and columns count from 1, and a character
 * in column 80 moves the cursor to the next row at once. A text too long for the rest of the row
 * but not for a whole row starts on a new one. The break flag lives outside the fixture, so set-up
 * and tear-down both clear it.
 */
#include "output/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "channels/program_end.hpp"
#include "support/recording_rendering.hpp"

namespace velinterp {
namespace {

using test_support::RecordingRendering;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_break();
    console.set_up_screen();
  }
  // A requested break outlives the fixture, and the line end and echo test leaves it set on
  // purpose, so it must not leak into the next test.
  void TearDown() override { clear_break(); }

  // Moves the cursor to a column of the current row.
  void move_to_column(int column) { console.print_text(std::string(column - 1, '.')); }

  // Declared before the console, which is built from it: members are constructed in order of
  // declaration.
  RecordingRendering screen;
  Console console{screen};
};

TEST_F(ConsoleTest, SetUpLeavesTheCursorAtTheTopLeft) {
  console.print_text("abc");
  console.end_line();
  console.set_up_screen();
  // SetUp has already set the screen up once, so the call above is the second.
  EXPECT_EQ(screen.set_up_count(), 2);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(screen.screen_row(1), "");
}

// One row of the table: where the cursor stands, how long the text is and where the cursor must
// end up.
struct FitCase {
  int column;          // cursor column before the text
  std::size_t length;  // of the text
  bool new_row_first;  // the fit rule ends the line before the text
  int row_after;
  int column_after;
};

TEST_F(ConsoleTest, TextThatDoesNotFitOnTheRowButOnAWholeRowStartsANewRow) {
  // With the cursor in column 2, 79 columns are left. A text of 79 fills them and wraps to row 2,
  // while one of 80 starts on row 2, fills it and wraps to row 3. A text of 81 from column 41 puts
  // 40 characters on row 1 and 41 on row 2, so the cursor ends in column 42.
  constexpr FitCase CASES[] = {
      {1, 80, false, 2, 1},   // a whole row, wrapping after column 80
      {1, 79, false, 1, 80},  // a banner line ends in column 79
      {2, 79, false, 2, 1},   // ends exactly in column 80
      {2, 80, true, 3, 1},    // one column short: a new row first, then the wrap
      {80, 1, false, 2, 1},   {80, 3, true, 2, 4},    // "%12" with the cursor in column 80
      {41, 81, false, 2, 42},                         // too long for any row: starts at the cursor
      {1, 81, false, 2, 2},   {80, 0, false, 1, 80},  // an empty text shows nothing
  };
  for (const FitCase& c : CASES) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << ", length " << c.length);
    console.set_up_screen();
    // Counts on the cursor being in column 1 after the set-up: column 80 takes 79 dots, column 1
    // an empty text.
    move_to_column(c.column);
    const std::string text(c.length, 'x');
    console.print_text(text);
    EXPECT_EQ(console.row(), c.row_after);
    EXPECT_EQ(console.column(), c.column_after);
    const std::string first_row_dots(c.column - 1, '.');
    EXPECT_EQ(screen.screen_row(1).substr(0, c.column - 1), first_row_dots);
    // The final position alone would not show where the text began, so these cases also check that
    // row 1 holds just the dots and row 2 the whole text.
    if (c.new_row_first) {
      EXPECT_EQ(screen.screen_row(1), first_row_dots);
      EXPECT_EQ(screen.screen_row(2), text);
    }
    // The console keeps its own position; it has to agree with where the recorded output really
    // left the cursor.
    EXPECT_EQ(screen.cursor_row(), console.row());
    EXPECT_EQ(screen.cursor_column(), console.column());
    EXPECT_FALSE(screen.out_of_screen());
  }
}

// The 80th character already moves the cursor to row 2, so the line end closes that empty row and
// "next" lands on row 3.
TEST_F(ConsoleTest, EightyCharacterLineFollowedByALineEndLeavesAnEmptyRow) {
  console.print_text(std::string(80, 'a'));
  console.end_line();
  console.print_text("next");
  EXPECT_EQ(screen.screen_row(1), std::string(80, 'a'));
  EXPECT_EQ(screen.screen_row(2), "");
  EXPECT_EQ(screen.screen_row(3), "next");
}

// After 79 characters the cursor is still on row 1, in column 80, so the line end leads straight
// to row 2.
TEST_F(ConsoleTest, SeventyNineCharacterLineFollowedByALineEndLeavesNoEmptyRow) {
  console.print_text(std::string(79, 'a'));
  console.end_line();
  console.print_text("next");
  EXPECT_EQ(screen.screen_row(2), "next");
}

TEST_F(ConsoleTest, LastPieceOfAnEightyTwoCharacterStationLineMovesToTheNextRow) {
  // Eight pieces fill columns 1 to 79; the ninth, "%12", does not fit in column 80.
  const std::string pieces[] = {"STA1    ",    " %1047.100", "  %12345.678",
                                "  %123.4567", "   0.0150",  "  -0.0050",
                                "   0.0100",   "   0.0210",  "  "};
  std::string first_row;
  for (const std::string& piece : pieces)
    first_row += piece;
  ASSERT_EQ(first_row.size(), 79u);
  for (const std::string& piece : pieces)
    console.print_text(piece);
  ASSERT_EQ(console.column(), 80);
  console.print_text("%12");
  console.end_line();
  // The fit rule shows up as a real line end before "%12"; the second one comes from end_line and
  // leaves the cursor on row 3.
  EXPECT_EQ(screen.transcript(), first_row + "\n%12\n");
  EXPECT_EQ(console.row(), 3);
}

// A text of 100 is too long for any row, so it is split where it stands: 10 characters from column
// 71, then 80, then 10.
TEST_F(ConsoleTest, LongTextInTheMiddleOfARowWrapsAfterColumnEighty) {
  move_to_column(71);
  console.print_text(std::string(100, 'y'));
  EXPECT_EQ(screen.screen_row(1), std::string(70, '.') + std::string(10, 'y'));
  EXPECT_EQ(screen.screen_row(2), std::string(80, 'y'));
  EXPECT_EQ(screen.screen_row(3), std::string(10, 'y'));
  EXPECT_EQ(console.column(), 11);
}

// The text is ten bytes long, so the cursor ends in column 11; acting on the carriage return or
// line feed would have moved it elsewhere.
TEST_F(ConsoleTest, ControlBytesAreCharactersNotCommands) {
  const std::string text = "a\rb\nc\x07\x1b[2J";
  console.print_text(text);
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1 + static_cast<int>(text.size()));
  EXPECT_EQ(screen.screen_row(1), text);
}

TEST_F(ConsoleTest, TheCursorStaysOnTheLastRowWhileTheScreenScrolls) {
  for (int line = 1; line <= 30; ++line) {
    console.print_text("line " + std::to_string(line));
    console.end_line();
  }
  EXPECT_EQ(console.row(), 25);
  EXPECT_EQ(screen.screen_row(1), "line 7");
  EXPECT_EQ(screen.screen_row(24), "line 30");
  EXPECT_EQ(screen.screen_row(25), "");
}

TEST_F(ConsoleTest, BreakIsCheckedAtEveryTextEvenAnEmptyOneAndNothingIsShown) {
  for (const std::string_view text : {"", "abc"}) {
    SCOPED_TRACE(text);
    // Requested anew for each text, because the throwing print_text takes the flag back.
    request_break();
    try {
      console.print_text(text);
      ADD_FAILURE() << "no break";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, EndReason::break_key);
    }
    EXPECT_FALSE(break_requested());
  }
  EXPECT_EQ(screen.transcript(), "");
}

TEST_F(ConsoleTest, LineEndAndEchoDoNotLookAtTheBreakFlag) {
  request_break();
  console.end_line();
  console.echo_character('k');
  console.erase_previous_character();
  EXPECT_TRUE(break_requested());
  // Erasing is sent as backspace, blank, backspace: the blank overwrites the character and the
  // second step returns to its column.
  EXPECT_EQ(screen.transcript(), "\nk\b \b");
}

TEST_F(ConsoleTest, EchoWrapsAndErasingStepsBackAcrossTheRowStart) {
  move_to_column(79);
  // "a" goes to column 79, "b" to column 80, which wraps, and "c" to row 2, column 1.
  for (const char c : std::string("abc"))
    console.echo_character(static_cast<std::uint8_t>(c));
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 2);
  console.erase_previous_character();  // "c" at row 2, column 1
  console.erase_previous_character();  // "b" at row 1, column 80
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 80);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 80);
  EXPECT_EQ(screen.screen_row(1), std::string(78, '.') + "a");
  EXPECT_EQ(screen.screen_row(2), "");
  // The erased place in column 80 can be filled again, and filling it wraps as before.
  console.echo_character('z');
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 1);
}

// There is no earlier row to step back to, so not even a backspace may reach the rendering.
TEST_F(ConsoleTest, ErasingAtTheTopLeftCornerDoesNothing) {
  console.erase_previous_character();
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(screen.transcript(), "");
}

}  // namespace
}  // namespace velinterp
