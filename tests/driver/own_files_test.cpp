// No run writes over what it reads: a report name that is the file the answers come from, or
// that is the grid file of a folder without one, is refused with 70 before anything is cut,
// and nothing of the program's own output is ever read back as input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::last_line;
using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

constexpr std::string_view GRID = "Grid\r\n49, 12, 0.0150, 0.0200\r\n49, 13, 0.0152, 0.0198\r\n";
constexpr std::string_view STATIONS = "Stations\r\nWTZR, 49.144, 12.879\r\n";

class OwnFiles : public ::testing::Test {
 protected:
  OwnFiles() { dir.write_file("stations.txt", STATIONS); }

  ProgramRun run(std::string input) const {
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.input = std::move(input);
    settings.time_limit = std::chrono::seconds(30);
    return test_support::run_built_program(settings);
  }

  TempDir dir;
};

// The answers in a file on standard input, the report named after that file: keyboard mode
// and file mode, under the name as written and in other case. More than a read block of
// answers, so that a report written over them would be read back as typed stations.
TEST_F(OwnFiles, AReportNamedAfterTheFileOfTheAnswersIsRefused) {
  dir.write_file("velogrid.txt", GRID);
  const std::string many_stations(5000, ' ');
  const std::string ANSWERS[] = {
      "k\nans.txt\nhead\nWTZR,49.144,12.879\n" + many_stations + "\nEND\n",
      "stations.txt\nANS.TXT\n",
  };
  for (const std::string& answers : ANSWERS) {
    SCOPED_TRACE(answers.substr(0, 20));
    dir.write_file("ans.txt", answers);
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.input_file = dir / "ans.txt";
    settings.time_limit = std::chrono::seconds(30);

    const ProgramRun result = test_support::run_built_program(settings);

    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(last_line(result.out), "Error 70 at pgm-ctr: 764");
    EXPECT_TRUE(dir.read_file("ans.txt") == answers);
  }
}

// A report named velogrid.txt in a folder without a grid is created; the grid file the run
// then opens is that report, which it refuses to read, at the place of the open.
TEST_F(OwnFiles, TheGridOpenThatFindsTheReportFailsThere) {
  for (const char* name : {"velogrid.txt", "VELOGRID.TXT"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(dir / "velogrid.txt");
    std::filesystem::remove(dir / "VELOGRID.TXT");
    const ProgramRun result = run("stations.txt\n" + std::string(name) + "\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(last_line(result.out), "Error 70 at pgm-ctr: 976");
    // The report holds the lines written before the open: the first five.
    const std::string report = dir.read_file(name);
    EXPECT_TRUE(report.ends_with("\r\n\r\nStations\r\n")) << report;
  }
}

// Standard output into a file of the folder, as by "> file": a report named after that file
// is refused before anything is cut, and a grid file that is that file is not read, so the
// console's text and the report never write over each other and the run never reads its
// own console text. The file then holds the whole transcript, the failure message last.
TEST_F(OwnFiles, TheFileThatStandardOutputWritesIsNeitherReportNorGrid) {
  struct ConsoleFileCase {
    const char* console_file;
    const char* answers;
    const char* message;
  };
  const ConsoleFileCase CASES[] = {
      {"report.txt", "stations.txt\nreport.txt\n", "Error 70 at pgm-ctr: 764"},
      {"report.txt", "k\nREPORT.TXT\n", "Error 70 at pgm-ctr: 764"},
      {"velogrid.txt", "stations.txt\nother.txt\n", "Error 70 at pgm-ctr: 976"},
  };
  for (const ConsoleFileCase& c : CASES) {
    SCOPED_TRACE(c.answers);
    std::filesystem::remove(dir / "velogrid.txt");
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.input = c.answers;
    settings.output_file = dir / c.console_file;
    settings.time_limit = std::chrono::seconds(30);

    const ProgramRun result = test_support::run_built_program(settings);

    EXPECT_EQ(result.exit_status, 1);
    const std::string transcript = dir.read_file(c.console_file);
    EXPECT_TRUE(transcript.find("Enter coordinates file name") != std::string::npos) << transcript;
    EXPECT_EQ(last_line(transcript), c.message);
    EXPECT_EQ(transcript.find('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace velinterp
