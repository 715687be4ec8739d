// The program started with standard output or standard error closed, as by ">&-": the
// report is opened on a descriptor of its own, and nothing meant for the console or for
// standard error reaches it.
#include "platform/standard_descriptors.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

constexpr std::string_view GRID = "Grid\r\n49, 12, 0.0150, 0.0200\r\n49, 13, 0.0152, 0.0198\r\n";
constexpr std::string_view KEYBOARD_ANSWERS = "k\nreport.txt\nhead\nWTZR,49.144,12.879\nEND\n";

ProgramRun run_closing(const TempDir& dir, std::vector<int> closed) {
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.input = KEYBOARD_ANSWERS;
  settings.closed_descriptors = std::move(closed);
  settings.time_limit = std::chrono::seconds(30);
  return test_support::run_built_program(settings);
}

TEST(StandardDescriptors, AClosedOutputOrErrorKeepsTheReportToItself) {
  TempDir dir;
  dir.write_file("velogrid.txt", GRID);
  const ProgramRun reference = run_closing(dir, {});
  ASSERT_EQ(reference.exit_status, 0) << reference.out;
  const std::string report = dir.read_file("report.txt");
  for (const std::vector<int>& closed : {std::vector<int>{1}, {2}, {1, 2}}) {
    SCOPED_TRACE(closed.size() == 2 ? "1 and 2" : std::to_string(closed.front()));
    const ProgramRun result = run_closing(dir, closed);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(dir.read_file("report.txt"), report);
  }
}

// A closed standard input reads as empty: the answers end at the first question.
TEST(StandardDescriptors, AClosedInputEndsTheAnswersAtOnce) {
  TempDir dir;
  ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.closed_descriptors = {0};
  const ProgramRun result = test_support::run_built_program(settings);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("the input ended before the answer to \"Enter coordinates file"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace velinterp
