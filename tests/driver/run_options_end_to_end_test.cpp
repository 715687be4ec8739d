// The options of a run, tried on the built program: answers given on the command line, a grid
// of another name, a quiet run. Each is held against the run that a user gets by typing the
// same answers on a pipe, byte for byte: console, standard error, exit status and every file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_runner.hpp"
#include "support/pty_runner.hpp"
#include "support/temp_dir.hpp"
#include "support/vt_screen.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

using Files = std::map<std::string, std::string>;

constexpr std::string_view GRID =
    "Small grid\r\n"
    "47, 8, 0.0166, 0.0194\r\n47, 9, 0.0166, 0.0196\r\n"
    "48, 8, 0.0164, 0.0193\r\n48, 9, 0.0164, 0.0195\r\n";
constexpr std::string_view STATIONS = "Two stations\r\nNEAR, 47.5, 8.5\r\nFAR, 10, 100\r\n";

struct Outcome {
  ProgramRun run;
  Files files;  // every file in the directory after the run
};

Files files_in(const TempDir& dir) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) {
      const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
      files[name] = dir.read_file(name);
    }
  }
  return files;
}

Outcome run_in_fresh_directory(const Files& files, const std::vector<std::string>& arguments,
                               std::string input) {
  TempDir dir;
  for (const auto& [name, bytes] : files)
    dir.write_file(name, bytes);
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.arguments = arguments;
  settings.input = std::move(input);
  Outcome outcome{test_support::run_built_program(settings), {}};
  outcome.files = files_in(dir);
  return outcome;
}

// Where two long texts part, with a little of each around it.
void expect_same_text(const std::string& given, const std::string& typed) {
  if (given == typed)
    return;
  std::size_t at = 0;
  while (at < given.size() && at < typed.size() && given[at] == typed[at])
    ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  ADD_FAILURE() << "the texts part at byte " << at << ":\n  given: ..." << given.substr(from, 120)
                << "\n  typed: ..." << typed.substr(from, 120);
}

void expect_same_run(const Outcome& given, const Outcome& typed) {
  expect_same_text(given.run.out, typed.run.out);
  EXPECT_EQ(given.run.err, typed.run.err);
  EXPECT_EQ(given.run.exit_status, typed.run.exit_status);
  EXPECT_EQ(given.files, typed.files);
}

struct AnswerCase {
  std::string_view what;
  std::vector<std::string> arguments;
  std::string input_after;  // what is still typed on the pipe
  std::string typed;        // the whole input of the same run typed
};

TEST(AnswersOnTheCommandLine, AreTheRunInWhichTheyAreTyped) {
  const Files files = {{"velogrid.txt", std::string(GRID)},
                       {"stations.txt", std::string(STATIONS)},
                       {"Z\u00fcrich.txt", std::string(STATIONS)}};
  const std::vector<AnswerCase> cases = {
      {"both answers", {"stations.txt", "report.txt"}, "", "stations.txt\nreport.txt\n"},
      {"the report asked", {"stations.txt"}, "report.txt\n", "stations.txt\nreport.txt\n"},
      {"keyboard mode",
       {"k", "keyed.txt"},
       "Typed\nNEAR, 47.5, 8.5\nEND\n",
       "k\nkeyed.txt\nTyped\nNEAR, 47.5, 8.5\nEND\n"},
      {"stop at once", {"n"}, "anything\n", "n\nanything\n"},
      {"stop, the second answer acknowledges", {"n", "ok"}, "", "n\nok\n"},
      {"missing coordinates file", {"nosuch.txt", "report.txt"}, "", "nosuch.txt\nreport.txt\n"},
      {"a name in UTF-8", {"Z\u00fcrich.txt", "r.txt"}, "", "Z\u00fcrich.txt\nr.txt\n"},
      {"a comma ends the item", {"stations.txt,x", "r.txt, y"}, "", "stations.txt,x\nr.txt, y\n"},
      {"upper case finds the file", {"STATIONS.TXT", "r.txt"}, "", "STATIONS.TXT\nr.txt\n"},
      {"an empty answer", {"", "r.txt"}, "", "\nr.txt\n"},
      {"the report is the coordinates file",
       {"stations.txt", "stations.txt"},
       "",
       "stations.txt\nstations.txt\n"},
      {"the keyboard as report", {"stations.txt", "KYBD:"}, "", "stations.txt\nKYBD:\n"},
      {"an answer after --", {"--", "-x"}, "r.txt\n", "-x\nr.txt\n"},
      {"the input ends at the report question", {"stations.txt"}, "", "stations.txt\n"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome given = run_in_fresh_directory(files, c.arguments, c.input_after);
    const Outcome typed = run_in_fresh_directory(files, {}, c.typed);
    expect_same_run(given, typed);
  }
}

// A text of a run on velogrid.txt as it reads for the grid under another name.
std::string with_grid_named(std::string text, std::string_view name) {
  constexpr std::string_view DEFAULT_NAME = "velogrid.txt";
  for (std::size_t at = text.find(DEFAULT_NAME); at != std::string::npos;
       at = text.find(DEFAULT_NAME, at + name.size()))
    text.replace(at, DEFAULT_NAME.size(), name);
  return text;
}

struct GridCase {
  std::string_view what;
  std::string grid;  // the grid file's bytes; none: no grid file
  std::string typed;
};

// The grid under another name (in a folder, in another case) gives the run that velogrid.txt
// gives, failures and their locations included.
TEST(GridOption, GivesTheRunOfTheSameGridAsVelogrid) {
  const std::string stations(STATIONS);
  const std::vector<GridCase> cases = {
      {"a complete run", std::string(GRID), "stations.txt\nreport.txt\n"},
      {"keyboard mode", std::string(GRID), "k\nreport.txt\nHead\nNEAR, 47.5, 8.5\nEND\n"},
      {"no grid file", "", "stations.txt\nreport.txt\n"},
      {"an empty grid file", "\x1a", "stations.txt\nreport.txt\n"},
      {"a grid that ends inside a record", "Grid\r\n47, 8, 0.0166\r\n",
       "stations.txt\nreport.txt\n"},
      {"a grid with an empty line at the end", std::string(GRID) + "\r\n",
       "stations.txt\nreport.txt\n"},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.what);
    Files as_velogrid = {{"stations.txt", stations}};
    Files as_other = as_velogrid;
    as_other["grids/readme.txt"] = "the folder of the grids";
    if (!c.grid.empty()) {
      as_velogrid["velogrid.txt"] = c.grid;
      as_other["grids/europe.grd"] = c.grid;
    }
    const Outcome given = run_in_fresh_directory(as_other, {"-g", "GRIDS/Europe.grd"}, c.typed);
    const Outcome typed = run_in_fresh_directory(as_velogrid, {}, c.typed);
    expect_same_text(given.run.out, typed.run.out);
    EXPECT_EQ(given.run.exit_status, typed.run.exit_status);
    // The words on standard error name the grid as it was given.
    EXPECT_EQ(given.run.err, with_grid_named(typed.run.err, "GRIDS/Europe.grd"));
    EXPECT_EQ(given.files.count("report.txt"), typed.files.count("report.txt"));
    if (typed.files.count("report.txt") != 0) {
      EXPECT_EQ(given.files.at("report.txt"), typed.files.at("report.txt"));
    }
  }
}

TEST(GridOption, AReportNamedLikeTheGridIsRefusedBeforeTheGridIsCut) {
  const Files files = {{"stations.txt", std::string(STATIONS)}, {"my.grd", std::string(GRID)}};
  const Outcome given =
      run_in_fresh_directory(files, {"--grid=my.grd", "stations.txt", "MY.GRD"}, "");
  EXPECT_EQ(given.run.exit_status, 1);
  EXPECT_TRUE(given.run.out.ends_with("\n\nError 70 at pgm-ctr: 764")) << given.run.out;
  EXPECT_EQ(given.files, files);
  // velogrid.txt is then an ordinary report name.
  const Files with_velogrid = {{"stations.txt", std::string(STATIONS)},
                               {"my.grd", std::string(GRID)},
                               {"velogrid.txt", "old"}};
  const Outcome other =
      run_in_fresh_directory(with_velogrid, {"-gmy.grd", "stations.txt", "velogrid.txt"}, "");
  EXPECT_EQ(other.run.exit_status, 0);
  EXPECT_TRUE(other.files.at("velogrid.txt").starts_with("Interpolated Station Velocities"));
}

struct QuietCase {
  std::string_view what;
  std::vector<std::string> arguments;
  std::string input;
  std::string console;
  int exit_status;
};

// A quiet run shows nothing but a failure, on a line of its own; the files are those of the
// same run without --quiet.
TEST(QuietOption, ShowsOnlyAFailure) {
  const Files files = {{"velogrid.txt", std::string(GRID)},
                       {"stations.txt", std::string(STATIONS)}};
  const std::vector<QuietCase> cases = {
      {"file mode", {"-q", "stations.txt", "report.txt"}, "", "", 0},
      {"file mode, typed answers", {"--quiet"}, "stations.txt\nreport.txt\n", "", 0},
      {"keyboard mode", {"-q", "k", "r.txt"}, "Head\nNEAR, 47.5, 8.5\nFAR, 10, 100\nEND\n", "", 0},
      {"stop at once", {"-q", "n"}, "\n", "", 0},
      {"missing coordinates file", {"-q", "nosuch.txt"}, "", "Error 53 at pgm-ctr: 719\n", 1},
      {"missing grid",
       {"-q", "-g", "nosuch.grd", "stations.txt", "r.txt"},
       "",
       "Error 53 at pgm-ctr: 976\n",
       1},
  };
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome quiet = run_in_fresh_directory(files, c.arguments, c.input);
    std::vector<std::string> loud_arguments;
    for (const std::string& argument : c.arguments) {
      if (argument != "-q" && argument != "--quiet")
        loud_arguments.push_back(argument);
    }
    const Outcome loud = run_in_fresh_directory(files, loud_arguments, c.input);
    EXPECT_EQ(quiet.run.out, c.console);
    EXPECT_EQ(quiet.run.exit_status, c.exit_status);
    EXPECT_EQ(quiet.run.exit_status, loud.run.exit_status);
    EXPECT_EQ(quiet.files, loud.files);
  }
}

TEST(QuietOption, AReportOnTheScreenIsStillShown) {
  const Files files = {{"velogrid.txt", std::string(GRID)},
                       {"stations.txt", std::string(STATIONS)}};
  const Outcome quiet = run_in_fresh_directory(files, {"-q", "stations.txt", "SCRN:"}, "");
  EXPECT_EQ(quiet.run.exit_status, 0);
  EXPECT_TRUE(quiet.run.out.starts_with(
      "Interpolated Station Velocities From 1 Degree * 1 Degree Velocity Field Grid\n"))
      << quiet.run.out;
  EXPECT_TRUE(quiet.run.out.ends_with("No adjacent point of the grid has been found!\n"))
      << quiet.run.out;
  EXPECT_EQ(quiet.run.out.find("Enter"), std::string::npos);
  EXPECT_EQ(quiet.run.out.find("END"), std::string::npos);
}

// On a terminal a quiet failure leaves the message alone on its row and the cursor on the
// next, with nothing else drawn: no cleared screen, no colours.
TEST(QuietOption, OnATerminalOnlyTheFailureIsDrawn) {
  TempDir dir;
  test_support::PtyProgram program(dir.path(), {}, {"-q", "nosuch.txt"});
  program.wait_for_exit();
  test_support::VtScreen screen(25, 80);
  screen.feed("$ velinterp -q nosuch.txt\r\n");
  screen.feed(program.output());
  EXPECT_EQ(screen.row_text(1), "$ velinterp -q nosuch.txt");
  EXPECT_EQ(screen.row_text(2), "Error 53 at pgm-ctr: 719");
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(program.output().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(program.output().find("\x1b[0;93;44m"), std::string::npos);
}

}  // namespace
}  // namespace velinterp
