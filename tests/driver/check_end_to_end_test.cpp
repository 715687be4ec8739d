// --check run as a user runs it: the built program in a fresh directory, the findings on
// standard error, nothing on standard output when the stations file is given, no report.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/file_checks.hpp"
#include "driver/program_flow.hpp"
#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

// The space at the end belongs to the prompt: the answer follows it directly on standard output.
constexpr std::string_view SOURCE_PROMPT =
    "Enter coordinates file name for interpolation or k for keyboard: ";

// The points surround 49.5, 12.5 and 49.2, 12.2, the places used for most stations in the table,
// so a case about the stations file can use this grid without adding findings from it.
constexpr std::string_view GOOD_GRID =
    "Test grid\r\n"
    "49, 12, 0.01, 0.02\r\n"
    "49, 13, 0.01, 0.02\r\n"
    "50, 12, 0.01, 0.02\r\n"
    "50, 13, 0.01, 0.02\r\n";
constexpr std::string_view GOOD_STATIONS = "Stations\r\nWTZR, 49.5, 12.5\r\n";
// One row of the table: two input files and a finding they must produce. The files may produce
// further findings, which the test does not look at.
struct FindingCase {
  // Also becomes the name of the test, with everything but letters and digits turned into
  // underscores, so two rows must not differ in punctuation alone.
  std::string_view what;
  std::string_view stations;  // the coordinates file
  std::string_view grid;      // the grid file
  // Compared up to the end of its line, so it must hold the whole end of the message and no line
  // break.
  std::string_view finding;   // a line of the diagnostics, without its line end
};

const FindingCase FINDING_CASES[] = {
    {"a tab inside a name", "Stations\r\nWT\tZR, 49.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:2: a tab is no separator: tabs are dropped, and the line reads as name "
     "\"WTZR\", latitude 49.5, longitude 12.5"},
    {"tabs as separators", "Stations\r\nALGO\t49.5\t12.5\r\nWTZR, 49.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:2: a tab is no separator: tabs are dropped, and the line reads as name "
     "\"ALGO49.512.5\"; the latitude is taken from line 3"},
    {"grid tabs", "Stations\r\nWTZR, 49.5, 12.5\r\n",
     "Test grid\r\n49\t12\t0.01\t0.02\r\n49, 13, 0.01, 0.02\r\n",
     "velogrid.txt:2: a tab is no separator: tabs are dropped, and the line reads as latitude "
     "49120.01 (from \"49120.010.02\"); the longitude is taken from line 3"},
    {"more fields", "Stations\r\nWTZR, 49.5, 12.5, 300\r\nZIMM, 49.2, 12.2\r\n", GOOD_GRID,
     "stations.txt:2: 4 fields where a station has 3 (name, latitude, longitude): the line reads "
     "as name \"WTZR\", latitude 49.5, longitude 12.5, name \"300\"; the latitude is taken from "
     "line 3; the records after it are read out of step"},
    {"fewer fields", "Stations\r\nWTZR, 49.5\r\nZIMM, 49.2, 12.2\r\n", GOOD_GRID,
     "stations.txt:2: 2 fields where a station has 3 (name, latitude, longitude): the line reads "
     "as name \"WTZR\", latitude 49.5; the longitude is taken from line 3; the records after it "
     "are read out of step"},
    {"a decimal comma", "Stations\r\nWTZR, 49,5, 12,5\r\nZIMM, 49.2, 12.2\r\n", GOOD_GRID,
     "stations.txt:2: 5 fields where a station has 3 (name, latitude, longitude) (a decimal "
     "comma? \"49,5\" is read as two fields): the line reads as name \"WTZR\", latitude 49, "
     "longitude 5, name \"12\", latitude 5; the longitude is taken from line 3; the records after "
     "it are read out of step"},
    {"no comma after the name", "Stations\r\nWTZR 49.5 12.5\r\n", GOOD_GRID,
     "stations.txt:2: the file ends inside a record: a station has 3 fields, this one 1, name "
     "\"WTZR 49.5 12.5\" (no comma after the name?); a run stops with error 62 at 1176"},
    {"no header line", "WTZR, 49.5, 12.5\r\nZIMM, 49.2, 12.2\r\n", GOOD_GRID,
     "stations.txt:1: the first line looks like a station record, not a header line: a run takes "
     "\"WTZR\" as the header, and reads the rest of the line as name \"49.5\", latitude 12.5; the "
     "longitude is taken from line 2; the records after it are read out of step"},
    {"a header with a comma", "name,lat,lon\r\nWTZR, 49.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:1: the header line holds a comma: the header ends there, as \"name\", and "
     "reads the rest of the line as name \"lat\", latitude 0 (from \"lon\"); the longitude is "
     "taken from line 2; the records after it are read out of step"},
    {"a grid without header", "Stations\r\nWTZR, 49.5, 12.5\r\n",
     "49 12 0.01 0.02\r\n49, 13, 0.01, 0.02\r\n",
     "velogrid.txt:1: the first line looks like a grid point record, not a header line: a run "
     "takes \"49 12 0.01 0.02\" as the header, and its numbers are not used"},
    {"an empty line after the last station", "Stations\r\nWTZR, 49.5, 12.5\r\n\r\n", GOOD_GRID,
     "stations.txt:3: an empty line after the last record is read as one more station, which "
     "the file ends inside: a run stops with error 62 at 1176"},
    {"an empty line after the last grid point", GOOD_STATIONS,
     "Test grid\r\n49, 12, 0.01, 0.02\r\n \r\n",
     "velogrid.txt:3: an empty line after the last record is read as one more grid point, which "
     "the file ends inside: a run stops with error 62 at 1592 at its first station"},
    {"a station named END without numbers", "Stations\r\nWTZR, 49.5, 12.5\r\nEND\r\n", GOOD_GRID,
     "stations.txt:3: the file ends inside a record: a station has 3 fields, this one 1, name "
     "\"END\"; in a file, a station named END needs its two numbers too (END, 0, 0); a run stops "
     "with error 62 at 1176"},
    {"records after END", "Stations\r\nEND, 0, 0\r\nWTZR, 49.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:2: the station \"END\" ends the station list: a run reads nothing after it"},
    {"an end-of-file mark inside", "Stations\r\nWTZR, 49.5, 12.5\r\n\x1A\r\nZIMM, 49.2, 12.2\r\n",
     GOOD_GRID,
     "stations.txt:3: the byte 0x1A, an end-of-file mark, ends the data here: a run reads "
     "nothing after it"},
    {"NaN", GOOD_STATIONS, "Test grid\r\n49, 12, NaN, 0.02\r\n",
     "velogrid.txt:2: \"NaN\" where the north velocity stands is not a number: it reads as 0 (a "
     "masked grid node? a run uses it as a velocity like any other)"},
    {"a hemisphere letter", "Stations\r\nWTZR, 49.5, 12.5W\r\n", GOOD_GRID,
     "stations.txt:2: \"12.5W\" where the longitude stands reads as 12.5: the rest, \"W\", is "
     "ignored (south latitudes and west longitudes are negative numbers)"},
    {"degrees and minutes",
     "Stations\r\nWTZR, 49\xF8"
     "30', 12.5\r\n",
     GOOD_GRID,
     "stations.txt:2: \"49°30'\" where the latitude stands reads as 49: the rest, \"°30'\", is "
     "ignored (degrees, minutes and seconds are not read: write decimal degrees)"},
    {"degrees and minutes in UTF-8",
     "Stations\r\nWTZR, 49\xC2\xB0"
     "30', 12.5\r\n",
     GOOD_GRID,
     "stations.txt:2: \"49┬░30'\" where the latitude stands reads as 49: the rest, \"┬░30'\", "
     "is ignored (degrees, minutes and seconds are not read: write decimal degrees)"},
    {"an empty number field", "Stations\r\nWTZR, , 12.5\r\n", GOOD_GRID,
     "stations.txt:2: an empty field where the latitude stands reads as 0"},
    {"a byte order mark", "\xEF\xBB\xBFStations\r\nWTZR, 49.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:1: the file begins with a UTF-8 byte order mark, which is read as the first "
     "bytes of the header \"∩╗┐Stations\""},
    {"a latitude beyond 90", "Stations\r\nWTZR, 12.5, 49.5\r\nX, 149.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:3: latitude 149.5 is beyond ±90° (longitude and latitude swapped?)"},
    {"a longitude beyond 360", "Stations\r\nWTZR, 49.5, 372.5\r\n", GOOD_GRID,
     "stations.txt:2: longitude 372.5 is beyond ±360°"},
    {"a grid latitude beyond 90", GOOD_STATIONS, "Test grid\r\n-91, 12, 0.01, 0.02\r\n",
     "velogrid.txt:2: latitude -91 is beyond ±90° (longitude and latitude swapped?)"},
    {"a duplicate grid point", GOOD_STATIONS,
     "Test grid\r\n49, 12, 0.01, 0.02\r\n49, 372, 0.01, 0.02\r\n",
     "velogrid.txt:3: grid point 49, 372 is listed again (first on line 2): a run counts it "
     "twice"},
    {"a grid point off whole degrees", GOOD_STATIONS, "Test grid\r\n49.5, 12, 0.01, 0.02\r\n",
     "velogrid.txt:2: grid point 49.5, 12 is not on whole degrees"},
    {"a station without grid points", "Stations\r\nWTZR, 49.5, 12.5\r\nFAR, 10, 100\r\n", GOOD_GRID,
     "stations.txt:3: no grid point lies within 1° of the station \"FAR\" at 10, 100: the report "
     "gives it zero velocities and the warning line"},
    {"a long name", "Stations\r\nWETTZELL1, 49.5, 12.5\r\n", GOOD_GRID,
     "stations.txt:2: the name \"WETTZELL1\" has 9 characters: the report shows \"WETTZELL\""},
    {"names equal when cut", "Stations\r\nWETTZELL1, 49.5, 12.5\r\nWETTZELL2, 49.5, 12.5\r\n",
     GOOD_GRID,
     "stations.txt:3: the report shows the name \"WETTZELL2\" as \"WETTZELL\", as it shows "
     "\"WETTZELL1\" of line 2"},
    {"a velocity in mm/a", GOOD_STATIONS, "Test grid\r\n49, 12, 16.6, 0.02\r\n",
     "velogrid.txt:2: the north velocity 16.6 is 10 m/a or more: is the grid in mm/a? (such "
     "velocities widen the report's fields)"},
    {"an empty grid", GOOD_STATIONS, "",
     "velogrid.txt:1: the file holds no data, not even a header: a run stops with error 62 at "
     "986"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FindingCase. Without it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FindingCase& c, std::ostream* out) {
  *out << c.what;
}

// Runs the program with the temporary directory as its working directory, so plain names such as
// stations.txt mean the files a test wrote there. The input is empty unless given: a test whose
// command line leaves the stations open must pass an answer, or the program finds the end of the
// input at its question.
ProgramRun run_check(const TempDir& dir, std::vector<std::string> arguments,
                     std::string input = {}) {
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.arguments = std::move(arguments);
  settings.input = std::move(input);
  return test_support::run_built_program(settings);
}

// Counts the entries directly in the directory; a subdirectory counts as one, whatever it holds.
std::size_t files_in(const TempDir& dir) {
  const std::filesystem::directory_iterator entries(dir.path());
  // Copies of a directory_iterator share their position, so counting uses the entries up and the
  // iterator cannot serve a second pass.
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// Holds no state of its own: it ties the rows to TEST_P, and each row makes its own directory in
// the test body.
class CheckFinding : public testing::TestWithParam<FindingCase> {};

TEST_P(CheckFinding, IsToldOnStandardErrorAsFileLineAndMessage) {
  const FindingCase& c = GetParam();
  TempDir dir;
  dir.write_file("stations.txt", c.stations);
  dir.write_file("velogrid.txt", c.grid);
  // The stations file is named as an argument, so the program has no question to ask, and standard
  // output must stay empty.
  const ProgramRun run = run_check(dir, {"--check", "stations.txt"});
  // The added line end makes the match reach the end of the line, so a message with extra words
  // after the expected ones fails. Text before the match is not ruled out.
  EXPECT_NE(run.err.find(std::string(c.finding) + "\n"), std::string::npos) << run.err;
  // Findings give status 1; a check that finds nothing ends with 0, as the tests further down
  // expect.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  // The two entries are the input files written above, so a report left behind would make it
  // three.
  EXPECT_EQ(files_in(dir), 2u) << "a check writes no file";
}

// The generator below builds the test names from the descriptions, so a failing row can be
// recognised and run alone by a filter.
INSTANTIATE_TEST_SUITE_P(OnePerFile, CheckFinding, testing::ValuesIn(FINDING_CASES),
                         [](const testing::TestParamInfo<FindingCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in a parameter
                           // name, and each name must be unique. "a velocity in mm/a" becomes
                           // "a_velocity_in_mm_a".
                           std::string name;
                           // isalnum takes values of unsigned char or EOF. The cast keeps a byte
                           // from 0x80 up from arriving as a negative number where char is signed.
                           for (const char c : info.param.what)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Reads a sample from the examples directory, whose path is built in through a macro. Binary mode
// keeps the line ends as they are on disk, so the program sees the same bytes the user gets. A
// file that cannot be opened gives an empty string.
std::string sample_file(std::string_view name) {
  std::ifstream file(std::string(VELINTERP_EXAMPLES_DIR) + "/" + std::string(name),
                     std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(Check, FindsNothingInTheSampleFiles) {
  TempDir dir;
  // The samples are copied rather than checked in place, so the run has a directory of its own. If
  // the grid could not be read, the empty copy would bring up the finding about a file without
  // data, and the comparison below would fail.
  dir.write_file("stations.txt", sample_file("stations.txt"));
  dir.write_file("velogrid.txt", sample_file("velogrid.txt"));
  const ProgramRun run = run_check(dir, {"--check", "stations.txt"});
  // The whole of standard error is compared, so a single finding or stray message fails the test.
  EXPECT_EQ(run.err, "velinterp: checked stations.txt and velogrid.txt: no findings\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.exit_status, 0);
}

TEST(Check, AsksForTheStationsAtTheQuestionAsARunDoes) {
  TempDir dir;
  // The names on disk differ in letter case from the typed answer and from the default grid name,
  // so both files must be found regardless of case. The summary shows the names as they were asked
  // for, not as they stand on disk.
  dir.write_file("Stations.TXT", GOOD_STATIONS);
  dir.write_file("VELOGRID.TXT", GOOD_GRID);
  const ProgramRun run = run_check(dir, {"--check"}, "stations.txt\n");
  // The captured output holds the answer after the prompt, so the program itself writes back the
  // line it read.
  EXPECT_EQ(run.out, std::string(SOURCE_PROMPT) + "stations.txt\n");
  EXPECT_EQ(run.err, "velinterp: checked stations.txt and velogrid.txt: no findings\n");
  EXPECT_EQ(run.exit_status, 0);
}

TEST(Check, ChecksOnlyTheGridWhenTheStationsAreTyped) {
  TempDir dir;
  dir.write_file("velogrid.txt", "Test grid\r\n49.5, 12, 0.01, 0.02\r\n");
  // The answer k means stations from the keyboard, so there is no stations file to check. The grid
  // is still checked, and the summary names it alone.
  const ProgramRun run = run_check(dir, {"--check", "k"});
  EXPECT_EQ(run.err,
            "velogrid.txt:2: grid point 49.5, 12 is not on whole degrees\n"
            "velinterp: checked velogrid.txt: 1 finding\n");
  EXPECT_EQ(run.exit_status, 1);
}

TEST(Check, ReadsNoFileForTheStopAnswer) {
  // The directory stays empty: the answer n must end the check before the grid is opened, or a
  // missing velogrid.txt would be reported. Having nothing to check counts as success.
  TempDir dir;
  const ProgramRun run = run_check(dir, {"--check", "n"});
  EXPECT_EQ(run.err, "velinterp: the answer n reads no file: there is nothing to check\n");
  EXPECT_EQ(run.exit_status, 0);
}

TEST(Check, ChecksTheGridNamedOnTheCommandLine) {
  TempDir dir;
  dir.write_file("stations.txt", GOOD_STATIONS);
  // No velogrid.txt is written, so falling back to the default name would show up as a file that
  // cannot be opened.
  dir.write_file("grids/eurasia.txt", "Test grid\r\n49, 12, NaN, 0.02\r\n");
  // The option takes the argument after it as its value, which leaves stations.txt as the first
  // answer. The diagnostics show the grid's path just as it was given, directory included.
  const ProgramRun run = run_check(dir, {"--check", "--grid", "grids/eurasia.txt", "stations.txt"});
  EXPECT_EQ(run.err,
            "grids/eurasia.txt:2: \"NaN\" where the north velocity stands is not a number: it "
            "reads as 0 (a masked grid node? a run uses it as a velocity like any other)\n"
            "velinterp: checked stations.txt and grids/eurasia.txt: 1 finding\n");
}

TEST(Check, TellsAStationsFileThatCannotBeOpened) {
  TempDir dir;
  dir.write_file("velogrid.txt", GOOD_GRID);
  // No file of this name exists in the directory. The message carries 53 and 719, the pair a
  // RunError holds when the coordinates file is not found. The grid is good and is still checked,
  // so the missing file is the single finding.
  const ProgramRun run = run_check(dir, {"--check", "statoins.txt"});
  EXPECT_EQ(run.err,
            "statoins.txt: cannot be opened: a run stops with error 53 at 719\n"
            "velinterp: checked statoins.txt and velogrid.txt: 1 finding\n");
  EXPECT_EQ(run.exit_status, 1);
}

TEST(Check, EndsWithStatusOneWhenTheInputEndsAtTheQuestion) {
  TempDir dir;
  dir.write_file("velogrid.txt", GOOD_GRID);
  // An empty input is not an empty answer: there is no line to read at all.
  const ProgramRun run = run_check(dir, {"--check"}, "");
  EXPECT_EQ(run.exit_status, 1);
  // Status 1 also stands for findings, so this message is what tells the two endings apart. It
  // quotes the question without the space that ends the prompt.
  EXPECT_EQ(run.err,
            "velinterp: the input ended before the answer to \"Enter coordinates file name for "
            "interpolation or k for keyboard:\"\n");
}

TEST(Check, ShowsNoQuestionWhenQuiet) {
  TempDir dir;
  dir.write_file("stations.txt", GOOD_STATIONS);
  dir.write_file("velogrid.txt", GOOD_GRID);
  // The answer is still read from the input. Compared with the run that asks aloud, both the
  // prompt and the repeated answer are gone, while the summary stays on standard error.
  const ProgramRun run = run_check(dir, {"--check", "--quiet"}, "stations.txt\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "velinterp: checked stations.txt and velogrid.txt: no findings\n");
}

// Ties the width used by the check to the report's own template, so that changing one without the
// other fails here.
TEST(Check, CutsNamesAtTheWidthOfTheReportsNameField) {
  const std::string_view line = REPORT_LINE_TEMPLATE.text;
  // The name field runs from a backslash at index 0 to the next one. The search starts at 1 to
  // pass over the first, and adding 1 turns the index into a width: a closing backslash at index 7
  // gives 8, the length of "WETTZELL". If there is no second backslash, npos + 1 wraps to 0 and
  // the comparison fails for any real width.
  EXPECT_EQ(line.find('\\', 1) + 1, REPORT_NAME_WIDTH);
}

}  // namespace
}  // namespace velinterp
