// Writes that the system refuses with a signal, run as a script runs the program: beyond the
// file size limit ("ulimit -f") and into a pipe whose reader has gone. Either fails like a
// full disk, with its number and place, and the report holds every byte written before it.
// (The terminal side of the signals is in terminal_session_test.cpp.)
#include "platform/run_signals.hpp"

#include <gtest/gtest.h>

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
constexpr std::uint64_t LIMIT_BYTES = 1000;

// More report than a pipe holds, so that the program still writes when its reader leaves.
std::string many_stations() {
  std::string stations = "Stations\r\n";
  for (int i = 0; i < 2000; ++i) {
    stations += 'S';
    stations += std::to_string(i);
    stations += ", 49.1, 12.8\r\n";
  }
  return stations;
}

ProgramRunSettings settings_in(const TempDir& dir, std::string input) {
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.input = std::move(input);
  settings.time_limit = std::chrono::seconds(30);
  return settings;
}

TEST(RunSignals, AReportBeyondTheFileSizeLimitFailsAsOnAFullDisk) {
  TempDir dir;
  dir.write_file("velogrid.txt", GRID);
  dir.write_file("stations.txt", many_stations());
  const ProgramRun whole =
      test_support::run_built_program(settings_in(dir, "stations.txt\nwhole.txt\n"));
  ASSERT_EQ(whole.exit_status, 0);
  const std::string report = dir.read_file("whole.txt");
  ASSERT_GT(report.size(), LIMIT_BYTES);

  ProgramRunSettings limited = settings_in(dir, "stations.txt\nlimited.txt\n");
  limited.file_size_limit = LIMIT_BYTES;
  const ProgramRun result = test_support::run_built_program(limited);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(last_line(result.out).starts_with("Error 61 at pgm-ctr: ")) << result.out;
  EXPECT_EQ(dir.read_file("limited.txt"), report.substr(0, LIMIT_BYTES));
}

// A report on standard output (CONS:), whose reader takes the first bytes and leaves.
TEST(RunSignals, AReportIntoAPipeWhoseReaderHasGoneFailsAsOnAFullDisk) {
  TempDir dir;
  dir.write_file("velogrid.txt", GRID);
  dir.write_file("stations.txt", many_stations());
  ProgramRunSettings settings = settings_in(dir, "stations.txt\nCONS:\n");
  settings.output_read_limit = 100;
  const ProgramRun result = test_support::run_built_program(settings);
  EXPECT_EQ(result.exit_status, 1);
  // Where it fails depends on how much the pipe took before its reader left. The console's
  // own text is lost with it; standard error tells both.
  EXPECT_NE(result.err.find("\"CONS:\": the disk is full (error 61 at "), std::string::npos)
      << result.err;
}

// A report on the screen (SCRN:) while standard output refuses it fails as on CONS:.
TEST(RunSignals, AReportOnTheScreenIntoAPipeWhoseReaderHasGoneFailsAsOnCons) {
  TempDir dir;
  dir.write_file("velogrid.txt", GRID);
  dir.write_file("stations.txt", many_stations());
  ProgramRunSettings settings = settings_in(dir, "stations.txt\nSCRN:\n");
  settings.output_read_limit = 100;
  const ProgramRun result = test_support::run_built_program(settings);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("\"SCRN:\": the disk is full (error 61 at "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("standard output refused the console's text (error 61)"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace velinterp
