// Whole runs in which memory runs out at one allocation, for every allocation of the run in
// turn: the run either ends with "Error 7" at the calling place in progress, with the report
// and the console as far as they had come, or does without the memory and leaves exactly what
// a run with all the memory it wants leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/failure_locations.hpp"
#include "driver/program_run.hpp"
#include "failing_allocator.hpp"
#include "output/failure_report.hpp"
#include "platform/break_flag.hpp"
#include "platform/posix_file_system.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::RecordingRendering;
using test_support::ScriptedKeySource;

constexpr std::size_t TRANSCRIPT_ROOM = std::size_t{1} << 16;
constexpr std::string_view REPORT_NAME = "report.txt";

// Not sorted by latitude and longitude, so the kept grid sorts each station's candidates; a
// header long enough to need memory of its own.
constexpr std::string_view GRID =
    "Four points around the origin and unsorted\r\n"
    "1, 1, 0.0120, 0.0190\r\n0, 0, 0.0150, 0.0200\r\n"
    "1, 0, 0.0110, 0.0210\r\n0, 1, 0.0150, 0.0200\r\n";

struct RunOutcome {
  int status = 0;
  std::string console;
  std::string report;
  std::size_t allocations = 0;
};

struct Dialogue {
  const char* name;
  std::string_view answers;
  GridKeeping grid_keeping;
  // The calling places at which the run's allocations fail, in the order of the allocations,
  // each place once for a stretch of allocations failing at it.
  std::vector<FailureLocation> failing_places;
  RunOptions options = {};
};

class ExhaustedMemory : public ::testing::Test {
 protected:
  ExhaustedMemory() : previous_directory_(std::filesystem::current_path()) {
    dir.write_file("velogrid.txt", GRID);
    // A heading longer than a line gathered without memory of its own; a station name longer
    // than a text kept without it.
    dir.write_file("stations.txt",
                   std::string(600, 'H') +
                       "\r\nORIGIN, 0, 0\r\nFAR, 40, 40\r\n"
                       "A STATION WITH A LONG NAME, 0.5, 0.7\r\nNEAR, 0.25, 0.5\r\n");
    std::filesystem::current_path(dir.path());
  }
  ~ExhaustedMemory() override {
    std::filesystem::current_path(previous_directory_);
    clear_break();
  }

  // One run of the dialogue with the allocation numbered fail_at refused (0: none).
  RunOutcome run(const Dialogue& dialogue, std::size_t fail_at, bool for_good = false) {
    for (const char* written :
         {"report.txt", "stations-and-their-velocities.csv", "out.geojson", "out.velo", "out.svg"})
      std::filesystem::remove(dir / written);
    PosixFileSystem disk;
    RecordingRendering screen;
    screen.reserve_transcript(TRANSCRIPT_ROOM);
    ScriptedKeySource keys(dialogue.answers);
    RunSettings settings;
    settings.grid_keeping = dialogue.grid_keeping;
    settings.options = dialogue.options;
    RunOutcome outcome;
    test_support::arm_allocation_failure(fail_at, for_good);
    outcome.status = run_velinterp(disk, screen, keys, settings);
    outcome.allocations = test_support::disarm_allocation_failure();
    outcome.console = screen.transcript();
    if (std::filesystem::exists(dir / REPORT_NAME))
      outcome.report = dir.read_file(REPORT_NAME);
    return outcome;
  }

  test_support::TempDir dir;

 private:
  std::filesystem::path previous_directory_;
};

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The location of the failure message that ends a console transcript; none when it does not
// end with "Error 7".
std::optional<FailureLocation> failure_seven_location(std::string_view console) {
  const std::size_t row = console.rfind('\n');
  if (row == std::string_view::npos)
    return std::nullopt;
  const std::string_view message = console.substr(row + 1);
  const std::string_view lead = "Error 7 at pgm-ctr: ";
  if (!starts_with(message, lead))
    return std::nullopt;
  const FailureLocation location = std::stoi(std::string(message.substr(lead.size())));
  if (failure_message(RunError{7, location}) != message)
    return std::nullopt;
  return location;
}

RunOptions every_result_file() {
  RunOptions options;
  options.csv = "stations-and-their-velocities.csv";
  options.geojson = "out.geojson";
  options.velo = "out.velo";
  options.map = "out.svg";
  return options;
}

// The dialogues, each with the places at which its allocations fail one at a time.
const std::vector<Dialogue>& dialogues() {
  // The opens, the long heading, the grid header for the report and in the first scan, the
  // first station line's pieces (the template parsed, the pieces that outgrow a short text),
  // then the long station name (a later station's grid open takes up the channel that the last
  // close left); memory for the kept grid and its index, and for the long gathered header line,
  // is done without.
  static const std::vector<FailureLocation> file_mode = {AT_OPEN_COORDINATES,
                                                         AT_OPEN_REPORT,
                                                         AT_READ_COORDINATES_HEADER,
                                                         AT_OPEN_GRID_FOR_HEADER,
                                                         AT_READ_GRID_HEADER_FOR_REPORT,
                                                         AT_OPEN_GRID_FOR_SCAN,
                                                         AT_READ_GRID_HEADER_IN_SCAN,
                                                         AT_STATION_LINE_PIECES[0],
                                                         AT_STATION_LINE_PIECES[1],
                                                         AT_STATION_LINE_PIECES[2],
                                                         AT_STATION_LINE_PIECES[4],
                                                         AT_STATION_LINE_PIECES[8],
                                                         AT_READ_STATION_NAME};
  static const std::vector<Dialogue> all = {
      {"file mode", "stations.txt\rreport.txt\r", {}, file_mode},
      {"file mode, the grid read for every station",
       "stations.txt\rreport.txt\r",
       {.enabled = false},
       {AT_OPEN_COORDINATES, AT_OPEN_REPORT, AT_READ_COORDINATES_HEADER, AT_OPEN_GRID_FOR_HEADER,
        AT_READ_GRID_HEADER_FOR_REPORT, AT_OPEN_GRID_FOR_SCAN, AT_READ_GRID_HEADER_IN_SCAN,
        AT_STATION_LINE_PIECES[0], AT_STATION_LINE_PIECES[1], AT_STATION_LINE_PIECES[2],
        AT_STATION_LINE_PIECES[4], AT_STATION_LINE_PIECES[8], AT_OPEN_GRID_FOR_SCAN,
        AT_READ_GRID_HEADER_IN_SCAN, AT_READ_STATION_NAME, AT_OPEN_GRID_FOR_SCAN,
        AT_READ_GRID_HEADER_IN_SCAN, AT_OPEN_GRID_FOR_SCAN, AT_READ_GRID_HEADER_IN_SCAN}},
      // Short answers need no memory of their own; the typed heading and station name do, and
      // so does the first screen line.
      {"keyboard mode",
       "k\rreport.txt\rThe heading of a typed run\rORIGIN, 0, 0\rFAR, 40, 40\r"
       "A STATION WITH A LONG NAME, 0.5, 0.7\rEND\r",
       {},
       {AT_OPEN_REPORT, AT_TYPED_HEADING, AT_OPEN_GRID_FOR_HEADER, AT_READ_GRID_HEADER_FOR_REPORT,
        AT_OPEN_GRID_FOR_SCAN, AT_READ_GRID_HEADER_IN_SCAN, AT_STATION_LINE_PIECES[0],
        AT_STATION_LINE_PIECES[1], AT_STATION_LINE_PIECES[2], AT_STATION_LINE_PIECES[4],
        AT_STATION_LINE_PIECES[8], AT_SCREEN_STATION_LINE, AT_TYPED_STATION}},
      {"stop", "n\rand a long acknowledgement\r", {}, {AT_TYPED_ACKNOWLEDGEMENT}},
      // A report on a character device, which its open turns into a device stream.
      {"report on a device", "stations.txt\r/dev/null\r", {}, file_mode},
      // The result files as the report: set up at the start (a long name), opened (the first
      // with the report's protection), the CSV header, each station's rows, and the map's
      // content, kept until the map is written after the grid's nodes are read for it.
      {"file mode with every result file",
       "stations.txt\rreport.txt\r",
       {},
       {AT_WELCOME_SCREEN,
        AT_OPEN_COORDINATES,
        AT_OPEN_REPORT,
        AT_OPEN_CSV,
        AT_WRITE_CSV_HEADER,
        AT_OPEN_GEOJSON,
        AT_OPEN_VELO,
        AT_OPEN_MAP,
        AT_READ_COORDINATES_HEADER,
        AT_OPEN_GRID_FOR_HEADER,
        AT_READ_GRID_HEADER_FOR_REPORT,
        AT_WRITE_MAP,
        AT_OPEN_GRID_FOR_SCAN,
        AT_READ_GRID_HEADER_IN_SCAN,
        AT_STATION_LINE_PIECES[0],
        AT_STATION_LINE_PIECES[1],
        AT_STATION_LINE_PIECES[2],
        AT_STATION_LINE_PIECES[4],
        AT_STATION_LINE_PIECES[8],
        AT_WRITE_CSV_ROW,
        AT_WRITE_GEOJSON_FEATURE,
        AT_WRITE_MAP,
        AT_READ_STATION_NAME,
        AT_WRITE_CSV_ROW,
        AT_WRITE_GEOJSON_FEATURE,
        AT_WRITE_VELO_LINE,
        AT_WRITE_MAP,
        AT_OPEN_GRID_FOR_MAP,
        AT_READ_GRID_FOR_MAP,
        AT_WRITE_MAP},
       every_result_file()},
  };
  return all;
}

// The run ended with "Error 7" at a place, the console and the report as far as the run had
// come: the place, or none when the run did not end so.
std::optional<FailureLocation> failed_as_far_as_it_came(const RunOutcome& whole,
                                                        const RunOutcome& failed) {
  const std::optional<FailureLocation> location = failure_seven_location(failed.console);
  if (failed.status != 1 || !location)
    return std::nullopt;
  // The console as far as the run came, an empty line, the message.
  const std::string_view shown(failed.console.data(), failed.console.rfind('\n'));
  if (!starts_with(whole.console, shown) || !starts_with(whole.report, failed.report))
    return std::nullopt;
  return location;
}

TEST_F(ExhaustedMemory, EveryAllocationOfARunFailsAtItsPlaceOrChangesNothing) {
  for (const Dialogue& dialogue : dialogues()) {
    SCOPED_TRACE(dialogue.name);
    const RunOutcome whole = run(dialogue, 0);
    ASSERT_EQ(whole.status, 0) << whole.console;
    std::vector<FailureLocation> places;
    std::size_t report_reached = 0;
    std::size_t console_reached = 0;
    for (std::size_t n = 1; n <= whole.allocations; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(whole.allocations));
      const RunOutcome failed = run(dialogue, n);
      ASSERT_TRUE(test_support::allocation_failure_reached());
      if (failed.status == 0) {
        ASSERT_EQ(failed.console, whole.console);
        ASSERT_EQ(failed.report, whole.report);
        continue;
      }
      const std::optional<FailureLocation> location = failed_as_far_as_it_came(whole, failed);
      ASSERT_TRUE(location) << failed.console.substr(failed.console.rfind('\n') + 1);
      // A later allocation fails no earlier in the run.
      ASSERT_GE(failed.report.size(), report_reached);
      ASSERT_GE(failed.console.size(), console_reached);
      report_reached = failed.report.size();
      console_reached = failed.console.size();
      if (places.empty() || places.back() != *location)
        places.push_back(*location);
    }
    EXPECT_EQ(places, dialogue.failing_places);
  }
}

// Memory that runs out for good: the run still ends with "Error 7" at one of its places, so
// showing the failure and closing need no memory at all.
TEST_F(ExhaustedMemory, MemoryThatRunsOutForGoodStillEndsWithTheFailureShown) {
  for (const Dialogue& dialogue : dialogues()) {
    SCOPED_TRACE(dialogue.name);
    const RunOutcome whole = run(dialogue, 0);
    ASSERT_EQ(whole.status, 0) << whole.console;
    for (std::size_t n = 1; n <= whole.allocations; ++n) {
      SCOPED_TRACE("allocations from " + std::to_string(n) + " of " +
                   std::to_string(whole.allocations));
      const RunOutcome failed = run(dialogue, n, true);
      if (failed.status == 0) {
        ASSERT_EQ(failed.console, whole.console);
        ASSERT_EQ(failed.report, whole.report);
        continue;
      }
      const std::optional<FailureLocation> location = failed_as_far_as_it_came(whole, failed);
      ASSERT_TRUE(location) << failed.console.substr(failed.console.rfind('\n') + 1);
      const std::vector<FailureLocation>& places = dialogue.failing_places;
      EXPECT_TRUE(std::find(places.begin(), places.end(), *location) != places.end())
          << "Error 7 at " << *location;
    }
  }
}

// Once the first stations have grown what the run keeps for them, a station whose name needs
// no memory of its own costs none: its grid open, stamp and close take up the channel that the
// last close left, and nothing else of it allocates.
TEST_F(ExhaustedMemory, LaterStationsOfAFileRunAllocateNothing) {
  constexpr int FIRST_STATIONS = 10;
  constexpr int LATER_STATIONS = 100;
  constexpr std::array<std::string_view, 2> STATION_LINES = {"NEAR, 0.25, 0.75\r\n",
                                                             "FAR, 40, 40\r\n"};
  std::string stations = "Short names\r\n";
  const auto add_stations = [this, &stations, &STATION_LINES](int count) {
    for (int station = 0; station < count; ++station)
      stations += STATION_LINES[station % STATION_LINES.size()];
    dir.write_file("stations.txt", stations);
  };
  add_stations(FIRST_STATIONS);
  const RunOutcome first_only = run(dialogues().front(), 0);
  add_stations(LATER_STATIONS);
  const RunOutcome with_later = run(dialogues().front(), 0);
  ASSERT_EQ(first_only.status, 0) << first_only.console;
  ASSERT_EQ(with_later.status, 0) << with_later.console;
  EXPECT_EQ(with_later.allocations, first_only.allocations);
}

}  // namespace
}  // namespace velinterp
