// Whole runs with the grid kept between stations against runs that read the grid file for
// every station: the same report bytes, the same console, the same failure at the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/grid_environment.hpp"
#include "driver/program_run.hpp"
#include "platform/forwarding_file_system.hpp"
#include "platform/posix_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/program_runner.hpp"
#include "support/recording_rendering.hpp"
#include "support/scripted_key_source.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::FaultPlan;
using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

TEST(GridKeepingSetting, OnlyZeroTurnsKeepingOff) {
  EXPECT_TRUE(grid_keeping_from_environment(nullptr).enabled);
  EXPECT_FALSE(grid_keeping_from_environment("0").enabled);
  for (const char* value : {"", "1", "00", "no", " 0"})
    EXPECT_TRUE(grid_keeping_from_environment(value).enabled) << value;
  EXPECT_EQ(grid_keeping_from_environment(nullptr).budget_bytes, GRID_MEMORY_BUDGET_BYTES);
}

// A grid of whole-degree nodes around Europe and out of the ordinary points: duplicates, no
// order, longitudes above 180 and at -180 and 180, the poles, huge coordinates.
std::string random_grid(std::mt19937_64& random) {
  const char* const edge_points[] = {"90, 0",
                                     "-90, 10",
                                     "89, 180",
                                     "50, -180",
                                     "50, 180",
                                     "50, 180.5",
                                     "50, 359",
                                     "50, 540",
                                     "50, 541",
                                     "1e300, 5",
                                     "1.7976931348623157e308, -1.7976931348623157e308",
                                     "50, 1e300",
                                     "49, 11",
                                     "51.000000000000001, 10"};
  std::vector<std::string> lines;
  char line[160];
  for (int lat = 40; lat <= 60; ++lat) {
    for (int lon = -5; lon <= 25; ++lon) {
      std::snprintf(line, sizeof line, "%d, %d, %.4f, %.4f\r\n", lat, lon < 0 ? lon + 360 : lon,
                    std::uniform_real_distribution<>(0.0, 0.03)(random),
                    std::uniform_real_distribution<>(0.0, 0.03)(random));
      lines.emplace_back(line);
    }
  }
  for (const char* point : edge_points)
    lines.push_back(std::string(point) + ", 0.0123, -0.0045\r\n");
  for (int i = 0; i < 60; ++i)
    lines.push_back(lines[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(random)]);
  std::shuffle(lines.begin(), lines.end(), random);
  std::string text = "Random grid\r\n";
  for (const std::string& l : lines)
    text += l;
  return text;
}

std::string random_stations(std::mt19937_64& random, int count) {
  const char* const edge_points[] = {"90, 0",
                                     "-90, 10",
                                     "50, 179.5",
                                     "50, -179.5",
                                     "50, 180",
                                     "50, 10",
                                     "52, 10",
                                     "50, 359.5",
                                     "1e300, 5",
                                     "50, 1e300",
                                     "1.7976931348623157e308, -1.7976931348623157e308"};
  std::string text = "Random stations\r\n";
  char line[160];
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) {
      std::snprintf(line, sizeof line, "S%04d, %s\r\n", i, edge_points[(i / 10) % 11]);
    } else {
      std::snprintf(line, sizeof line, "S%04d, %.3f, %.3f\r\n", i,
                    std::uniform_real_distribution<>(38.0, 62.0)(random),
                    std::uniform_real_distribution<>(-8.0, 28.0)(random));
    }
    text += line;
  }
  return text;
}

struct BuiltRun {
  ProgramRun run;
  std::string report;
};

BuiltRun run_program(const TempDir& dir, bool keeping, const std::string& stations_file,
                     ProgramRunSettings settings = {}) {
  std::filesystem::remove(dir / "report.txt");
  settings.directory = dir.path();
  settings.input = stations_file + "\nreport.txt\n";
  if (!keeping)
    settings.environment.push_back({GRID_CACHE_VARIABLE, "0"});
  BuiltRun built{test_support::run_built_program(settings), ""};
  if (std::filesystem::exists(dir / "report.txt"))
    built.report = dir.read_file("report.txt");
  return built;
}

TEST(GridKeepingRun, ReportIsTheSameByteForByteAsWithTheFileReadForEveryStation) {
  std::mt19937_64 random(11);
  TempDir dir;
  const std::string grid = random_grid(random);
  struct Case {
    const char* what;
    std::string grid;
    int exit_status;
  };
  const Case CASES[] = {
      {"random grid", grid, 0},
      {"header only", "Empty grid\r\n", 0},
      // The first station's scan fails; nothing was kept.
      {"grid ending inside a record", grid + "50, 10, 0.1\r\n", 1},
  };
  dir.write_file("stations.txt", random_stations(random, 300));
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    dir.write_file("velogrid.txt", c.grid);
    const BuiltRun streaming = run_program(dir, false, "stations.txt");
    const BuiltRun kept = run_program(dir, true, "stations.txt");
    EXPECT_EQ(streaming.run.exit_status, c.exit_status);
    EXPECT_EQ(kept.run.exit_status, streaming.run.exit_status);
    EXPECT_EQ(kept.run.out, streaming.run.out);
    EXPECT_EQ(kept.report, streaming.report);
    if (c.exit_status == 0) {
      EXPECT_GT(streaming.report.size(), 300u * 78u);
    }
  }
}

// ---- Whole runs on a file system that fails or loses the grid at a chosen station. ----

// Passes every call on, and changes the grid file just before chosen opens of it.
class GridChangingFileSystem final : public ForwardingFileSystem {
 public:
  GridChangingFileSystem(FileSystem& wrapped, std::function<void()> change, int changing_open)
      : ForwardingFileSystem(wrapped) {
    add_change(changing_open, std::move(change));
  }
  // One more change, before the open numbered changing_open (1 for the first; 0: never).
  void add_change(int changing_open, std::function<void()> change) {
    changes_.emplace_back(changing_open, std::move(change));
  }

  FileResult<FileHandle> open_existing(std::string_view name, FileAccess access) override {
    before_open(name);
    return ForwardingFileSystem::open_existing(name, access);
  }
  FileResult<OpenedFile> open_existing_described(std::string_view name,
                                                 FileAccess access) override {
    before_open(name);
    return ForwardingFileSystem::open_existing_described(name, access);
  }

 private:
  void before_open(std::string_view name) {
    if (name != "velogrid.txt")
      return;
    ++grid_opens_;
    for (const auto& [open, change] : changes_) {
      if (open == grid_opens_)
        change();
    }
  }

  std::vector<std::pair<int, std::function<void()>>> changes_;
  int grid_opens_ = 0;
};

struct InProcessRun {
  int exit_status = -1;
  std::string console;
  std::string report;
};

// The file read for every station, then the grid kept on one thread and on four.
const GridKeeping KEEPINGS[] = {{false}, {true}, {true, GRID_MEMORY_BUDGET_BYTES, 4}};

class GridKeepingFaults : public testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    std::mt19937_64 random(5);
    grid_ = random_grid(random);
    dir_.write_file("stations.txt", random_stations(random, 12));
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  // One run on the file system given, from the same files every time.
  InProcessRun run_on(FileSystem& files, GridKeeping keeping) {
    dir_.write_file("velogrid.txt", grid_);
    std::filesystem::remove(dir_ / "report.txt");
    test_support::RecordingRendering screen;
    test_support::ScriptedKeySource keys("stations.txt\rreport.txt\r");
    InProcessRun run;
    run.exit_status = run_velinterp(files, screen, keys, RunSettings{nullptr, {}, keeping});
    run.console = screen.transcript();
    run.report = dir_.read_file("report.txt");
    return run;
  }

  TempDir dir_;
  std::filesystem::path previous_directory_;
  std::string grid_;
  PosixFileSystem disk_;
};

// Opens: 1 the stations, 2 the report (not found, then created), 3 the grid for the header,
// then one for each station. Closes: 1 the grid after the header, then one for each station.
// Reads: 1 the stations, 2 the grid for the header, 3 and on the grid at the first station.
TEST_F(GridKeepingFaults, GridFailingAtAStationFailsThereAsWithTheFileReadEveryTime) {
  struct Case {
    const char* what;
    FaultPlan plan;
    int removing_open;  // the open of the grid before which it is removed; 0 for none
  };
  FaultPlan open_fails, close_fails, first_read_fails, read_fails;
  open_fails.open = {8, FileCondition::too_many_open_files};
  close_fails.close = {6, FileCondition::general_failure};
  first_read_fails.read = {3, FileCondition::general_failure};
  read_fails.read = {4, FileCondition::general_failure};
  const Case CASES[] = {
      {"grid removed before the fifth station", {}, 7},
      {"grid removed before the first station", {}, 2},
      {"open of the grid refused at the fifth station", open_fails, 0},
      {"close of the grid refused at the fifth station", close_fails, 0},
      {"the first read of the grid refused at the first station", first_read_fails, 0},
      {"a later read refused during the first station", read_fails, 0},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    InProcessRun runs[std::size(KEEPINGS)];
    for (std::size_t k = 0; k < std::size(KEEPINGS); ++k) {
      test_support::FaultyFileSystem faulty(disk_, c.plan);
      const std::filesystem::path grid = dir_ / "velogrid.txt";
      GridChangingFileSystem removing(
          faulty, [grid] { std::filesystem::remove(grid); }, c.removing_open);
      runs[k] = run_on(removing, KEEPINGS[k]);
    }
    EXPECT_EQ(runs[0].exit_status, 1) << runs[0].console;
    for (std::size_t k = 1; k < std::size(KEEPINGS); ++k) {
      SCOPED_TRACE(testing::Message() << "threads " << KEEPINGS[k].station_threads);
      EXPECT_EQ(runs[k].exit_status, runs[0].exit_status);
      EXPECT_EQ(runs[k].console, runs[0].console);
      EXPECT_EQ(runs[k].report, runs[0].report);
    }
  }
}

// A grid rewritten in place between two stations, with its size and modification time put
// back as they were, is still read afresh: its change time shows the rewrite.
TEST_F(GridKeepingFaults, GridRewrittenInPlaceWithItsTimePutBackIsReadAfresh) {
  const std::filesystem::path grid = dir_ / "velogrid.txt";
  const auto rewrite_keeping_size_and_time = [this, grid] {
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(grid);
    std::string text = dir_.read_file("velogrid.txt");
    // Every velocity digit 1 becomes a 2: the same size, other velocities.
    for (std::size_t at = text.find("0.01"); at != std::string::npos; at = text.find("0.01", at))
      text[at + 3] = '2';
    std::FILE* file = std::fopen(grid.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::filesystem::last_write_time(grid, modified);
  };
  InProcessRun runs[std::size(KEEPINGS)];
  for (std::size_t k = 0; k < std::size(KEEPINGS); ++k) {
    GridChangingFileSystem changing(disk_, rewrite_keeping_size_and_time, 5);
    runs[k] = run_on(changing, KEEPINGS[k]);
  }
  ASSERT_EQ(runs[0].exit_status, 0) << runs[0].console;
  for (std::size_t k = 1; k < std::size(KEEPINGS); ++k)
    EXPECT_EQ(runs[k].report, runs[0].report) << "threads " << KEEPINGS[k].station_threads;
}

// The report's disk full in the middle of a run whose workers compute the stations after
// the failing one: the run fails there as a single thread does, and ends cleanly.
TEST_F(GridKeepingFaults, ADiskFullWhileStationsAreComputedAheadFailsAsOnOneThread) {
  std::mt19937_64 random(31);
  dir_.write_file("stations.txt", random_stations(random, 3000));
  InProcessRun runs[std::size(KEEPINGS)];
  for (std::size_t k = 0; k < std::size(KEEPINGS); ++k) {
    FaultPlan full_disk;
    full_disk.disk_capacity = 100'000;  // past the 1,200th station line or so
    test_support::FaultyFileSystem faulty(disk_, full_disk);
    runs[k] = run_on(faulty, KEEPINGS[k]);
  }
  ASSERT_EQ(runs[0].exit_status, 1) << runs[0].console;
  ASSERT_NE(runs[0].console.find("Error 61 at pgm-ctr: "), std::string::npos) << runs[0].console;
  for (std::size_t k = 1; k < std::size(KEEPINGS); ++k) {
    SCOPED_TRACE(testing::Message() << "threads " << KEEPINGS[k].station_threads);
    EXPECT_EQ(runs[k].exit_status, 1);
    EXPECT_EQ(runs[k].console, runs[0].console);
    EXPECT_EQ(runs[k].report, runs[0].report);
  }
}

// A fine grid, rewritten twice during the run (other velocities, another order), while
// stations are computed ahead on worker threads from the grid as it was: every station
// after a change is computed from the new grid, and the report is that of a single thread.
TEST_F(GridKeepingFaults, GridChangedDuringAThreadedRunGivesTheReportOfOneThread) {
  std::mt19937_64 random(23);
  const auto fine_grid = [&random](bool shuffled) {
    std::vector<std::string> lines;
    char line[120];
    for (int row = 0; row <= 60; ++row) {
      for (int column = 0; column <= 80; ++column) {
        std::snprintf(line, sizeof line, "%.1f, %.1f, %.5f, %.5f\r\n", 40.0 + row * 0.1,
                      5.0 + column * 0.1, std::uniform_real_distribution<>(0.0, 0.03)(random),
                      std::uniform_real_distribution<>(0.0, 0.03)(random));
        lines.emplace_back(line);
      }
    }
    if (shuffled)
      std::shuffle(lines.begin(), lines.end(), random);
    std::string text = "Fine grid\r\n";
    for (const std::string& l : lines)
      text += l;
    return text;
  };
  grid_ = fine_grid(false);
  const std::string rewrites[] = {fine_grid(true), fine_grid(false)};
  std::string stations = "Stations\r\n";
  char line[80];
  constexpr int STATIONS = 3000;
  for (int i = 0; i < STATIONS; ++i) {
    std::snprintf(line, sizeof line, "S%04d, %.3f, %.3f\r\n", i,
                  std::uniform_real_distribution<>(39.5, 46.5)(random),
                  std::uniform_real_distribution<>(4.5, 13.5)(random));
    stations += line;
  }
  dir_.write_file("stations.txt", stations);
  // A modification time of its own for each rewrite, as on a file system with fine stamps.
  const std::filesystem::path grid = dir_ / "velogrid.txt";
  const auto rewrite = [this, grid](const std::string& text, int count) {
    return [this, grid, &text, count] {
      dir_.write_file("velogrid.txt", text);
      std::filesystem::last_write_time(
          grid, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(count));
    };
  };

  InProcessRun runs[3];
  const std::size_t THREADS[] = {1, 2, 4};
  for (std::size_t k = 0; k < std::size(THREADS); ++k) {
    // Open 1 is for the report header; open n + 1 for station n.
    GridChangingFileSystem changing(disk_, rewrite(rewrites[0], 1), 701);
    changing.add_change(2300, rewrite(rewrites[1], 2));
    runs[k] = run_on(changing, GridKeeping{true, GRID_MEMORY_BUDGET_BYTES, THREADS[k]});
  }
  ASSERT_EQ(runs[0].exit_status, 0) << runs[0].console;
  EXPECT_EQ(std::count(runs[0].report.begin(), runs[0].report.end(), '\n'), 10 + STATIONS);
  for (std::size_t k = 1; k < std::size(THREADS); ++k) {
    SCOPED_TRACE(testing::Message() << "threads " << THREADS[k]);
    EXPECT_EQ(runs[k].exit_status, 0);
    EXPECT_EQ(runs[k].console, runs[0].console);
    EXPECT_EQ(runs[k].report, runs[0].report);
  }
}

// ---- A grid beyond the memory budget. ----

// Ten million records, more than the budget holds: the run gives back what it collected as
// soon as the budget is passed, reads the file for every station, and reports what the run
// with the file read for every station reports.
TEST(GridKeepingRun, GridBeyondTheBudgetStaysWithinBoundedMemory) {
  constexpr std::size_t RECORDS = 10'000'000;
  // The shortest record there is, four empty number items read as 0, so that the file is
  // quickly written and read: the point 0, 0, far from both stations.
  constexpr std::string_view FAR_AWAY = ",,,\n";
  TempDir dir;
  {
    std::string text = "Ten million points\r\n50, 10, 0.01, 0.02\r\n";
    text.reserve(text.size() + RECORDS * FAR_AWAY.size() + 40);
    for (std::size_t i = 2; i < RECORDS; ++i)
      text += FAR_AWAY;
    text += "51, 11, 0.03, 0.04\r\n";
    dir.write_file("velogrid.txt", text);
  }
  dir.write_file("stations.txt", "Two stations\r\nA, 50.4, 10.6\r\nB, 51.2, 10.9\r\n");

  const BuiltRun streaming = run_program(dir, false, "stations.txt");
  ProgramRunSettings small_budget;
  small_budget.environment = {{GRID_MEMORY_VARIABLE, "256"}};
  const BuiltRun kept = run_program(dir, true, "stations.txt", small_budget);
  ASSERT_EQ(streaming.run.exit_status, 0) << streaming.run.out;
  ASSERT_EQ(kept.run.exit_status, 0) << kept.run.out;
  EXPECT_EQ(kept.report, streaming.report);
  EXPECT_NE(kept.report.find("A          50.400"), std::string::npos) << kept.report;
  // The budget is 256 MiB; the peak counts the program's own memory besides, and
  // that of this test process until the program is started in the child.
  EXPECT_LT(kept.run.peak_memory_kib, 350L * 1024) << "peak resident set in KiB";
  RecordProperty("peak_memory_kib_kept", std::to_string(kept.run.peak_memory_kib));
  RecordProperty("peak_memory_kib_streaming", std::to_string(streaming.run.peak_memory_kib));
}

}  // namespace
}  // namespace velinterp
