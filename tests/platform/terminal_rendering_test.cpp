/*
 * Checks the bytes sent to a terminal, and what they look like once a simulated screen has
 * interpreted them. Calls go straight to the rendering or through the console on top of it; both
 * end in one string, from which take() cuts the new part. The earlier tests compare that string
 * directly, the last two feed it to a VtScreen and read back text, cursor and colours. The screen
 * needs every piece in order, since each sequence acts on the state left by the ones before.
 */
#include "platform/terminal_rendering.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "output/console.hpp"
#include "platform/cp437.hpp"
#include "support/vt_screen.hpp"

namespace velinterp {
namespace {

using test_support::BLUE;
using test_support::BRIGHT_YELLOW;
using test_support::DEFAULT_COLOUR;
using test_support::VtScreen;

class StringSink : public OutputSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write_all(std::string_view bytes) override { out_ += bytes; }

 private:
  std::string& out_;
};

struct Rendered {
  explicit Rendered(bool colours = true)
      : rendering(std::make_unique<StringSink>(out), colours), console(rendering) {}
  // What was sent since the last call.
  std::string take() {
    // Output is buffered, so without the flush the newest bytes would be missing here and turn up
    // in the next piece.
    rendering.flush();
    std::string sent = out.substr(taken);
    taken = out.size();
    return sent;
  }

  // Must stay declared before rendering, whose sink keeps a reference to it: members are built in
  // this order and destroyed in reverse.
  std::string out;
  std::size_t taken = 0;
  TerminalRendering rendering;
  Console console;
};

TEST(TerminalRenderingTest, EachOperationSendsItsSequence) {
  Rendered r;
  r.rendering.set_up_screen();
  EXPECT_EQ(r.take(), "\x1b[0;93;44m\x1b[2J\x1b[H\x1b[?25l");
  r.rendering.next_row();
  EXPECT_EQ(r.take(), "\r\n");
  r.rendering.step_back_and_blank(false);
  EXPECT_EQ(r.take(), "\b \b");
  // Going back across a row start names column 80 outright, since the right edge may lie further
  // out. It is named again after the blank, which on a wider terminal has moved the cursor to
  // column 81.
  r.rendering.step_back_and_blank(true);
  EXPECT_EQ(r.take(), "\x1b[A\x1b[80G \x1b[80G");
  r.rendering.show_cursor_for_typing(true);
  EXPECT_EQ(r.take(), "\x1b[?25h");
  r.rendering.show_cursor_for_typing(false);
  EXPECT_EQ(r.take(), "\x1b[?25l");
  r.rendering.begin_failure_colours();
  EXPECT_EQ(r.take(), "\x1b[0m");
  r.rendering.restore();
  EXPECT_EQ(r.take(), "\x1b[0m\x1b[?25h");
  // A second restore sends nothing.
  r.rendering.restore();
  EXPECT_EQ(r.take(), "");
}

TEST(TerminalRenderingTest, WithoutColoursNoGraphicRenditionIsSent) {
  // A missing value and an empty one both leave the colours on.
  EXPECT_TRUE(colours_wanted(nullptr));
  EXPECT_TRUE(colours_wanted(""));
  EXPECT_FALSE(colours_wanted("1"));

  Rendered r(false);
  r.rendering.set_up_screen();
  EXPECT_EQ(r.take(), "\x1b[2J\x1b[H\x1b[?25l");
  r.rendering.begin_failure_colours();
  EXPECT_EQ(r.take(), "");
  r.rendering.restore();
  EXPECT_EQ(r.take(), "\x1b[?25h");
}

TEST(TerminalRenderingTest, EveryByteIsItsGlyphAndNoneIsAControlCharacter) {
  Rendered r;
  std::string expected;
  for (int byte = 0; byte < 256; ++byte) {
    r.rendering.show_character(static_cast<std::uint8_t>(byte));
    append_cp437_glyph(expected, static_cast<std::uint8_t>(byte));
  }
  const std::string sent = r.take();
  EXPECT_EQ(sent, expected);
  for (const char c : sent) {
    // Where char is signed, the bytes of multi-byte glyphs would be negative and wrongly count as
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int(byte);
  }
}

TEST(TerminalRenderingTest, OutputGoesOutAtEachRowChangeOrWhenTheBufferIsFull) {
  Rendered r;
  r.console.print_text("abc");
  // These checks read out directly because take() would flush and hide when the output really
  // leaves.
  EXPECT_EQ(r.out, "");
  r.console.end_line();
  EXPECT_EQ(r.out, "abc\r\n");
  r.console.print_text("d");
  EXPECT_EQ(r.out, "abc\r\n");
  // With the "d" still waiting this is one character more than the limit, and no row change helps
  // to send it.
  for (std::size_t i = 0; i < TERMINAL_RENDERING_BUFFER_LIMIT; ++i) {
    r.rendering.show_character('x');
  }
  EXPECT_GE(r.out.size(), TERMINAL_RENDERING_BUFFER_LIMIT);
}

// The console model on terminals of several widths: wider ones must look like 80 columns,
// including Backspace across the start of a row.
TEST(TerminalRenderingTest, AnyWidthFromEightyColumnsShowsTheEightyColumnScreen) {
  for (const int width : {80, 100, 132}) {
    SCOPED_TRACE(width);
    Rendered r;
    VtScreen screen(25, width);
    r.console.set_up_screen();
    r.console.print_text(std::string(79, 'a'));
    r.console.end_line();
    // Eighty characters fill row 2 and five go to row 3. The console is not told the width, so the
    // break after column 80 has to come from what it sends.
    for (int i = 0; i < 85; ++i) {
      r.console.echo_character('b');
    }
    screen.feed(r.take());
    EXPECT_EQ(screen.row_text(1), std::string(79, 'a'));
    EXPECT_EQ(screen.row_text(2), std::string(80, 'b'));
    EXPECT_EQ(screen.row_text(3), "bbbbb");

    // Five erasures empty row 3; the sixth crosses back and blanks column 80 of row 2, where the
    // cursor must stay so that the "c" lands there.
    for (int i = 0; i < 6; ++i) {
      r.console.erase_previous_character();
    }
    screen.feed(r.take());
    EXPECT_EQ(screen.row_text(2), std::string(79, 'b'));
    EXPECT_EQ(screen.row_text(3), "");
    EXPECT_EQ(screen.cursor_row(), 2);
    EXPECT_EQ(screen.cursor_column(), 80);

    r.console.echo_character('c');
    r.console.echo_character('d');
    screen.feed(r.take());
    EXPECT_EQ(screen.row_text(2), std::string(79, 'b') + "c");
    EXPECT_EQ(screen.row_text(3), "d");
    EXPECT_EQ(screen.cursor_row(), 3);
    EXPECT_EQ(screen.cursor_column(), 2);
    EXPECT_TRUE(screen.foreign().empty());
  }
}

TEST(TerminalRenderingTest, TheScreenIsYellowOnBlueAndTheFailureMessageInDefaultColours) {
  Rendered r;
  VtScreen screen(25, 80);
  screen.feed("old text");
  r.console.set_up_screen();
  for (int line = 1; line <= 30; ++line) {
    r.console.print_text("line " + std::to_string(line));
    r.console.end_line();
  }
  screen.feed(r.take());
  // Thirty lines on 25 rows: lines 7 to 30, then the empty row that the last line end opened.
  EXPECT_EQ(screen.row_text(1), "line 7");
  EXPECT_EQ(screen.row_text(24), "line 30");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Rows opened by scrolling must be blue as well, not just those cleared at the start.
      ASSERT_EQ(screen.cell(row, column).background, BLUE) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cell(1, 1).foreground, BRIGHT_YELLOW);

  r.console.begin_failure_message();
  r.console.print_text("Error 53");
  r.rendering.restore();
  screen.feed(r.take());
  EXPECT_EQ(screen.row_text(25), "Error 53");
  EXPECT_EQ(screen.cell(25, 1).foreground, DEFAULT_COLOUR);
  EXPECT_EQ(screen.cell(25, 1).background, DEFAULT_COLOUR);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.foreground(), DEFAULT_COLOUR);
  EXPECT_EQ(screen.background(), DEFAULT_COLOUR);
}

}  // namespace
}  // namespace velinterp
