// A whole file-mode run under a failing disk: a full disk at every byte of the report, and a
// drive that fails from every byte on. Each run must stop with the failure number of the
// fault at the calling place of the write it hit, exit with status 1, and leave in the report
// exactly the bytes that were written before the fault: none lost, none invented.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "channels/failure_locations.hpp"
#include "channels/program_end.hpp"
#include "driver/program_flow.hpp"
#include "driver/program_run.hpp"
#include "platform/posix_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::FaultPlan;
using test_support::FaultyFileSystem;
using test_support::RecordingRendering;
using test_support::ScriptedKeySource;

constexpr std::string_view GRID_HEADER = "Small grid";
constexpr std::string_view HEADING = "Three stations and one far from the grid";
// The middle station has no grid point near it, so its line is followed by the warning.
constexpr std::string_view COORDINATES =
    "Three stations and one far from the grid\r\n"
    "NEAR, 0.2, 0.3\r\n"
    "FAR, 50, 50\r\n"
    "EDGE, 0.5, 0.9\r\n";
constexpr std::string_view LINE_END = "\r\n";
constexpr int STATION_COUNT = 3;
constexpr int FAR_STATION = 1;

// One write of the report: its bytes and the calling place that makes it.
struct ReportWrite {
  std::size_t length = 0;
  FailureLocation at = 0;
};

// The writes of the report in order, from the report's known layout: header lines as text
// and line end (an empty text writes nothing), line 6 as label, grid header and line end,
// then each station line as its nine pieces and line end, the warning line after the far
// station. The piece lengths come from the template: each piece is its field and the
// literal text up to the next field (the values here overflow no field).
std::vector<ReportWrite> report_layout() {
  std::vector<ReportWrite> writes;
  const auto line = [&writes](std::string_view text, FailureLocation text_at,
                              FailureLocation end_at) {
    if (!text.empty())
      writes.push_back({text.size(), text_at});
    writes.push_back({LINE_END.size(), end_at});
  };
  line(REPORT_TITLE_LINE, AT_HEADER_LINE_1_TEXT, AT_HEADER_LINE_1_END);
  line(REPORT_RULE_LINE, AT_HEADER_LINE_2_TEXT, AT_HEADER_LINE_2_END);
  line(REPORT_SUBJECT_LINE, AT_HEADER_LINE_3_TEXT, AT_HEADER_LINE_3_END);
  line("", AT_HEADER_LINE_4_TEXT, AT_HEADER_LINE_4_END);
  line(HEADING, AT_HEADER_LINE_5_TEXT, AT_HEADER_LINE_5_END);
  writes.push_back({GRID_SOURCE_LABEL.size(), AT_HEADER_LINE_6_LABEL});
  line(GRID_HEADER, AT_HEADER_LINE_6_GRID_HEADER, AT_HEADER_LINE_6_END);
  line("", AT_HEADER_LINE_7_TEXT, AT_HEADER_LINE_7_END);
  line(REPORT_COLUMNS_LINE, AT_HEADER_LINE_8_TEXT, AT_HEADER_LINE_8_END);
  line(REPORT_RULE_LINE, AT_HEADER_LINE_9_TEXT, AT_HEADER_LINE_9_END);
  line("", AT_HEADER_LINE_10_TEXT, AT_HEADER_LINE_10_END);

  const std::string_view station_template = REPORT_LINE_TEMPLATE.text;
  std::vector<std::size_t> field_starts;
  for (std::size_t at = 0; at < station_template.size();) {
    field_starts.push_back(at);
    at = station_template[at] == '\\' ? station_template.find('\\', at + 1) + 1
                                      : station_template.find_first_not_of("#.", at);
    at = station_template.find_first_of("\\#", at);
  }
  field_starts.push_back(station_template.size());
  for (int station = 0; station < STATION_COUNT; ++station) {
    for (std::size_t piece = 0; piece + 1 < field_starts.size(); ++piece) {
      writes.push_back(
          {field_starts[piece + 1] - field_starts[piece], AT_STATION_LINE_PIECES[piece]});
    }
    writes.push_back({LINE_END.size(), AT_STATION_LINE_END});
    if (station == FAR_STATION)
      line(REPORT_WARNING_LINE, AT_WARNING_LINE_TEXT, AT_WARNING_LINE_END);
  }
  return writes;
}

class FaultSurvival : public ::testing::Test {
 protected:
  FaultSurvival() : previous_directory_(std::filesystem::current_path()) {
    dir.write_file("velogrid.txt", std::string(GRID_HEADER) +
                                       "\r\n0, 0, 0.0150, 0.0200\r\n0, 1, 0.0152, 0.0198\r\n"
                                       "1, 0, 0.0149, 0.0201\r\n1, 1, 0.0151, 0.0199\r\n");
    dir.write_file("stations.txt", COORDINATES);
    std::filesystem::current_path(dir.path());
  }
  ~FaultSurvival() override {
    std::filesystem::current_path(previous_directory_);
    clear_break();
  }

  struct Outcome {
    int exit_status = -1;
    std::string message;  // the console's last line
    std::string report;
  };

  Outcome run(const FaultPlan& plan) {
    FaultyFileSystem files(disk, plan);
    RecordingRendering screen;
    ScriptedKeySource keys("stations.txt\rreport.txt\r");
    Outcome outcome;
    outcome.exit_status = run_velinterp(files, screen, keys);
    const std::string& transcript = screen.transcript();
    outcome.message = transcript.substr(transcript.find_last_of('\n') + 1);
    outcome.report = dir.read_file("report.txt");
    return outcome;
  }

  test_support::TempDir dir;
  PosixFileSystem disk;

 private:
  std::filesystem::path previous_directory_;
};

std::string failure_message(FailureNumber number, FailureLocation at) {
  return "Error " + std::to_string(number) + " at pgm-ctr: " + std::to_string(at);
}

TEST_F(FaultSurvival, LayoutOfTheFaultlessReportIsTheOneTheMatrixAssumes) {
  const Outcome whole = run({});
  ASSERT_EQ(whole.exit_status, 0);
  std::size_t length = 0;
  for (const ReportWrite& write : report_layout())
    length += write.length;
  ASSERT_EQ(whole.report.size(), length);
  // The far station's line says it used no grid point, and the warning follows it.
  const std::string far_line_and_warning = "0\r\n" + std::string(REPORT_WARNING_LINE) + "\r\n";
  EXPECT_NE(whole.report.find(far_line_and_warning), std::string::npos);
  EXPECT_EQ(whole.report.substr(whole.report.size() - 2), "\r\n");
}

TEST_F(FaultSurvival, EveryByteOfTheReportUnderAFullDiskAndAFailingDrive) {
  const std::string whole = run({}).report;
  const std::vector<ReportWrite> layout = report_layout();
  ASSERT_EQ(whole.size(), [&] {
    std::size_t length = 0;
    for (const ReportWrite& write : layout)
      length += write.length;
    return length;
  }());

  std::size_t faults_injected = 0;
  std::size_t write_start = 0;
  for (const ReportWrite& write : layout) {
    for (std::size_t byte = write_start; byte < write_start + write.length; ++byte) {
      FaultPlan full_disk;
      full_disk.disk_capacity = byte;
      const Outcome full = run(full_disk);
      ++faults_injected;
      EXPECT_EQ(full.exit_status, EXIT_STATUS_FAILURE_REPORTED) << "disk full at byte " << byte;
      EXPECT_EQ(full.message, failure_message(FAILURE_DISK_FULL, write.at))
          << "disk full at byte " << byte;
      EXPECT_EQ(full.report, whole.substr(0, byte)) << "disk full at byte " << byte;

      FaultPlan failing_drive;
      failing_drive.bad_spot = test_support::BadSpot{byte, FileCondition::general_failure};
      const Outcome failed = run(failing_drive);
      ++faults_injected;
      EXPECT_EQ(failed.exit_status, EXIT_STATUS_FAILURE_REPORTED) << "I/O error at byte " << byte;
      EXPECT_EQ(failed.message, failure_message(FAILURE_DEVICE_FAULT, write.at))
          << "I/O error at byte " << byte;
      // The refused write takes nothing: the report ends where that write would have begun.
      EXPECT_EQ(failed.report, whole.substr(0, write_start)) << "I/O error at byte " << byte;
      if (HasFailure())
        return;
    }
    write_start += write.length;
  }
  EXPECT_EQ(faults_injected, 2 * whole.size());
  RecordProperty("faults_injected", static_cast<int>(faults_injected));
  std::printf("faults injected: %zu over a report of %zu bytes\n", faults_injected, whole.size());
}

}  // namespace
}  // namespace velinterp
