// The built program killed with SIGKILL in the middle of a long file-mode run, as a crash or
// a power cut would stop it. Because each station line reaches the file in one write, in
// station order, and is there when the write returns, the report left behind is a prefix of
// the report of the whole run: whole station lines, each one right.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

constexpr std::string_view SMALL_GRID =
    "Small grid\r\n0, 0, 0.0150, 0.0200\r\n0, 1, 0.0152, 0.0198\r\n"
    "1, 0, 0.0149, 0.0201\r\n1, 1, 0.0151, 0.0199\r\n";
constexpr int LONG_RUN_STATIONS = 200000;
// The report must have grown past this before the kill, well inside the run.
constexpr std::uintmax_t KILL_AFTER_REPORT_BYTES = 300 * 1024;

// Stations spread over the grid and around it, some too far for any grid point.
std::string coordinates(int stations) {
  std::string text = "Many stations\r\n";
  for (int i = 0; i < stations; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "S%06d, %.3f, %.3f\r\n", i, (i % 41) * 0.05 - 0.5,
                  (i % 37) * 0.06 - 0.6);
    text += line;
  }
  return text;
}

ProgramRun run_on(const TempDir& dir, std::function<bool()> kill_when = {}) {
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.input = "stations.txt\rreport.txt\r";
  settings.time_limit = std::chrono::seconds(300);
  settings.kill_when = std::move(kill_when);
  return test_support::run_built_program(settings);
}

std::size_t complete_lines(std::string_view report) {
  std::size_t lines = 0;
  for (std::size_t at = report.find("\r\n"); at != std::string_view::npos;
       at = report.find("\r\n", at + 2))
    ++lines;
  return lines;
}

TEST(KilledRun, ReportLeftBehindIsAPrefixOfTheWholeReport) {
  TempDir killed_dir;
  killed_dir.write_file("velogrid.txt", SMALL_GRID);
  killed_dir.write_file("stations.txt", coordinates(LONG_RUN_STATIONS));
  const std::filesystem::path report_path = killed_dir / "report.txt";
  const ProgramRun killed = run_on(killed_dir, [&report_path] {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(report_path, ignored);
    return !ignored && size > KILL_AFTER_REPORT_BYTES;
  });
  ASSERT_TRUE(killed.killed) << "the run ended before the report reached the kill size";
  const std::string left = killed_dir.read_file("report.txt");
  ASSERT_GT(left.size(), KILL_AFTER_REPORT_BYTES);
  const std::size_t lines_left = complete_lines(left);
  ASSERT_LT(lines_left, static_cast<std::size_t>(LONG_RUN_STATIONS));

  // The whole report of the stations the killed run came to (one more, for a cut last line):
  // each station line depends on its station alone, so it is the start of the long report.
  TempDir whole_dir;
  whole_dir.write_file("velogrid.txt", SMALL_GRID);
  whole_dir.write_file("stations.txt", coordinates(static_cast<int>(lines_left) + 1));
  ASSERT_EQ(run_on(whole_dir).exit_status, 0);
  const std::string whole = whole_dir.read_file("report.txt");
  ASSERT_GE(whole.size(), left.size());
  EXPECT_EQ(whole.substr(0, left.size()), left);
  std::printf("killed after %zu bytes, %zu complete lines\n", left.size(), lines_left);
}

}  // namespace
}  // namespace velinterp
