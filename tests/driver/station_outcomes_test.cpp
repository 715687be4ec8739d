// What the station loop hands to the result files: the headings, each station's outcome after
// its lines are in the report, and the end of the stations, in file mode and keyboard mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "channels/channel_table.hpp"
#include "channels/program_end.hpp"
#include "driver/program_flow.hpp"
#include "input/field_reader.hpp"
#include "input/prompt_input.hpp"
#include "interpolation/grid_scan.hpp"
#include "interpolation/station_angles.hpp"
#include "numeric/number_text.hpp"
#include "output/console.hpp"
#include "output/line_printing.hpp"
#include "output/station_outcome.hpp"
#include "platform/posix_file_system.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"
#include "support/station_velocity.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::RecordingRendering;
using test_support::ScriptedKeySource;
using test_support::station_as_read;
using test_support::TempDir;
using test_support::velocity_by_program;

// North and east differ everywhere, so that a swap of any two values shows.
constexpr char GRID[] =
    "Test grid\r\n"
    "47, 7, 0.0151, 0.0203\r\n"
    "47, 8, 0.0153, 0.0207\r\n"
    "48, 7, 0.0149, 0.0211\r\n"
    "48, 8, 0.0155, 0.0199\r\n"
    "40, -10, 0.0120, 0.0180\r\n";

struct StationCase {
  std::string name;      // as the file and the keys give it
  std::string latitude;  // number texts as typed
  std::string longitude;
};

const std::vector<StationCase> STATIONS = {
    {"Zimmerwald-long-name", "47.3", "7.6"},  // longer than the report's eight characters
    {"M\x81nchen", "47.9", "7.1"},            // a code page 437 byte
    {"FAR", "10", "100"},                     // no grid point
    {"WRAP", "40.2", "350.1"},                // normalised to -9.9
};

// What the sink saw, with copies of the texts taken while they were valid.
struct Recorded {
  std::vector<std::string> events;
  std::vector<StationOutcome> outcomes;
  std::vector<std::string> names;
  std::vector<std::string> report_at_call;   // the report file as it stood at each station
  std::vector<std::string> console_at_call;  // the console transcript at each station
};

class RecordingSink final : public StationOutcomeSink {
 public:
  RecordingSink(Recorded& recorded, const TempDir& dir, const RecordingRendering& screen)
      : recorded_(recorded), dir_(dir), screen_(screen) {}
  void report_opened() override { recorded_.events.push_back("report opened"); }
  void headings_written(std::string_view heading, std::string_view grid_header) override {
    recorded_.events.push_back("headings " + std::string(heading) + "|" + std::string(grid_header));
  }
  void station_written(const StationOutcome& outcome) override {
    recorded_.events.push_back("station");
    recorded_.outcomes.push_back(outcome);
    recorded_.names.emplace_back(outcome.name);
    recorded_.report_at_call.push_back(dir_.read_file("report.txt"));
    recorded_.console_at_call.push_back(screen_.transcript());
  }
  void stations_ended() override { recorded_.events.push_back("ended"); }

 private:
  Recorded& recorded_;
  const TempDir& dir_;
  const RecordingRendering& screen_;
};

class StationOutcomes : public testing::TestWithParam<StationSource> {
 protected:
  StationOutcomes() : previous_directory_(std::filesystem::current_path()) {
    dir_.write_file("velogrid.txt", GRID);
    std::filesystem::current_path(dir_.path());
  }
  ~StationOutcomes() override { std::filesystem::current_path(previous_directory_); }

  // The answers of a run over STATIONS in the mode of the test.
  std::string keys_text() const {
    std::string stations_file = "Heading of the stations\r\n";
    std::string typed;
    for (const StationCase& s : STATIONS) {
      const std::string line = s.name + ", " + s.latitude + ", " + s.longitude;
      stations_file += line + "\r\n";
      typed += line + "\r";
    }
    if (GetParam() == StationSource::file) {
      dir_.write_file("stations.txt", stations_file);
      return "stations.txt\rreport.txt\r";
    }
    return "k\rreport.txt\rHeading of the stations\r" + typed + "END\r";
  }

  // One run of the program flow with a recording sink.
  Recorded run_recorded() {
    Recorded recorded;
    PosixFileSystem disk;
    RecordingRendering screen;
    ScriptedKeySource keys(keys_text());
    Console shown(screen);
    ChannelTable channels(disk, DeviceAccess{nullptr, &keys, nullptr});
    FieldReader reader(channels);
    PromptInput prompts(shown, keys);
    LinePrinter printer(shown, channels);
    GridScan grid(channels, reader);
    RecordingSink sink(recorded, dir_, screen);
    ProgramFlow flow(ProgramServices{channels, reader, prompts, printer, shown, grid, &sink},
                     compute_deg_to_rad());
    EXPECT_THROW(flow.run_program(), ProgramEnd);
    channels.close_all_channels(AT_CLOSE_ALL_AT_END);
    console_ = screen.transcript();
    return recorded;
  }

  TempDir dir_;
  std::filesystem::path previous_directory_;
  std::string console_;
};

TEST_P(StationOutcomes, EachStationIsHandedOnAfterItsLinesWithTheValuesTheReportRenders) {
  const Recorded recorded = run_recorded();

  std::vector<std::string> expected_events = {"report opened",
                                              "headings Heading of the stations|Test grid"};
  expected_events.insert(expected_events.end(), STATIONS.size(), "station");
  expected_events.push_back("ended");
  EXPECT_EQ(recorded.events, expected_events);

  const std::string report = dir_.read_file("report.txt");
  ASSERT_EQ(recorded.outcomes.size(), STATIONS.size());
  for (std::size_t i = 0; i < STATIONS.size(); ++i) {
    const StationCase& station = STATIONS[i];
    SCOPED_TRACE(station.name);
    const StationOutcome& got = recorded.outcomes[i];
    const StationRecord read = station_as_read(station.name, station.latitude, station.longitude);
    const StationVelocity want = velocity_by_program(read);
    EXPECT_EQ(recorded.names[i], station.name);
    EXPECT_EQ(got.latitude, read.latitude);
    EXPECT_EQ(got.longitude, read.longitude);
    EXPECT_EQ(got.north, want.north);
    EXPECT_EQ(got.east, want.east);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.grid_points, want.count);

    // The report held the station's line, and its warning, when the station was handed on,
    // and not yet the next station's line.
    const std::string& then = recorded.report_at_call[i];
    const std::string warning =
        want.count == 0 ? std::string(REPORT_WARNING_LINE) + "\r\n" : std::string();
    const std::size_t line_at = then.rfind("\r\n" + station.name.substr(0, 8));
    ASSERT_NE(line_at, std::string::npos);
    EXPECT_EQ(then.size(), line_at + 2 + REPORT_LINE_TEMPLATE.text.size() + 2 + warning.size());
    EXPECT_EQ(report.substr(0, then.size()), then);

    // In keyboard mode the console showed the station's screen line (and warning) already.
    if (GetParam() == StationSource::keyboard) {
      const std::string& shown = recorded.console_at_call[i];
      const std::string screen_warning =
          want.count == 0 ? std::string(SCREEN_WARNING_LINE) + "\n" : std::string();
      EXPECT_EQ(shown, console_.substr(0, shown.size()));
      const std::size_t screen_line_at = shown.rfind("\n" + station.name.substr(0, 8));
      ASSERT_NE(screen_line_at, std::string::npos);
      EXPECT_EQ(shown.size(),
                screen_line_at + 1 + SCREEN_LINE_TEMPLATE.text.size() + 1 + screen_warning.size());
    }
  }
  EXPECT_EQ(recorded.report_at_call.back(), report);
  EXPECT_EQ(recorded.outcomes[2].grid_points, 0);
  EXPECT_GT(recorded.outcomes[0].grid_points, 0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, StationOutcomes,
                         testing::Values(StationSource::file, StationSource::keyboard),
                         [](const testing::TestParamInfo<StationSource>& info) {
                           return info.param == StationSource::file ? "FileMode" : "KeyboardMode";
                         });

}  // namespace
}  // namespace velinterp
