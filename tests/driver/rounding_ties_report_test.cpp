// A whole run whose report fields land on rounding ties: velocities that are exactly halfway in
// their fifth decimal and coordinates halfway in their fourth, as their 18 significant digits
// show them, so that every one of them is rounded up in the report, although the double stored
// lies below the tie for most of them. The expected report is checked in byte for byte.
//
// Each station sees one grid point, exactly one degree north of it: its weight is 1 and its
// velocities pass unchanged. On the equator Z is the north velocity, and at longitude 0, 90
// and 180 the east velocity is, with its sign, X or Y.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

std::string read_golden(const char* name) {
  std::ifstream in(std::filesystem::path(VELINTERP_GOLDEN_DIR) / "rounding_ties" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RoundingTiesReport, EveryTieIsRoundedUpAsItsEighteenDigitsSay) {
  test_support::TempDir dir;
  dir.write_file("velogrid.txt", read_golden("velogrid.txt"));
  dir.write_file("stations.txt", read_golden("stations.txt"));
  const std::string expected = read_golden("expected_report.txt");
  ASSERT_FALSE(expected.empty());

  test_support::ProgramRunSettings settings;
  settings.directory = dir.path();
  settings.input = "stations.txt\nreport.txt\n";
  const test_support::ProgramRun run = test_support::run_built_program(settings);

  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(dir.read_file("report.txt"), expected);
}

}  // namespace
}  // namespace velinterp
