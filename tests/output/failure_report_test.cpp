/*
 * Checks the wording of a run error message and how report_run_error puts it on the console. The
 * report ends the current line first, even when the cursor is already in column 1, then shows the
 * message in failure colours, flushes it and leaves the cursor behind it. A pending break does not
 * hold it up.
 */
#include "output/failure_report.hpp"

#include <gtest/gtest.h>

#include "channels/failure_locations.hpp"
#include "channels/program_end.hpp"
#include "support/recording_rendering.hpp"

namespace velinterp {
namespace {

struct MessageCase {
  FailureNumber number;
  FailureLocation location;
  const char* message;
};

// Numbers and locations of different lengths: each stands after exactly one blank, with no
// padding.
constexpr MessageCase MESSAGE_CASES[] = {
    {53, 719, "Error 53 at pgm-ctr: 719"},
    {7, 2352, "Error 7 at pgm-ctr: 2352"},
    {241, 1, "Error 241 at pgm-ctr: 1"},
    {62, 1610, "Error 62 at pgm-ctr: 1610"},
};

TEST(FailureMessage, NumberAndLocationEachAfterASignPosition) {
  for (const MessageCase& c : MESSAGE_CASES) {
    EXPECT_EQ(failure_message(RunError{c.number, c.location}), c.message);
  }
}

class FailureReport : public ::testing::Test {
 protected:
  void TearDown() override { clear_break(); }

  test_support::RecordingRendering rendering;
  Console console{rendering};
};

// Enter has already ended the answer's line, so the line end of the report itself makes the empty
// one. The message is 24 characters long, which puts the cursor in column 25.
TEST_F(FailureReport, AfterATypedAnswerAnEmptyLineStandsAboveTheMessage) {
  console.print_text("Report file name? ");
  console.echo_character('r');
  console.end_line();  // Enter after the answer

  report_run_error(console, RunError{FAILURE_FILE_NOT_FOUND, AT_OPEN_COORDINATES});

  EXPECT_EQ(rendering.transcript(), "Report file name? r\n\nError 53 at pgm-ctr: 719");
  EXPECT_TRUE(rendering.failure_colours());
  EXPECT_FALSE(rendering.unflushed());
  // No line end after the message: the cursor stays right behind it.
  EXPECT_EQ(console.column(), 25);
}

TEST_F(FailureReport, InTheMiddleOfARowTheLineIsEndedFirst) {
  console.print_text("Stations from file");
  report_run_error(console, RunError{FAILURE_READ_PAST_END, AT_READ_STATION_LATITUDE});
  EXPECT_EQ(rendering.transcript(), "Stations from file\nError 62 at pgm-ctr: 1176");
}

// An ordinary console text would throw ProgramEnd with the flag set, and the message would be
// lost.
TEST_F(FailureReport, APendingBreakDoesNotStopTheMessage) {
  request_break();
  EXPECT_NO_THROW(report_run_error(console, RunError{FAILURE_DISK_FULL, AT_STATION_LINE_END}));
  EXPECT_EQ(rendering.transcript(), "\nError 61 at pgm-ctr: 2245");
}

}  // namespace
}  // namespace velinterp
