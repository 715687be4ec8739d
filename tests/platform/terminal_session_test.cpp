// The program on a real terminal (a pseudo-terminal): the screen it draws, the keys it takes,
// the break key, and the terminal put back on every way out.
#include "platform/terminal_session.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "support/pty_runner.hpp"
#include "support/temp_dir.hpp"
#include "support/vt_screen.hpp"

namespace velinterp {
namespace {

using test_support::BLUE;
using test_support::BRIGHT_YELLOW;
using test_support::DEFAULT_COLOUR;
using test_support::PtyOptions;
using test_support::PtyProgram;
using test_support::TempDir;
using test_support::VtScreen;

constexpr std::string_view FIRST_QUESTION =
    "Enter coordinates file name for interpolation or k for keyboard: ";
constexpr std::string_view SECOND_QUESTION =
    "Enter file name for output of the interpolated point velocities: ";
constexpr std::string_view HEADING_QUESTION = "Enter heading text: ";
constexpr std::string_view STATION_QUESTION = "Enter station, phi lambda (stop with station=END): ";
constexpr std::string_view SCREEN_RESET = "\x1b[0m\x1b[?25h";
constexpr std::string_view SHOW_CURSOR_SEQUENCE = "\x1b[?25h";

constexpr std::string_view SMALL_GRID =
    "Test grid\r\n47, 8, 0.0166, 0.0194\r\n47, 9, 0.0166, 0.0196\r\n48, 8, 0.0164, 0.0193\r\n";

std::string repeated(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += text;
  }
  return out;
}

// A grid whose every scan takes a good part of a second: long enough for a key pressed after
// a typed answer to arrive while the station is still being computed.
std::string slow_grid() {
  std::string grid = "Slow grid\r\n";
  for (int i = 0; i < 400000; ++i) {
    grid += i % 2 == 0 ? "47.5, 8.5, 0.0166, 0.0194\r\n" : "46.5, 7.5, 0.0165, 0.0193\r\n";
  }
  return grid;
}

VtScreen screen_after(const PtyProgram& program, int rows = 25, int columns = 80) {
  VtScreen screen(rows, columns);
  screen.feed("text of the shell before the program\r\n");
  screen.feed(program.output());
  return screen;
}

int row_showing(const VtScreen& screen, std::string_view start, int rows = 25) {
  for (int row = rows; row >= 1; --row) {
    if (screen.row_text(row).starts_with(start)) {
      return row;
    }
  }
  return 0;
}

// Modes, colours and cursor as before the program; the status is the wait status.
void expect_terminal_put_back(PtyProgram& program) {
  EXPECT_TRUE(test_support::same_terminal_modes(program.modes_now(), program.modes_before()));
  // The screen reset comes last, followed at most by the line end that an ending signal gives
  // a row left open (as the terminal's output processing passes it on), or by standard
  // error's line in words.
  const std::string& output = program.output();
  const std::size_t reset = output.rfind(SCREEN_RESET);
  ASSERT_NE(reset, std::string::npos);
  const std::string after_reset = output.substr(reset + SCREEN_RESET.size());
  EXPECT_TRUE(after_reset.empty() || after_reset.find_first_not_of("\r\n") == std::string::npos ||
              (after_reset.starts_with("velinterp: ") && after_reset.ends_with("\n")))
      << after_reset;
  const VtScreen screen = screen_after(program);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.foreground(), DEFAULT_COLOUR);
  EXPECT_EQ(screen.background(), DEFAULT_COLOUR);
}

bool ended_normally(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TerminalSessionTest : public ::testing::Test {
 protected:
  TerminalSessionTest() { dir.write_file("velogrid.txt", SMALL_GRID); }

  // Answers the questions up to the station question of keyboard mode.
  void start_keyboard_mode(PtyProgram& program) {
    ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
    program.type("k\r");
    ASSERT_TRUE(program.wait_for_output(SECOND_QUESTION));
    program.type("out.txt\r");
    ASSERT_TRUE(program.wait_for_output(HEADING_QUESTION));
    program.type("Heading\r");
    ASSERT_TRUE(program.wait_for_output(STATION_QUESTION));
  }

  TempDir dir;
};

TEST_F(TerminalSessionTest, TheStartClearsTheScreenBlueWithTheBannerAndTheFirstQuestionOnRow21) {
  PtyProgram program(dir.path());
  ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));

  // While the program runs the keyboard is raw, but Ctrl+C still raises the break signal.
  const termios raw = program.modes_now();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);

  const VtScreen screen = screen_after(program);
  EXPECT_EQ(screen.row_text(1), repeated("\u2591", 79));
  EXPECT_EQ(screen.row_text(2), "\u2591 " + repeated("\u2584", 75) + " \u2591");
  EXPECT_NE(screen.row_text(4).find("Interpolation of Station Velocities from a 1\u00B0 x 1\u00B0"),
            std::string::npos);
  EXPECT_EQ(screen.row_text(18), repeated("\u2591", 79));
  EXPECT_EQ(screen.row_text(19), "");
  EXPECT_EQ(screen.row_text(20), "");
  EXPECT_EQ(screen.row_text(21), std::string(FIRST_QUESTION.substr(0, FIRST_QUESTION.size() - 1)));
  EXPECT_EQ(screen.cursor_row(), 21);
  EXPECT_EQ(screen.cursor_column(), static_cast<int>(FIRST_QUESTION.size()) + 1);
  EXPECT_TRUE(screen.cursor_visible());
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.cell(row, column).background, BLUE) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cell(1, 1).foreground, BRIGHT_YELLOW);
  EXPECT_EQ(screen.cell(21, 1).foreground, BRIGHT_YELLOW);
  EXPECT_FALSE(screen.alternate_screen_used());
  EXPECT_TRUE(screen.foreign().empty());

  program.type("n\r");
  ASSERT_TRUE(program.wait_for_output("o.k.? "));
  program.type("yes\r");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));
  expect_terminal_put_back(program);
  const VtScreen end = screen_after(program);
  // Everything stays on the screen after the end, in yellow on blue.
  const int end_row = row_showing(end, "END");
  ASSERT_GT(end_row, 0);
  EXPECT_EQ(end.row_text(end_row - 1),
            "- File name 'n' stops the program without any computation, o.k.? yes");
  EXPECT_EQ(end.cell(end_row, 1).foreground, BRIGHT_YELLOW);
  EXPECT_EQ(end.cell(end_row, 1).background, BLUE);
  EXPECT_EQ(end.row_text(1), repeated("\u2591", 79));
}

// On a wide terminal the answer wraps after column 80 as on the 80-column screen; Backspace
// (DEL and BS), the Left arrow and Esc take typed characters back across the row start.
TEST_F(TerminalSessionTest, TypedAnswerCorrectedWithBackspaceLeftArrowAndEscOnAWideTerminal) {
  PtyProgram program(dir.path(), PtyOptions{25, 120, {}});
  start_keyboard_mode(program);
  const int prompt_length = static_cast<int>(STATION_QUESTION.size());

  // The answer runs on to column 9 of the next row.
  const int on_first_row = 80 - prompt_length;
  program.type(std::string(on_first_row + 7, 'x') + "YZ");
  ASSERT_TRUE(program.wait_for_output("YZ"));
  VtScreen screen = screen_after(program, 25, 120);
  const int row = row_showing(screen, STATION_QUESTION, 25);
  ASSERT_GT(row, 0);
  EXPECT_EQ(screen.row_text(row), std::string(STATION_QUESTION) + std::string(on_first_row, 'x'));
  EXPECT_EQ(screen.row_text(row + 1), std::string(7, 'x') + "YZ");

  // Nine characters go from the second row, the tenth from column 80 of the first, then one
  // each with the Left arrow and with BS; Q marks where typing goes on.
  program.type(repeated("\x7f", 10) + "\x1b[D\bQ");
  ASSERT_TRUE(program.wait_for_output("Q"));
  screen = screen_after(program, 25, 120);
  EXPECT_EQ(screen.row_text(row),
            std::string(STATION_QUESTION) + std::string(on_first_row - 3, 'x') + "Q");
  EXPECT_EQ(screen.row_text(row + 1), "");
  EXPECT_EQ(screen.cursor_row(), row);
  EXPECT_EQ(screen.cursor_column(), 79);

  // The Esc is known as such once no sequence follows it; it then clears the whole line.
  program.type("\x1b");
  ASSERT_TRUE(program.wait_until([&](const std::string& output) {
    VtScreen now(25, 120);
    now.feed(output);
    return now.cursor_column() == prompt_length + 1;
  }));
  screen = screen_after(program, 25, 120);
  EXPECT_EQ(screen.row_text(row), std::string(STATION_QUESTION).erase(prompt_length - 1));
  EXPECT_EQ(screen.cursor_row(), row);

  program.type("END\r");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));
  screen = screen_after(program, 25, 120);
  const int end_row = row_showing(screen, STATION_QUESTION);
  ASSERT_GT(end_row, 0);
  EXPECT_EQ(screen.row_text(end_row), std::string(STATION_QUESTION) + "END");
  EXPECT_EQ(screen.row_text(end_row + 1), "END");
  for (int r = 1; r <= 25; ++r) {
    for (int column = 81; column <= 120; ++column) {
      ASSERT_EQ(screen.cell(r, column).character, U' ') << r << "," << column;
    }
  }
  expect_terminal_put_back(program);
}

TEST_F(TerminalSessionTest, ALineTakesAt255CharactersAndAFailureShowsInDefaultColours) {
  PtyProgram program(dir.path());
  ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
  // Five keys too many are ignored; Backspace still works on the full line.
  program.type(std::string(260, 'a') +
               "\x7f"
               "c");
  ASSERT_TRUE(program.wait_for_output("c"));
  program.type("\r");
  const int status = program.wait_for_exit();
  EXPECT_TRUE(WIFEXITED(status));

  // The question's row, then three full rows ending in the "c"; the wrap after column 80 and
  // the line end of Enter leave two empty rows; the failure's own line end comes before the
  // message, which has no line end after it: the end of the run puts the cursor on a fresh
  // row below it, where standard error's line in words follows.
  const VtScreen screen = screen_after(program);
  const int message = row_showing(screen, "Error 53 at pgm-ctr: 719");
  ASSERT_GT(message, 4);
  const int on_first_row = 80 - static_cast<int>(FIRST_QUESTION.size());
  EXPECT_EQ(screen.row_text(message - 6),
            std::string(FIRST_QUESTION) + std::string(on_first_row, 'a'));
  EXPECT_EQ(screen.row_text(message - 5), std::string(80, 'a'));
  EXPECT_EQ(screen.row_text(message - 4), std::string(80, 'a'));
  EXPECT_EQ(screen.row_text(message - 3), std::string(79, 'a') + "c");
  EXPECT_EQ(screen.row_text(message - 2), "");
  EXPECT_EQ(screen.row_text(message - 1), "");
  EXPECT_EQ(screen.row_text(message), "Error 53 at pgm-ctr: 719");
  EXPECT_TRUE(screen.row_text(message + 1).starts_with("velinterp: cannot open the coordinates"));
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cell(message, 1).foreground, DEFAULT_COLOUR);
  EXPECT_EQ(screen.cell(message, 1).background, DEFAULT_COLOUR);
  EXPECT_EQ(screen.cell(message - 3, 1).background, BLUE);
  expect_terminal_put_back(program);
}

TEST_F(TerminalSessionTest, CtrlCAtAPromptEndsAtOnceWithNoMessage) {
  PtyProgram program(dir.path());
  start_keyboard_mode(program);
  program.type("ST");
  ASSERT_TRUE(program.wait_for_output("ST"));
  program.type("\x03");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));

  const VtScreen screen = screen_after(program);
  const int row = row_showing(screen, STATION_QUESTION);
  ASSERT_GT(row, 0);
  EXPECT_EQ(screen.row_text(row), std::string(STATION_QUESTION) + "ST");
  EXPECT_EQ(row_showing(screen, "END"), 0);
  EXPECT_EQ(row_showing(screen, "Error"), 0);
  // The shell's prompt will start on a fresh row.
  EXPECT_EQ(screen.cursor_row(), row + 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  // The report holds its header block, everything written before the break.
  const std::string report = dir.read_file("out.txt");
  EXPECT_TRUE(report.starts_with("Interpolated Station Velocities"));
  EXPECT_TRUE(report.ends_with("no\r\n" + repeated("-", 76) + "\r\n\r\n"));
  expect_terminal_put_back(program);
}

TEST_F(TerminalSessionTest, CtrlCWhileAStationIsComputedEndsBeforeItsScreenLine) {
  dir.write_file("velogrid.txt", slow_grid());
  PtyProgram program(dir.path(), PtyOptions{25, 80, {{"VELINTERP_GRID_CACHE", "0"}}});
  start_keyboard_mode(program);
  program.type("STA1, 47, 8\r");
  ASSERT_TRUE(program.wait_for_output("STA1, 47, 8\x1b[?25l\r"));
  program.type("\x03");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));

  const std::string report = dir.read_file("out.txt");
  // The station's report line is written in full; the break takes effect at its screen line.
  EXPECT_NE(report.find("\r\n\r\nSTA1 "), std::string::npos);
  EXPECT_TRUE(report.ends_with("\r\n"));
  const VtScreen screen = screen_after(program);
  const int row = row_showing(screen, STATION_QUESTION);
  ASSERT_GT(row, 0);
  EXPECT_EQ(screen.row_text(row), std::string(STATION_QUESTION) + "STA1, 47, 8");
  EXPECT_EQ(screen.row_text(row + 1), "");
  EXPECT_EQ(screen.cursor_row(), row + 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  expect_terminal_put_back(program);
}

TEST_F(TerminalSessionTest, CtrlCInFileModeLetsEveryStationBeReportedAndHidesTheEnd) {
  dir.write_file("velogrid.txt", slow_grid());
  dir.write_file("stations.txt", "Stations\r\nA, 47, 8\r\nB, 47.2, 8.1\r\nC, 47.4, 8.2\r\n");
  PtyProgram program(dir.path(), PtyOptions{25, 80, {{"VELINTERP_GRID_CACHE", "0"}}});
  ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
  program.type("stations.txt\r");
  ASSERT_TRUE(program.wait_for_output(SECOND_QUESTION));
  program.type("out.txt\r");
  ASSERT_TRUE(program.wait_for_output("out.txt\x1b[?25l\r"));
  program.type("\x03");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));

  const std::string report = dir.read_file("out.txt");
  EXPECT_NE(report.find("\r\nA "), std::string::npos);
  EXPECT_NE(report.find("\r\nB "), std::string::npos);
  EXPECT_NE(report.find("\r\nC "), std::string::npos);
  const VtScreen screen = screen_after(program);
  EXPECT_EQ(row_showing(screen, "END"), 0);
  expect_terminal_put_back(program);
}

// A FIFO without a partner named as the coordinates file, the report or the grid: its open
// waits as a question does, and Ctrl+C ends the program there, silently, with nothing cut.
TEST_F(TerminalSessionTest, CtrlCEndsTheWaitInTheOpenOfAFifo) {
  struct FifoCase {
    const char* fifo;
    const char* answers;       // typed up to the open that waits
    const char* last_answer;   // shown before the open starts waiting
    const char* report_start;  // what the report holds then; nullptr for no report
  };
  const FifoCase CASES[] = {
      {"stations.txt", "stations.txt\r", "stations.txt", nullptr},
      {"out.txt", "k\rout.txt\r", "out.txt", nullptr},
      {"velogrid.txt", "k\rout.txt\rHeading\r", "Heading", "Interpolated Station Velocities"},
  };
  for (const FifoCase& c : CASES) {
    SCOPED_TRACE(c.fifo);
    TempDir here;
    here.write_file("velogrid.txt", SMALL_GRID);
    std::filesystem::remove(here / c.fifo);
    ASSERT_EQ(::mkfifo((here / c.fifo).c_str(), 0600), 0);
    PtyProgram program(here.path());
    ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
    program.type(c.answers);
    ASSERT_TRUE(program.wait_for_output(c.last_answer));
    // A break that comes just before the open starts waiting is taken by the next one.
    std::optional<int> status;
    for (int attempt = 0; attempt < 3 && !status; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      program.type("\x03");
      status = program.exit_status_within(std::chrono::milliseconds(2000));
    }
    ASSERT_TRUE(status.has_value()) << "the open went on waiting";
    EXPECT_TRUE(ended_normally(*status)) << *status;
    EXPECT_EQ(row_showing(screen_after(program), "Error"), 0);
    if (c.report_start != nullptr) {
      EXPECT_TRUE(here.read_file("out.txt").starts_with(c.report_start));
    }
    expect_terminal_put_back(program);
  }
}

// The keyboard device read as the coordinates file: a key without character code is the byte
// 0 and then its scan code, here in the heading that the report shows.
TEST_F(TerminalSessionTest, TheKeyboardDeviceGivesZeroAndTheScanCodeOfAKeyWithoutCode) {
  PtyProgram program(dir.path());
  ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
  program.type("KYBD:\r");
  ASSERT_TRUE(program.wait_for_output(SECOND_QUESTION));
  program.type("out.txt\r");
  // Up, F1, Left arrow, Delete, then the end of the heading: CR LF, as in a file.
  program.type("\x1b[A\x1bOP\x1b[D\x1b[3~\r\n");
  EXPECT_TRUE(WIFEXITED(program.wait_for_exit()));
  const std::string report = dir.read_file("out.txt");
  EXPECT_NE(report.find(std::string("\r\n\r\n\0\x48\0\x3b\0\x4b\0\x53\r\n", 14)),
            std::string::npos);
  expect_terminal_put_back(program);
}

// The printer is the program's own terminal: the report goes there, and Ctrl+C still ends the
// program at the next question.
TEST_F(TerminalSessionTest, APrinterOnTheControllingTerminalKeepsTheBreakKey) {
  PtyOptions options;
  options.environment = {{"VELINTERP_LPT1", "/dev/tty"}};
  PtyProgram program(dir.path(), options);
  ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
  program.type("k\rLPT1:\r");
  ASSERT_TRUE(program.wait_for_output(HEADING_QUESTION));
  EXPECT_NE(program.modes_now().c_lflag & ISIG, 0u);
  program.type("\x03");
  const std::optional<int> status = program.exit_status_within(std::chrono::milliseconds(3000));
  ASSERT_TRUE(status.has_value()) << "Ctrl+C did not end the program";
  EXPECT_TRUE(ended_normally(*status));
  EXPECT_NE(program.output().find("Interpolated Station Velocities"), std::string::npos);
  expect_terminal_put_back(program);
}

// Every signal that ends the program, not only the usual ones.
TEST_F(TerminalSessionTest, EndSignalsPutTheTerminalBackAndEndTheProgramByTheSignal) {
  // (The faults a sanitizer's runtime handles itself, SIGSEGV, SIGBUS and SIGFPE, are not
  // sent: that runtime keeps them.)
  for (const int signal_number :
       {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
        SIGABRT, SIGILL, SIGTRAP, SIGSYS, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(signal_number);
    PtyProgram program(dir.path());
    ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
    program.type("abc");
    ASSERT_TRUE(program.wait_for_output("abc"));
    program.send_signal(signal_number);
    const int status = program.wait_for_exit();
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    expect_terminal_put_back(program);
    // The shell's prompt starts on a fresh line, not after the typed "abc".
    EXPECT_EQ(screen_after(program).cursor_column(), 1);
  }
}

// A typed answer, signals that must not end the run, then the rest of the dialogue: the run
// ends normally with the whole report and the terminal put back.
void expect_run_survives(PtyProgram& program, const TempDir& dir,
                         std::initializer_list<int> signals) {
  ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
  program.type("k\rout.txt\rHeading\r");
  ASSERT_TRUE(program.wait_for_output(STATION_QUESTION));
  for (const int signal_number : signals) {
    program.send_signal(signal_number);
  }
  program.type("STA1, 47.2, 8.3\r");
  ASSERT_TRUE(program.wait_for_output(STATION_QUESTION, program.output().size()));
  program.type("END\r");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));
  EXPECT_NE(dir.read_file("out.txt").find("\r\nSTA1 "), std::string::npos);
  expect_terminal_put_back(program);
}

// SIGPIPE and SIGXFSZ only make a write fail; sent on their own they change nothing.
TEST_F(TerminalSessionTest, PipeAndFileSizeSignalsAreIgnored) {
  PtyProgram program(dir.path());
  expect_run_survives(program, dir, {SIGPIPE, SIGXFSZ});
}

// Started as nohup starts it: a hang-up, and here an end signal too, stay ignored.
TEST_F(TerminalSessionTest, SignalsIgnoredAtTheStartStayIgnored) {
  PtyOptions options;
  options.ignored_signals = {SIGHUP, SIGTERM};
  PtyProgram program(dir.path(), options);
  expect_run_survives(program, dir, {SIGHUP, SIGTERM});
}

// Stopped at a question and continued by the shell: while stopped the terminal is the user's
// (modes, colours, cursor), and after "fg" the program has it again as it was: raw keys, so
// Enter ends the answer, yellow on blue, the cursor shown for typing.
TEST_F(TerminalSessionTest, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  PtyOptions options;
  options.as_job = true;
  PtyProgram program(dir.path(), options);
  start_keyboard_mode(program);
  program.type("ST");
  ASSERT_TRUE(program.wait_for_output("ST"));

  program.send_signal(SIGTSTP);
  ASSERT_TRUE(program.wait_until_stopped());
  EXPECT_TRUE(test_support::same_terminal_modes(program.modes_now(), program.modes_before()));
  EXPECT_TRUE(program.output().ends_with(SCREEN_RESET));
  const VtScreen stopped = screen_after(program);
  EXPECT_TRUE(stopped.cursor_visible());
  EXPECT_EQ(stopped.foreground(), DEFAULT_COLOUR);
  EXPECT_EQ(stopped.background(), DEFAULT_COLOUR);

  const std::size_t before_resume = program.output().size();
  program.resume_in_foreground();
  // The keyboard's modes come first, then the screen's colours and cursor.
  ASSERT_TRUE(program.wait_for_output(SHOW_CURSOR_SEQUENCE, before_resume));
  const termios resumed = program.modes_now();
  EXPECT_EQ(resumed.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(resumed.c_iflag & ICRNL, 0u);
  EXPECT_EQ(program.output().substr(before_resume), "\x1b[0;93;44m\x1b[?25h");

  program.type("A, 47.2, 8.3\r");
  ASSERT_TRUE(program.wait_for_output(STATION_QUESTION, before_resume));
  program.type("END\r");
  EXPECT_TRUE(ended_normally(program.wait_for_exit()));
  EXPECT_NE(dir.read_file("out.txt").find("\r\nSTA "), std::string::npos);
  const VtScreen end = screen_after(program);
  const int row = row_showing(end, "END");
  ASSERT_GT(row, 0);
  EXPECT_EQ(end.cell(row, 1).foreground, BRIGHT_YELLOW);
  EXPECT_EQ(end.cell(row, 1).background, BLUE);
  expect_terminal_put_back(program);
}

TEST_F(TerminalSessionTest, NoColorKeepsTheTerminalsColoursAndADumbTerminalGetsPlainText) {
  {
    PtyProgram program(dir.path(), PtyOptions{25, 80, {{"NO_COLOR", "1"}}});
    ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
    program.type("n\r\r");
    EXPECT_TRUE(ended_normally(program.wait_for_exit()));
    EXPECT_FALSE(std::regex_search(program.output(), std::regex("\x1b\\[[0-9;]*m")));
    const VtScreen screen = screen_after(program);
    EXPECT_EQ(screen.row_text(1), repeated("\u2591", 79));
    EXPECT_EQ(screen.row_text(21), std::string(FIRST_QUESTION) + "n");
    EXPECT_EQ(screen.cell(1, 1).foreground, DEFAULT_COLOUR);
    EXPECT_EQ(screen.cell(1, 1).background, DEFAULT_COLOUR);
    EXPECT_TRUE(test_support::same_terminal_modes(program.modes_now(), program.modes_before()));
  }
  {
    PtyProgram program(dir.path(), PtyOptions{25, 80, {{"TERM", "dumb"}}});
    ASSERT_TRUE(program.wait_for_output(FIRST_QUESTION));
    program.type("n\r\r");
    EXPECT_TRUE(ended_normally(program.wait_for_exit()));
    EXPECT_EQ(program.output().find('\x1b'), std::string::npos);
    EXPECT_TRUE(test_support::same_terminal_modes(program.modes_now(), program.modes_before()));
  }
}

}  // namespace
}  // namespace velinterp
