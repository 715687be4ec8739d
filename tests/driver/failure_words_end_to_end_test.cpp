// Failures told in plain words on standard error, by the built program, next to the console's
// numbered message, which stays as it always was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

constexpr std::string_view GRID =
    "Small grid\r\n47, 8, 0.0166, 0.0194\r\n47, 9, 0.0166, 0.0196\r\n48, 8, 0.0164, 0.0193\r\n";
// The station lies between the latitudes and longitudes of the grid points above. The cases that
// fail in the coordinates file bring a file of their own under another name.
constexpr std::string_view STATIONS = "Stations\r\nNEAR, 47.5, 8.5\r\n";

// Runs the program with the temporary directory as its working directory, so that plain names such
// as stations.txt are found there and the report is written there. The input stands for what a
// user would type, each answer ended by a newline.
ProgramRun run_in(const TempDir& dir, std::vector<std::string> arguments, std::string input) {
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.arguments = std::move(arguments);
  settings.input = std::move(input);
  return test_support::run_built_program(settings);
}

struct FailureCase {
  std::string_view what;
  // Pairs of a name and the file's bytes, written before the run.
  std::vector<std::pair<std::string, std::string>> files;  // besides stations.txt
  std::string grid;                                        // velogrid.txt; none when empty
  // The coordinates file comes first, then the report. Cases that stop at the first name give only
  // that one.
  std::string answers;
  std::string console_end;  // the console's last line
  std::string words;        // standard error
};

TEST(FailureWords, EachFailureIsOneLineOnStandardError) {
  // A string rather than a view, because one case appends an empty line to it.
  const std::string grid(GRID);
  // Some rows rest on a detail of their set-up. data/x.txt is there only to make data a folder.
  // Stations.TXT differs from stations.txt in case alone and is still refused as an input file.
  // /dev/full is the Linux device on which every write fails as on a full disk. The grid "\x1a" is
  // a file of one byte that counts as empty, since an empty string here means no grid file at all.
  const std::vector<FailureCase> cases = {
      {"a mistyped coordinates file",
       {},
       grid,
       "statoins.txt\n",
       "Error 53 at pgm-ctr: 719",
       "velinterp: cannot open the coordinates file \"statoins.txt\": no such file (error 53 at "
       "719)\n"},
      {"a folder that is not there",
       {},
       grid,
       "data/stations.txt\n",
       "Error 76 at pgm-ctr: 719",
       "velinterp: cannot open the coordinates file \"data/stations.txt\": a folder on the path "
       "does not exist (error 76 at 719)\n"},
      {"a folder as coordinates file",
       {{"data/x.txt", ""}},
       grid,
       "data\n",
       "Error 75 at pgm-ctr: 719",
       "velinterp: cannot open the coordinates file \"data\": access refused (no permission, or "
       "it is a folder) (error 75 at 719)\n"},
      {"the screen as coordinates file",
       {},
       grid,
       "scrn:\n",
       "Error 54 at pgm-ctr: 719",
       "velinterp: cannot open the coordinates device \"scrn:\": this device cannot be read from "
       "(error 54 at 719)\n"},
      {"an empty coordinates file",
       {{"empty.txt", ""}},
       grid,
       "empty.txt\nr.txt\n",
       "Error 62 at pgm-ctr: 879",
       "velinterp: the coordinates file \"empty.txt\" is empty: a heading line comes first, then "
       "one line per station (error 62 at 879)\n"},
      {"an empty line after the last station",
       {{"blank.txt", "Stations\r\nNEAR, 47.5, 8.5\r\n\r\n"}},
       grid,
       "blank.txt\nr.txt\n",
       "Error 62 at pgm-ctr: 1176",
       "velinterp: blank.txt, line 3: the file ends inside a record; is there an empty line after "
       "the last one? (error 62 at 1176)\n"},
      {"a station without its longitude",
       {{"cut.txt", "Stations\nNEAR, 47.5, 8.5\nFAR, 10\n"}},
       grid,
       "cut.txt\nr.txt\n",
       "Error 62 at pgm-ctr: 1185",
       "velinterp: cut.txt, line 3: the file ends inside a record: a station is a name, a "
       "latitude and a longitude (error 62 at 1185)\n"},
      {"the keyboard as report",
       {},
       grid,
       "stations.txt\nKYBD:\n",
       "Error 54 at pgm-ctr: 764",
       "velinterp: cannot open the report device \"KYBD:\": this device cannot be written to "
       "(error 54 at 764)\n"},
      {"a full disk",
       {},
       grid,
       "stations.txt\n/dev/full\n",
       "Error 61 at pgm-ctr: 781",
       "velinterp: cannot write the report file \"/dev/full\": the disk is full (error 61 at "
       "781)\n"},
      {"the report over the coordinates file",
       {},
       grid,
       "stations.txt\nStations.TXT\n",
       "Error 70 at pgm-ctr: 764",
       "velinterp: cannot create the report file \"Stations.TXT\": refused: the file is "
       "write-protected or busy, or it is one of this run's input files (error 70 at 764)\n"},
      {"an empty report name",
       {},
       grid,
       "stations.txt\n\n",
       "Error 64 at pgm-ctr: 764",
       "velinterp: cannot create the report file \"\": not a usable file name (empty, too long, "
       "or with * or ?), or serial port settings that cannot be read (error 64 at 764)\n"},
      {"no grid",
       {},
       "",
       "stations.txt\nr.txt\n",
       "Error 53 at pgm-ctr: 976",
       "velinterp: cannot open the grid file \"velogrid.txt\": no such file (error 53 at 976)\n"},
      {"an empty grid",
       {},
       "\x1a",
       "stations.txt\nr.txt\n",
       "Error 62 at pgm-ctr: 986",
       "velinterp: the grid file \"velogrid.txt\" is empty: a header line comes first, then one "
       "line per grid point (error 62 at 986)\n"},
      {"an empty line after the last grid point",
       {},
       grid + "\r\n",
       "stations.txt\nr.txt\n",
       "Error 62 at pgm-ctr: 1592",
       "velinterp: velogrid.txt, line 5: the file ends inside a record; is there an empty line "
       "after the last one? (error 62 at 1592)\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each row, so that no report or grid from an earlier case can change the
    // outcome.
    TempDir dir;
    dir.write_file("stations.txt", STATIONS);
    // Writing an empty file instead would turn the expected error 53, no such file, into one about
    // an empty grid.
    if (!c.grid.empty())
      dir.write_file("velogrid.txt", c.grid);
    for (const auto& [name, bytes] : c.files)
      dir.write_file(name, bytes);
    const ProgramRun run = run_in(dir, {}, c.answers);
    EXPECT_EQ(run.exit_status, 1);
    // The numbered message follows an empty line and is the very last output, with no line end
    // after it.
    EXPECT_TRUE(run.out.ends_with("\n\n" + c.console_end)) << run.out.substr(run.out.size() - 80);
    // Comparing all of standard error shows that there is one line and nothing else, closed by a
    // newline.
    EXPECT_EQ(run.err, c.words);
  }
}

TEST(FailureWords, AResultFileIsNamedAsGivenOnTheCommandLine) {
  TempDir dir;
  dir.write_file("stations.txt", STATIONS);
  dir.write_file("velogrid.txt", GRID);
  // Both file names are given as arguments, so the program asks no questions and the input can
  // stay empty. The folder in the CSV name does not exist yet, and its ß takes two bytes in UTF-8,
  // which the message must give back unchanged.
  const std::vector<std::string> arguments = {"--csv", "ausßen/r.csv", "stations.txt", "r.txt"};
  const ProgramRun run = run_in(dir, arguments, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(run.out.ends_with("\n\nError 76 at pgm-ctr: 766"));
  EXPECT_EQ(run.err,
            "velinterp: cannot create the CSV file \"ausßen/r.csv\": a folder on the path "
            "does not exist (error 76 at 766)\n");
  // The same name with its folder: a name in UTF-8 means the file of that name.
  std::filesystem::create_directory(dir / "ausßen");
  // The arguments are the same as before; the new folder is the only thing that was added, so
  // success here ties the first failure to the missing folder.
  const ProgramRun second = run_in(dir, arguments, "");
  EXPECT_EQ(second.exit_status, 0) << second.err;
  // Looks for the file under the UTF-8 name, which fails if the program had turned the ß into some
  // other character on the way to the disk.
  EXPECT_TRUE(std::filesystem::exists(dir / "ausßen/r.csv"));
}

// The counterpart of the cases above: a run without a failure must leave standard error empty, so
// even a harmless notice written there would fail this test.
TEST(FailureWords, AGoodRunSaysNothingOnStandardError) {
  TempDir dir;
  dir.write_file("stations.txt", STATIONS);
  dir.write_file("velogrid.txt", GRID);
  const ProgramRun run = run_in(dir, {}, "stations.txt\nr.txt\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace velinterp
