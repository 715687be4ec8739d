// The built program run as a script runs it: answers on a pipe, the files in a fresh
// directory, the report's bytes and the console transcript compared exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "driver/welcome_screen.hpp"
#include "platform/cp437.hpp"
#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

// ---- Expected console texts, in the plain rendering: every line end is "\n". ----

constexpr std::string_view SOURCE_PROMPT =
    "Enter coordinates file name for interpolation or k for keyboard: ";
constexpr std::string_view REPORT_PROMPT =
    "Enter file name for output of the interpolated point velocities: ";
constexpr std::string_view HEADING_PROMPT = "Enter heading text: ";
constexpr std::string_view STATION_PROMPT = "Enter station, phi lambda (stop with station=END): ";

// The welcome screen as UTF-8, the empty line that closes it and the one before the first
// question.
std::string welcome_transcript() {
  std::string text;
  for (std::string_view line : BANNER_LINES) {
    // The cast matters where char is signed: the light shade byte 0xB0 would otherwise reach the
    // glyph lookup as -80 instead of 176.
    for (char byte : line)
      append_cp437_glyph(text, static_cast<std::uint8_t>(byte));
    text += '\n';
  }
  return text + "\n\n";
}

// One question as the transcript shows it: the prompt already ends in a blank, the answer follows
// directly, then the line end. With an empty answer this gives the prompt and a line end, which is
// what the console shows when the input runs out at a question.
std::string answered(std::string_view prompt, std::string_view answer) {
  return std::string(prompt) + std::string(answer) + "\n";
}

// ---- Expected report texts: every line ends with CR LF. ----

std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  // An empty item still gets its CR LF, so "" in a list stands for an empty report line.
  for (std::string_view line : lines)
    (text += line) += "\r\n";
  return text;
}

constexpr std::string_view GRID_HEADER = "Test grid 1 degree";
constexpr std::string_view RULE =
    "----------------------------------------------------------------------------";

// Kept apart from the full header because a run that cannot open its grid file leaves exactly
// these five lines: the heading is written before the grid is needed.
std::string report_lines_1_to_5(std::string_view heading) {
  return crlf_lines({"Interpolated Station Velocities From 1 Degree * 1 Degree Velocity Field Grid",
                     RULE,
                     "Geographic v(Lat), v(Long)  and geocentric v(X), v(Y), v(Z) velocities [m/a]",
                     "", heading});
}

// The five opening lines and five more, up to the empty line before the first station row. The
// joined string in the list is a temporary seen through a string_view; it lives until the whole
// return expression is done, so crlf_lines may still read it.
std::string report_header(std::string_view heading) {
  return report_lines_1_to_5(heading) +
         crlf_lines({std::string("Interpolated from ") + std::string(GRID_HEADER), "",
                     "Station  Latitude Longitude    v(Lat)  v(Long)    v(X)     v(Y)     v(Z)  no",
                     RULE, ""});
}

// The report indents the warning by eight blanks, the console by two, so the two texts cannot
// stand in for each other.
constexpr std::string_view REPORT_WARNING =
    "        Useless extrapolation: No adjacent point of the grid has been found!";
constexpr std::string_view SCREEN_WARNING =
    "  Useless extrapolation: No adjacent point of the grid has been found!";

// ---- The test grid. ----
//
// A complete 1 degree grid from -2 to 2 in latitude and longitude, and the three columns
// around longitude -10 written as 349 to 351. North velocity 0.015 everywhere; east velocity
// 0.020 + 0.001 per degree of (normalised) longitude, so that a station between symmetric
// points gets a round mean. The stations used below, by hand:
//
//   ORIGIN  0, 0      on a node: 9 points, north 0.015, east 0.020; X 0, Y 0.020, Z 0.015
//   CELL    0.5, 0.5  inside a cell: the 4 corners, east 0.0205; X -0.00031, Y 0.02050,
//                     Z 0.01500 (cos 0.5 degree = 0.99996)
//   EDGE    0, 0.5    on a node line of latitude: 6 points, east 0.0205; X -0.00018
//   WEST    0, 350    taken as -10: 9 points, east 0.010; X = sin(10)*0.010 = 0.00174,
//                     Y = cos(10)*0.010 = 0.00985
//   FAR     -30, 100  no point: zeros (X a negative zero) and the warning line
std::string test_grid() {
  std::string text = std::string(GRID_HEADER) + "\r\n";
  const auto add_point = [&text](int latitude, int written_longitude, int longitude) {
    // The velocity follows the normalised longitude, not the written one: the node written as 350
    // is passed with -10 and gets 0.020 - 0.010 = 0.010. Taking 350 here would give 0.370 and
    // break the WEST row.
    const double east = 0.020 + 0.001 * longitude;
    char line[64];
    std::snprintf(line, sizeof line, "%d, %d, 0.0150, %.4f\r\n", latitude, written_longitude, east);
    text += line;
  };
  for (int latitude = -2; latitude <= 2; ++latitude) {
    for (int longitude = -2; longitude <= 2; ++longitude)
      add_point(latitude, longitude, longitude);
  }
  // Nine nodes around 0, -10, written with 360 added (349, 350, 351). WEST finds them only if grid
  // and station longitudes are brought to the same range.
  for (int latitude = -1; latitude <= 1; ++latitude) {
    for (int longitude = -11; longitude <= -9; ++longitude) {
      add_point(latitude, longitude + 360, longitude);
    }
  }
  return text;
}

// Report rows are 76 characters wide and end with the number of grid points used. The console rows
// further down hold the same values in 74 characters: one blank fewer before the latitude and one
// fewer before v(Lat).
constexpr std::string_view ORIGIN_REPORT =
    "ORIGIN      0.000     0.000    0.0150   0.0200   0.0000   0.0200   0.0150  9";
constexpr std::string_view CELL_REPORT =
    "CELL        0.500     0.500    0.0150   0.0205  -0.0003   0.0205   0.0150  4";
// X is -sin(0.5 degree) * 0.0205 = -0.00018, which rounds to -0.0002. CELL has a share from the
// north velocity as well and so reaches -0.0003.
constexpr std::string_view EDGE_REPORT =
    "EDGE        0.000     0.500    0.0150   0.0205  -0.0002   0.0205   0.0150  6";
// The longitude is printed as -10.000 although the station file says 350. Y is 0.98481 * 0.010 =
// 0.0098481 and so prints as 0.0098; rounding the already rounded 0.00985 would wrongly suggest
// 0.0099.
constexpr std::string_view WEST_REPORT =
    "WEST        0.000   -10.000    0.0150   0.0100   0.0017   0.0098   0.0150  9";
// X is a negative zero for this station, yet the row has to show 0.0000 without a minus sign.
constexpr std::string_view FAR_REPORT =
    "FAR       -30.000   100.000    0.0000   0.0000   0.0000   0.0000   0.0000  0";

constexpr std::string_view ORIGIN_SCREEN =
    "ORIGIN     0.000     0.000   0.0150   0.0200   0.0000   0.0200   0.0150  9";
// The coordinates of CELL under the name "End", so the values are those of CELL_REPORT. Only the
// spellings "END" and "end" are used as stop markers in these tests; the mixed one has to pass as
// a station.
constexpr std::string_view END_NAMED_SCREEN =
    "End        0.500     0.500   0.0150   0.0205  -0.0003   0.0205   0.0150  4";
constexpr std::string_view FAR_SCREEN =
    "FAR      -30.000   100.000   0.0000   0.0000   0.0000   0.0000   0.0000  0";

constexpr std::string_view ALL_STATIONS =
    "Test stations\r\n"
    "ORIGIN, 0, 0\r\n"
    "CELL, 0.5, 0.5\r\n"
    "EDGE, 0, 0.5\r\n"
    "WEST, 0, 350\r\n"
    "FAR, -30, 100\r\n";

// Googletest builds a new fixture object for each test, so each one starts with an empty
// directory. Several runs inside one test share that directory and see each other's files.
class VelinterpRun : public ::testing::Test {
 protected:
  ProgramRun run(std::string input) const {
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.input = std::move(input);
    return test_support::run_built_program(settings);
  }

  // Bare names in a set, so that a comparison shows both missing and unexpected files, whatever
  // order the directory lists them in.
  std::set<std::string> files_in_directory() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir;
};

TEST_F(VelinterpRun, FileModeReportsEveryStationInInputOrder) {
  dir.write_file("velogrid.txt", test_grid());
  dir.write_file("stations.txt", ALL_STATIONS);

  const ProgramRun result = run("stations.txt\nreport.txt\n");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // In file mode the console gets no station rows and not even the warning for FAR; both go to the
  // report alone.
  EXPECT_EQ(result.out, welcome_transcript() + answered(SOURCE_PROMPT, "stations.txt") +
                            answered(REPORT_PROMPT, "report.txt") + "END\n");
  EXPECT_EQ(dir.read_file("report.txt"),
            report_header("Test stations") + crlf_lines({ORIGIN_REPORT, CELL_REPORT, EDGE_REPORT,
                                                         WEST_REPORT, FAR_REPORT, REPORT_WARNING}));
}

TEST_F(VelinterpRun, WelcomeScreenReachesThePipeAsUtf8Glyphs) {
  // No grid file is needed: the screen comes before the first question, and "n" with an empty
  // acknowledgement then ends the run.
  const ProgramRun result = run("n\n\n");

  const std::string light_shade = "\u2591";
  const std::string lower_half_block = "\u2584";
  std::string first_line;
  for (int i = 0; i < 79; ++i)
    first_line += light_shade;
  std::string second_line = light_shade + " ";
  for (int i = 0; i < 75; ++i)
    second_line += lower_half_block;
  second_line += " " + light_shade;
  // The lengths count bytes, not columns. Both lines are 79 columns wide, but the shade and block
  // glyphs take three bytes each in UTF-8, so the lines have 237 and 233 bytes; the 2 stands for
  // the line ends.
  EXPECT_EQ(result.out.substr(0, first_line.size() + second_line.size() + 2),
            first_line + "\n" + second_line + "\n");
  EXPECT_NE(result.out.find("from a 1\u00b0 x 1\u00b0 Geographic Grid"), std::string::npos);
  EXPECT_NE(result.out.find("\u2588 \u2591\n"), std::string::npos);  // full block, light shade
}

TEST_F(VelinterpRun, KeyboardModeShowsEachStationAndTakesEndAsAnOrdinaryName) {
  dir.write_file("velogrid.txt", test_grid());

  // Covers three points of the dialogue: "End" is a name, the blanks after the commas may be left
  // out, and END needs no coordinates behind it. Each row must appear before the next station
  // question.
  const ProgramRun result =
      run("k\nreport.txt\nTyped heading\nORIGIN, 0, 0\nEnd, 0.5, 0.5\nFAR,-30,100\nEND\n");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.out,
            welcome_transcript() + answered(SOURCE_PROMPT, "k") +
                answered(REPORT_PROMPT, "report.txt") + answered(HEADING_PROMPT, "Typed heading") +
                answered(STATION_PROMPT, "ORIGIN, 0, 0") + std::string(ORIGIN_SCREEN) + "\n" +
                answered(STATION_PROMPT, "End, 0.5, 0.5") + std::string(END_NAMED_SCREEN) + "\n" +
                answered(STATION_PROMPT, "FAR,-30,100") + std::string(FAR_SCREEN) + "\n" +
                std::string(SCREEN_WARNING) + "\n" + answered(STATION_PROMPT, "END") + "END\n");
  EXPECT_EQ(dir.read_file("report.txt"),
            report_header("Typed heading") +
                crlf_lines({ORIGIN_REPORT,
                            "End         0.500     0.500    0.0150   0.0205  -0.0003   0.0205  "
                            " 0.0150  4",
                            FAR_REPORT, REPORT_WARNING}));
}

TEST_F(VelinterpRun, KeyboardModeEndsAtEndFollowedByNumbers) {
  dir.write_file("velogrid.txt", test_grid());

  // The CELL line stands behind the marker and must stay unread: it may give neither a report row
  // nor another question.
  const ProgramRun result = run("k\nreport.txt\nH\nORIGIN, 0, 0\nend, 1, 2\nCELL, 0.5, 0.5\n");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read_file("report.txt"), report_header("H") + crlf_lines({ORIGIN_REPORT}));
  const std::string tail = answered(STATION_PROMPT, "end, 1, 2") + "END\n";
  // If the output were shorter than the tail, the subtraction would wrap round and substr would
  // throw, so the test still fails.
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
}

TEST_F(VelinterpRun, EndMarkerInTheCoordinatesFileStopsTheStations) {
  for (std::string_view marker : {"END", "end"}) {
    SCOPED_TRACE(marker);
    // A directory for each marker, in place of the fixture's, so that a report left by the first
    // pass cannot satisfy the check of the second.
    TempDir here;
    here.write_file("velogrid.txt", test_grid());
    // The marker carries coordinates like a station, and a valid station follows it. A program
    // that took the marker for a name or read on past it would add rows to the report.
    here.write_file("stations.txt", "Test stations\r\nORIGIN, 0, 0\r\n" + std::string(marker) +
                                        ", 1, 1\r\nCELL, 0.5, 0.5\r\n");
    ProgramRunSettings settings;
    settings.directory = here.path();
    settings.input = "stations.txt\nreport.txt\n";
    const ProgramRun result = test_support::run_built_program(settings);

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(here.read_file("report.txt"),
              report_header("Test stations") + crlf_lines({ORIGIN_REPORT}));
    EXPECT_EQ(result.out, welcome_transcript() + answered(SOURCE_PROMPT, "stations.txt") +
                              answered(REPORT_PROMPT, "report.txt") + "END\n");
  }
}

TEST_F(VelinterpRun, HeaderOnlyCoordinatesFileGivesTheHeaderBlockAlone) {
  dir.write_file("velogrid.txt", test_grid());
  dir.write_file("stations.txt", "Only a header\r\n");

  // A file that ends right after its heading is no failure. The grid is still opened, since its
  // header line appears in the report. Compare the failure case with an empty line after the last
  // station, which ends in error 62.
  const ProgramRun result = run("stations.txt\nreport.txt\n");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read_file("report.txt"), report_header("Only a header"));
  EXPECT_EQ(result.out, welcome_transcript() + answered(SOURCE_PROMPT, "stations.txt") +
                            answered(REPORT_PROMPT, "report.txt") + "END\n");
}

TEST_F(VelinterpRun, StopAnswerAsksForAcknowledgementAndTouchesNoFile) {
  dir.write_file("velogrid.txt", test_grid());

  const ProgramRun result = run("n\nyes\n");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(
      result.out,
      welcome_transcript() + answered(SOURCE_PROMPT, "n") +
          answered("- File name 'n' stops the program without any computation, o.k.? ", "yes") +
          "END\n");
  // The set proves that no report was created, the next check that the grid kept its bytes.
  EXPECT_EQ(files_in_directory(), std::set<std::string>{"velogrid.txt"});
  EXPECT_EQ(dir.read_file("velogrid.txt"), test_grid());
}

// A failure ends the run with its numbered line after one empty line, nothing after it, and
// exit status 1; what was written to the report before it stays.
struct FailureCase {
  const char* what;
  std::string coordinates;  // stations.txt; not written when empty
  std::string grid;         // velogrid.txt; not written when empty
  std::string source_answer;
  // Compared without a line end, because the program writes none after the message.
  std::string expected_message;
  // A marker apart from the empty string, since "" would mean a report that exists and is empty.
  // It also tells the test whether the report question was reached.
  std::string expected_report;  // "-" when no report may be created
};

// The cases follow the course of a run, and the expected report shows how far it came. A missing
// coordinates file fails before the report question, so no report exists. A missing grid leaves
// the five opening lines. An empty line at the end of the grid leaves the whole header but no row,
// not even for ORIGIN. An empty line after the last station comes after the ORIGIN row, which
// stays. Error 53 occurs for both input files; the location, 719 or 976, tells them apart.
std::vector<FailureCase> failure_cases() {
  return {
      {"missing coordinates file", "", test_grid(), "stations.txt", "Error 53 at pgm-ctr: 719",
       "-"},
      {"capital N is a file name", "", test_grid(), "N", "Error 53 at pgm-ctr: 719", "-"},
      {"capital K is a file name", "", test_grid(), "K", "Error 53 at pgm-ctr: 719", "-"},
      {"k with a blank is a file name", "", test_grid(), "k ", "Error 53 at pgm-ctr: 719", "-"},
      {"missing grid file", std::string(ALL_STATIONS), "", "stations.txt",
       "Error 53 at pgm-ctr: 976", report_lines_1_to_5("Test stations")},
      {"empty line after the last station", "Test stations\r\nORIGIN, 0, 0\r\n\r\n", test_grid(),
       "stations.txt", "Error 62 at pgm-ctr: 1176",
       report_header("Test stations") + crlf_lines({ORIGIN_REPORT})},
      {"empty line after the last grid point", std::string(ALL_STATIONS), test_grid() + "\r\n",
       "stations.txt", "Error 62 at pgm-ctr: 1592", report_header("Test stations")},
  };
}

TEST(VelinterpFailure, ShowsTheNumberedLineAndEndsWithStatusOne) {
  for (const FailureCase& failure : failure_cases()) {
    SCOPED_TRACE(failure.what);
    TempDir dir;
    // An empty text means that the file is to be absent, so a case cannot ask for an existing file
    // of zero bytes.
    if (!failure.coordinates.empty())
      dir.write_file("stations.txt", failure.coordinates);
    if (!failure.grid.empty())
      dir.write_file("velogrid.txt", failure.grid);
    ProgramRunSettings settings;
    settings.directory = dir.path();
    // The report name is supplied in every case. Where the run fails before that question it stays
    // unread, so the failure cannot be confused with the end of the input.
    settings.input = failure.source_answer + "\nreport.txt\n";

    const ProgramRun result = test_support::run_built_program(settings);

    EXPECT_EQ(result.exit_status, 1);
    std::string expected_out =
        welcome_transcript() + answered(SOURCE_PROMPT, failure.source_answer);
    if (failure.expected_report != "-")
      expected_out += answered(REPORT_PROMPT, "report.txt");
    EXPECT_EQ(result.out, expected_out + "\n" + failure.expected_message);
    if (failure.expected_report == "-") {
      EXPECT_FALSE(std::filesystem::exists(dir / "report.txt"));
    } else {
      EXPECT_EQ(dir.read_file("report.txt"), failure.expected_report);
    }
  }
}

TEST(VelinterpFailure, ReportNameOfTheGridFileIsRefusedAndTheGridKept) {
  // The second spelling differs from the file on disk only in case and must be refused just the
  // same, even where the file system would take it for a new file.
  for (std::string_view report_name : {"velogrid.txt", "VELOGRID.TXT"}) {
    SCOPED_TRACE(report_name);
    TempDir dir;
    dir.write_file("velogrid.txt", test_grid());
    dir.write_file("stations.txt", ALL_STATIONS);
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.input = "stations.txt\n" + std::string(report_name) + "\n";

    const ProgramRun result = test_support::run_built_program(settings);

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, welcome_transcript() + answered(SOURCE_PROMPT, "stations.txt") +
                              answered(REPORT_PROMPT, report_name) + "\nError 70 at pgm-ctr: 764");
    // Opening the grid for output would have emptied it, so equal bytes show that the refusal came
    // first.
    EXPECT_EQ(dir.read_file("velogrid.txt"), test_grid());
  }
}

// The end of piped input: at the station question it stands for END; at any other question
// it ends the program quietly on the console, as the break key does (no message, no END), but
// with status 1 and a line on standard error that names the question: too few answers are a
// fault of the script.
TEST_F(VelinterpRun, EndOfInputAtTheStationQuestionFinishesNormally) {
  dir.write_file("velogrid.txt", test_grid());

  const ProgramRun result = run("k\nreport.txt\nH\nORIGIN, 0, 0\n");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read_file("report.txt"), report_header("H") + crlf_lines({ORIGIN_REPORT}));
  // The last question is answered by nothing, yet a line end follows the prompt, so END starts on
  // a line of its own.
  const std::string tail =
      std::string(ORIGIN_SCREEN) + "\n" + answered(STATION_PROMPT, "") + "END\n";
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
}

TEST_F(VelinterpRun, EndOfInputAtOtherQuestionsEndsWithoutEnd) {
  dir.write_file("velogrid.txt", test_grid());
  dir.write_file("stations.txt", ALL_STATIONS);
  struct Case {
    std::string input;
    std::string transcript_after_welcome;
    // The prompt without its closing blank. The stop question also loses its question mark: "o.k.?
    // " on the console is "o.k." here.
    std::string question;  // as standard error names it
  };
  const Case cases[] = {
      {"", answered(SOURCE_PROMPT, ""),
       "Enter coordinates file name for interpolation or k for keyboard:"},
      {"stations.txt\n", answered(SOURCE_PROMPT, "stations.txt") + answered(REPORT_PROMPT, ""),
       "Enter file name for output of the interpolated point velocities:"},
      {"n\n",
       answered(SOURCE_PROMPT, "n") +
           answered("- File name 'n' stops the program without any computation, o.k.? ", ""),
       "- File name 'n' stops the program without any computation, o.k."},
      {"k\nkeyed.txt\n",
       answered(SOURCE_PROMPT, "k") + answered(REPORT_PROMPT, "keyed.txt") +
           answered("Enter heading text: ", ""),
       "Enter heading text:"},
  };
  // The runs share the fixture's directory. Only the last one gets an answer to the report
  // question, so keyed.txt is the only file they may add.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const ProgramRun result = run(c.input);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, welcome_transcript() + c.transcript_after_welcome);
    EXPECT_EQ(result.err,
              "velinterp: the input ended before the answer to \"" + c.question + "\"\n");
  }
  // The report of the keyboard run holds what was written before the heading question.
  EXPECT_TRUE(dir.read_file("keyed.txt").ends_with("[m/a]\r\n\r\n"));
  // Removed first so that the listing can show that the earlier runs, the one stopped at the
  // report question among them, created nothing.
  std::filesystem::remove(dir / "keyed.txt");
  EXPECT_EQ(files_in_directory(), (std::set<std::string>{"stations.txt", "velogrid.txt"}));
}

TEST_F(VelinterpRun, AnswerWithoutLineEndAtTheEndOfInputCountsAsEntered) {
  dir.write_file("velogrid.txt", test_grid());
  dir.write_file("stations.txt", "Test stations\r\nORIGIN, 0, 0\r\n");

  // No line end after the report name: the characters before the end of the input still form an
  // answer, unlike an input that ends with nothing typed.
  const ProgramRun result = run("stations.txt\nreport.txt");

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir.read_file("report.txt"),
            report_header("Test stations") + crlf_lines({ORIGIN_REPORT}));
}

// ---- The command line. ----

ProgramRun run_with_arguments(std::vector<std::string> arguments) {
  // The directory is empty and goes away when the function returns, so callers can judge only the
  // output and the status, not files.
  TempDir dir;
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.arguments = std::move(arguments);
  return test_support::run_built_program(settings);
}

TEST(VelinterpCommandLine, HelpNamesTheFilesTheDialogueAndTheEnvironment) {
  const ProgramRun result = run_with_arguments({"--help"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  // Only the key words are looked for, so the help may be reworded freely. The blank in "k " keeps
  // a k inside or at the start of another word from matching.
  for (const char* word :
       {"velogrid.txt", "coordinates file", "report", "k ", "END", "VELINTERP_GRID_CACHE",
        "VELINTERP_LPT1", "VELINTERP_COM4", "NO_COLOR"}) {
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

TEST(VelinterpCommandLine, VersionPrintsNameAndNumber) {
  const ProgramRun result = run_with_arguments({"--version"});
  EXPECT_EQ(result.exit_status, 0);
  // The name and the version are joined as adjacent literals, so the build has to define
  // VELINTERP_VERSION as a quoted string.
  EXPECT_EQ(result.out, "velinterp " VELINTERP_VERSION "\n");
}

TEST(VelinterpCommandLine, ShortFormsOfHelpAndVersion) {
  EXPECT_EQ(run_with_arguments({"-h"}).out, run_with_arguments({"--help"}).out);
  EXPECT_EQ(run_with_arguments({"-V"}).out, "velinterp " VELINTERP_VERSION "\n");
}

TEST(VelinterpCommandLine, ABadArgumentIsRefusedWithOneLineAndStatusTwo) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"-x"}, {"--grid"}, {"-q", "a", "b", "c"}, {"--quiet=1"}}) {
    // The trace takes the first argument, so no list here may be empty.
    SCOPED_TRACE(arguments.front());
    const ProgramRun result = run_with_arguments(arguments);
    EXPECT_EQ(result.exit_status, 2);
    // Nothing on standard output means that the arguments are refused before the welcome screen is
    // shown.
    EXPECT_EQ(result.out, "");
    // Has to stop the test here: for an empty text, size() - 1 wraps round to npos, the value find
    // returns when there is no line end, and the next check would pass. With text present, that
    // check holds only if the first line end is the last byte, which means exactly one line.
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
  }
}

// ---- The sample data that `make run` offers a new user. ----

constexpr std::string_view SAMPLE_FILES[] = {"velogrid.txt", "stations.txt"};

// Both files are needed; if either is absent the sample tests are skipped, not failed.
bool sample_files_present() {
  const std::filesystem::path examples = VELINTERP_EXAMPLES_DIR;
  for (const std::string_view name : SAMPLE_FILES) {
    if (!std::filesystem::exists(examples / name))
      return false;
  }
  return true;
}

// The program works on copies, so a run cannot change the examples. copy_file throws when the
// target exists, so the directory must not hold these names yet.
void copy_sample_files(const TempDir& dir) {
  const std::filesystem::path examples = VELINTERP_EXAMPLES_DIR;
  for (const std::string_view name : SAMPLE_FILES)
    std::filesystem::copy_file(examples / name, dir / name);
}

// The sample grid is the rigid rotation of the Eurasian plate; at Wettzell the plate moves
// about 0.0154 m/a north and 0.0203 m/a east. The four corners of its grid cell, weighted by
// inverse distance, give 0.015406 and 0.020241 (worked out by hand from the sample file).
TEST(VelinterpSampleData, WettzellGetsTheVelocityOfTheEurasianPlate) {
  if (!sample_files_present())
    GTEST_SKIP() << "no sample data in " << VELINTERP_EXAMPLES_DIR;
  TempDir dir;
  copy_sample_files(dir);
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.input = "stations.txt\nreport.txt\n";

  const ProgramRun result = test_support::run_built_program(settings);

  ASSERT_EQ(result.exit_status, 0) << result.out;
  const std::string report = dir.read_file("report.txt");
  // The line end in front ties the match to the start of a row, and the blank behind ends the
  // name, so a longer name that begins with WTZR is not taken. Adding 2 steps over the CR LF.
  const std::size_t found = report.find("\r\nWTZR ");
  ASSERT_NE(found, std::string::npos) << report;
  const std::size_t start = found + 2;
  const std::string line = report.substr(start, report.find("\r\n", start) - start);
  // The checks below cut fields at fixed columns and would compare the wrong characters if the
  // width were different.
  ASSERT_EQ(line.size(), 76u) << line;
  EXPECT_EQ(line.substr(30, 7), " 0.0154") << line;  // columns 31-37, north
  EXPECT_EQ(line.substr(39, 7), " 0.0202") << line;  // columns 40-46, east
  EXPECT_EQ(line.substr(75), "4") << line;
  // Ties the printed value to the plate's own velocity: 0.0202 is 0.0001 away and passes, 0.0201
  // would be 0.0002 away and fail.
  EXPECT_NEAR(std::stod(line.substr(39, 7)), 0.0203, 0.00015) << line;
}

// The README shows the map of the sample run; `make sample-map` makes it again whenever the
// drawing changes, so the picture stays the program's own.
TEST(VelinterpSampleData, TheReadmeMapIsTheMapOfTheSampleRun) {
  // The docs directory is found beside the examples. parent_path drops only the last component, so
  // the configured path must not end in a slash.
  const std::filesystem::path readme_map =
      std::filesystem::path(VELINTERP_EXAMPLES_DIR).parent_path() / "docs" / "sample_map.svg";
  if (!sample_files_present() || !std::filesystem::exists(readme_map))
    GTEST_SKIP() << "no sample data or sample map beside " << VELINTERP_EXAMPLES_DIR;
  TempDir dir;
  copy_sample_files(dir);
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.arguments = {"--map", "map.svg"};
  settings.input = "stations.txt\nNULL:\n";

  const ProgramRun result = test_support::run_built_program(settings);

  ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
  std::ifstream readme_file(readme_map, std::ios::binary);
  // The extra parentheses keep the compiler from reading this line as the declaration of a
  // function.
  const std::string shown((std::istreambuf_iterator<char>(readme_file)),
                          std::istreambuf_iterator<char>());
  // A plain comparison inside EXPECT_TRUE, so a mismatch prints the advice below instead of two
  // whole SVG files.
  EXPECT_TRUE(dir.read_file("map.svg") == shown)
      << "docs/sample_map.svg is not the map of the sample run: make sample-map";
}

}  // namespace
}  // namespace velinterp
