// The check of the input files through its entry point: the order of the findings, the files
// it does not read, and how it shows their bytes. The table of findings runs end to end.
#include "check/input_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "fuzz/memory_file_system.hpp"

namespace velinterp {
namespace {

// The four points are the corners of the one-degree cell around 49.5, 12.5, the place of the
// station below, so this pair of files gives no findings of its own.
constexpr std::string_view GOOD_GRID =
    "Test grid\r\n"
    "49, 12, 0.01, 0.02\r\n"
    "49, 13, 0.01, 0.02\r\n"
    "50, 12, 0.01, 0.02\r\n"
    "50, 13, 0.01, 0.02\r\n";
constexpr std::string_view GOOD_STATIONS = "Stations\r\nWTZR, 49.5, 12.5\r\n";
constexpr std::string_view STATIONS_NAME = "stations.txt";
constexpr std::string_view GRID_NAME = "velogrid.txt";

// Runs the check over files held in memory. Without stations, no stations file is stored and no
// name is handed on. The grid is stored under GRID_NAME in either case, so a test about a missing
// grid has to build its own file system.
InputCheckResult check(std::optional<std::string_view> stations, std::string_view grid,
                       std::string_view stations_name = STATIONS_NAME) {
  fuzz::MemoryFileSystem files;
  if (stations)
    files.put_file(std::string(stations_name), *stations);
  files.put_file(std::string(GRID_NAME), grid);
  return check_input_files(files, stations ? std::optional(stations_name) : std::nullopt,
                           GRID_NAME);
}

TEST(InputCheck, TellsEveryFindingInLineOrderThenTheSummary) {
  const InputCheckResult result =
      check("Stations\r\nFAR, 10, 100\r\nWETTZELL1, 49.5, 12.5\r\n",
            "Test grid\r\n49, 12, 0.01, 0.02\r\n49.5, 12, 0.01, 0.02\r\n");
  EXPECT_EQ(result.diagnostics,
            "stations.txt:2: no grid point lies within 1° of the station \"FAR\" at 10, 100: the "
            "report gives it zero velocities and the warning line\n"
            "stations.txt:3: the name \"WETTZELL1\" has 9 characters: the report shows "
            "\"WETTZELL\"\n"
            "velogrid.txt:3: grid point 49.5, 12 is not on whole degrees\n"
            "velinterp: checked stations.txt and velogrid.txt: 3 findings\n");
}

TEST(InputCheck, TellsAFileThatCannotBeOpenedWithTheRunsFailure) {
  fuzz::MemoryFileSystem files;
  // The file system is empty. Failing to open the stations file does not end the check: the grid
  // is tried too, and each failure shows its own location.
  const InputCheckResult result = check_input_files(files, "statoins.txt", GRID_NAME);
  EXPECT_EQ(result.diagnostics,
            "statoins.txt: cannot be opened: a run stops with error 53 at 719\n"
            "velogrid.txt: cannot be opened: a run stops with error 53 at 976\n"
            "velinterp: checked statoins.txt and velogrid.txt: 2 findings\n");
  EXPECT_EQ(result.exit_status, EXIT_STATUS_FINDINGS);
}

TEST(InputCheck, ReadsNothingFromADeviceName) {
  // The good stations are stored under the name "kybd:" itself, so reading them would give no
  // finding. The one finding expected here shows that the name decides.
  const InputCheckResult result = check(GOOD_STATIONS, GOOD_GRID, "kybd:");
  EXPECT_EQ(result.diagnostics,
            "kybd:: names a device, not a file: there is nothing to check\n"
            "velinterp: checked kybd: and velogrid.txt: 1 finding\n");
}

TEST(InputCheck, ShowsTheBytesOfAFileAsTheConsoleShowsThem) {
  // An escape byte in a name reaches the terminal as its code page 437 character only.
  const InputCheckResult result = check("Stations\r\nA\x1B[2JBCDEFGH, 49.5, 12.5\r\n", GOOD_GRID);
  // The name has 12 characters, more than the 8 the report shows, so a finding quotes it in full.
  // That quotation is what the two expectations look at.
  EXPECT_EQ(result.diagnostics.find('\x1B'), std::string::npos);
  EXPECT_NE(result.diagnostics.find("\"A←[2JBCDEFGH\""), std::string::npos) << result.diagnostics;
}

}  // namespace
}  // namespace velinterp
