/*
 * Checks station interpolation against real grid files, which the tests write as text into a
 * temporary directory and GridScan reads through a channel table and a field reader. The
 * parameterised tests run the same cases with the file read for each station and with the grid
 * kept in memory. Further tests set a keeping scan beside a streaming one, compare the results bit
 * for bit and count file reads to tell which answers came from memory. The grid is opened by a
 * relative name and the current directory belongs to the whole process, so tests must not share a
 * process at the same time.
 */
#include "interpolation/grid_scan.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "channels/failure_locations.hpp"
#include "platform/posix_file_system.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

// The members stand in the order of the fields on a grid line.
struct Point {
  double latitude, longitude, north, east;
};

// Writes a header line and one line for each point, all ending in CR LF. Ten significant digits
// keep values such as 48.9999999 and 11.0000001 apart from the whole degree; a coordinate that
// needs more digits would be rounded in the file.
std::string grid_text(const std::vector<Point>& points) {
  std::string text = "Test grid\r\n";
  char line[120];
  for (const Point& p : points) {
    std::snprintf(line, sizeof line, "%.10g, %.10g, %.10g, %.10g\r\n", p.latitude, p.longitude,
                  p.north, p.east);
    text += line;
  }
  return text;
}

// Every whole-degree node from lat_from to lat_to and lon_from to lon_to, with north velocity
// = latitude / 1000 and east velocity = longitude / 1000.
std::vector<Point> complete_grid(int lat_from, int lat_to, int lon_from, int lon_to) {
  // Both ends are included, so 45 to 55 by 5 to 15 gives 11 x 11 = 121 points, row by row from the
  // lowest latitude.
  std::vector<Point> points;
  for (int lat = lat_from; lat <= lat_to; ++lat) {
    for (int lon = lon_from; lon <= lon_to; ++lon) {
      points.push_back({double(lat), double(lon), lat / 1000.0, lon / 1000.0});
    }
  }
  return points;
}

// The test parameter; it decides the GridKeeping flag of the fixture's scan and whether scan asks
// twice.
enum class ScanMode { streaming, kept_grid };

// The grid file is found by its fixed name in the current directory, so each test runs in
// a fresh directory of its own. Each test runs twice: with the file read for every station,
// and with the grid kept, where every station is first scanned once to fill the kept grid
// and then answered from it.
class GridScanTest : public testing::TestWithParam<ScanMode> {
 protected:
  // The old directory is noted before the change. TearDown goes back to it while dir_ still
  // exists, since members are destroyed only afterwards.
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  // Every grid written gets a modification time of its own, as on a file system with fine
  // time stamps, so that a rewritten grid is always seen to have changed.
  void write_grid(std::string_view bytes) {
    // The time is set after the write, which would otherwise replace it. The first grid is stamped
    // 1 second ahead of the clock and the second 2 seconds ahead, so two writes in the same clock
    // tick still differ.
    dir_.write_file(GRID_FILE_NAME, bytes);
    std::filesystem::last_write_time(
        dir_ / GRID_FILE_NAME,
        std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++grids_written_));
  }
  void write_grid(const std::vector<Point>& points) { write_grid(grid_text(points)); }

  // With the grid kept, the first result is dropped and the second returned. A failure in the
  // first call leaves scan at once, so failure tests in that mode see the error of the filling
  // pass.
  InterpolatedVelocity scan(double latitude, double longitude) {
    StationRecord station{"TEST", latitude, longitude};
    const StationAngles angles = compute_station_angles(latitude, longitude, compute_deg_to_rad());
    if (GetParam() == ScanMode::kept_grid)
      grid_scan_.interpolate_station(station, angles);
    return grid_scan_.interpolate_station(station, angles);
  }

  // Returns the error for the caller to examine. If nothing is thrown, the test is marked as
  // failed and an empty error is returned, so the caller's comparisons still run.
  RunError scan_failure(double latitude, double longitude) {
    try {
      scan(latitude, longitude);
    } catch (const RunError& error) {
      return error;
    }
    ADD_FAILURE() << "the scan did not fail";
    return {};
  }

  test_support::TempDir dir_;
  std::filesystem::path previous_directory_;
  int grids_written_ = 0;
  // Members are constructed in the order of declaration, and each of the next three is built from
  // those above it, so this order must stay.
  PosixFileSystem file_system_;
  ChannelTable channels_{file_system_};
  FieldReader reader_{channels_};
  GridScan grid_scan_{channels_, reader_, GridKeeping{GetParam() == ScanMode::kept_grid}};
};

// The generator turns the mode into a readable suffix; test names may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, GridScanTest,
                         testing::Values(ScanMode::streaming, ScanMode::kept_grid),
                         [](const testing::TestParamInfo<ScanMode>& info) {
                           return info.param == ScanMode::streaming ? "Streaming" : "KeptGrid";
                         });

// 180 itself is left alone, 541 is lowered once to 181 and not again, and values below -180 are
// not raised. The inputs and results are exact in binary, so plain equality serves.
TEST(NormaliseLongitude, SubtractsOnceAbove180) {
  struct Case {
    double in, out;
  };
  constexpr Case CASES[] = {{180.0, 180.0},   {180.5, -179.5}, {359.0, -1.0},    {360.0, 0.0},
                            {540.0, 180.0},   {541.0, 181.0},  {-180.0, -180.0}, {-190.0, -190.0},
                            {-400.0, -400.0}, {12.5, 12.5}};
  for (const Case& c : CASES) {
    EXPECT_EQ(normalise_longitude(c.in), c.out) << c.in;
  }
}

// The coordinates are those of the grid point; the station is fixed in the test.
struct WindowCase {
  double latitude, longitude;
  bool used;
};

// Station at latitude 50, longitude 10: a difference of exactly 1 degree is inside.
constexpr WindowCase WINDOW_CASES[] = {
    {49.0, 10.0, true},        {51.0, 10.0, true},        {50.0, 9.0, true},
    {50.0, 11.0, true},        {49.0, 11.0, true},        {48.9999999, 10.0, false},
    {51.0000001, 10.0, false}, {50.0, 8.9999999, false},  {50.0, 11.0000001, false},
    {49.0, 11.0000001, false}, {48.9999999, 11.0, false},
};

// With a single point in the window, the weighted mean is that point's own velocity up to
// rounding, whatever its weight. The same scan object meets a new grid in each round, so with the
// grid kept it must also notice the rewrite.
TEST_P(GridScanTest, WindowIncludesExactlyOneDegree) {
  for (const WindowCase& c : WINDOW_CASES) {
    SCOPED_TRACE(testing::Message() << "grid point " << c.latitude << ", " << c.longitude);
    write_grid({{c.latitude, c.longitude, 0.01, 0.02}});
    const InterpolatedVelocity v = scan(50.0, 10.0);
    EXPECT_EQ(v.count, c.used ? 1 : 0);
    EXPECT_DOUBLE_EQ(v.north, c.used ? 0.01 : 0.0);
    EXPECT_DOUBLE_EQ(v.east, c.used ? 0.02 : 0.0);
  }
}

// The station at 50, 10 takes rows 49 to 51 and columns 9 to 11, 9 points. At 50.5 only rows 50
// and 51 lie within 1 degree, so 50.5, 10.5 has 2 x 2 = 4 and the mixed cases 3 x 2 = 6. The grid
// reaches past each window, so its border does not lower a count.
TEST_P(GridScanTest, CountsOnACompleteGrid) {
  write_grid(complete_grid(45, 55, 5, 15));
  struct Case {
    double latitude, longitude;
    int count;
  };
  constexpr Case CASES[] = {{50.0, 10.0, 9}, {50.5, 10.5, 4}, {50.0, 10.5, 6}, {50.5, 10.0, 6}};
  for (const Case& c : CASES) {
    EXPECT_EQ(scan(c.latitude, c.longitude).count, c.count) << c.latitude << ", " << c.longitude;
  }
}

// On a node the node itself weighs 1000, its latitude neighbours 1, its longitude neighbours
// 1/cos(phi) and the diagonal ones 1/sqrt(1 + cos(phi)^2).
TEST_P(GridScanTest, StationOnANodeWeighsItsNeighbours) {
  std::vector<Point> points = complete_grid(48, 52, 8, 12);
  // North is 1 only on the station's node and east is 1 only elsewhere, so the two results give
  // the node's share of the weight and the share of its neighbours.
  for (Point& p : points) {
    p.north = (p.latitude == 50.0 && p.longitude == 10.0) ? 1.0 : 0.0;
    p.east = (p.latitude == 50.0 && p.longitude == 10.0) ? 0.0 : 1.0;
  }
  write_grid(points);
  // Gives about 0.6428, so the sum is 1000 + 2 + 3.111 + 3.365 = 1008.476 and north comes to about
  // 0.9916. The outer ring of the 5 x 5 grid lies 2 degrees off and adds nothing.
  const double c = std::cos(50.0 * std::acos(-1.0) / 180.0);
  const double weight_sum = 1000.0 + 2.0 + 2.0 / c + 4.0 / std::sqrt(1.0 + c * c);
  const InterpolatedVelocity v = scan(50.0, 10.0);
  EXPECT_EQ(v.count, 9);
  // The expected sum is added up in another order than the scan uses, so the last bits may differ.
  EXPECT_NEAR(v.north, 1000.0 / weight_sum, 1e-15);
  EXPECT_NEAR(v.east, (weight_sum - 1000.0) / weight_sum, 1e-15);
}

// Feeds the sums directly, without a file. The second point is 0.0005 degrees away and the third
// 0.0009 x cos(50) = 0.00058, both below the floor of 0.001, so each weighs 1000 and the mean is
// (1 + 3 + 5) / 3 = 3.
TEST(InverseDistanceSums, NearPointsWeighAThousandEach) {
  const StationRecord station{"TEST", 50.0, 10.0};
  const StationAngles angles = compute_station_angles(50.0, 10.0, compute_deg_to_rad());
  InverseDistanceSums sums;
  add_grid_record({50.0, 10.0, 1.0, 0.0}, station, angles, sums);
  EXPECT_EQ(sums.weight_sum, 1000.0);
  add_grid_record({50.0005, 10.0, 3.0, 0.0}, station, angles, sums);
  add_grid_record({50.0, 10.0009, 5.0, 0.0}, station, angles, sums);
  EXPECT_EQ(sums.weight_sum, 3000.0);
  EXPECT_EQ(sums.count, 3);
  EXPECT_EQ(weighted_velocity(sums).north, 3.0);
}

// The third point is 2 degrees away; its velocity of 9 would pull the mean off 2 if it were let
// in.
TEST_P(GridScanTest, PointsWithinAThousandthOfADegreeWeighTheSame) {
  write_grid({{50.0005, 10.0, 1.0, 0.0}, {50.0, 10.0009, 3.0, 0.0}, {52.0, 10.0, 9.0, 0.0}});
  const InterpolatedVelocity v = scan(50.0, 10.0);
  EXPECT_EQ(v.count, 2);
  EXPECT_EQ(v.north, 2.0);
}

// The weights are 1000 + 1000 + 1 = 2001. Were the duplicate dropped, the result would be 1000 /
// 1001 and the count 2.
TEST_P(GridScanTest, DuplicatePointCountsTwice) {
  write_grid({{50.0, 10.0, 1.0, 0.0}, {50.0, 10.0, 1.0, 0.0}, {51.0, 10.0, 0.0, 0.0}});
  const InterpolatedVelocity v = scan(50.0, 10.0);
  EXPECT_EQ(v.count, 3);
  EXPECT_NEAR(v.north, 2000.0 / 2001.0, 1e-15);
}

// With no weight at all the quotient would be 0 / 0, so the result must be zero and not a
// not-a-number. Since -0 == 0 holds, the sign is checked apart with signbit.
TEST_P(GridScanTest, NoPointGivesPositiveZeros) {
  struct Case {
    const char* what;
    std::string grid;
  };
  const Case CASES[] = {
      {"header only", "Test grid\r\n"},
      {"header without line end", "Test grid"},
      {"points far away", grid_text({{10.0, 10.0, 0.5, 0.5}, {50.0, 12.0, 0.5, 0.5}})},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.what);
    write_grid(c.grid);
    const InterpolatedVelocity v = scan(50.0, 10.0);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.north, 0.0);
    EXPECT_EQ(v.east, 0.0);
    EXPECT_FALSE(std::signbit(v.north));
    EXPECT_FALSE(std::signbit(v.east));
  }
}

// For the station at 179.5, a grid longitude of 180.5 becomes -179.5 and is 359 degrees away,
// though the two places are 1 degree apart. For the station at -179.5 the same grid point matches
// exactly.
struct LongitudeCase {
  double station_longitude;
  double grid_longitude;
  bool used;
};

// dlon is a plain difference of normalised longitudes, never taken across 180 degrees.
constexpr LongitudeCase LONGITUDE_CASES[] = {
    {179.5, 180.0, true},   {179.5, -180.0, false}, {179.5, 180.5, false},  {179.5, 178.5, true},
    {179.5, 178.4, false},  {-179.5, 180.0, false}, {-179.5, 179.5, false}, {-179.5, 180.5, true},
    {-179.5, 181.5, true},  {-179.5, -180.5, true}, {-0.5, 359.0, true},    {-0.5, 358.0, false},
    {-190.0, -190.5, true}, {-190.0, -191.0, true}, {-190.0, 170.0, false},
};

// Station and grid point share latitude 20, so the longitude alone decides.
TEST_P(GridScanTest, LongitudesCompareAfterNormalising) {
  for (const LongitudeCase& c : LONGITUDE_CASES) {
    SCOPED_TRACE(testing::Message()
                 << "station " << c.station_longitude << ", grid point " << c.grid_longitude);
    write_grid({{20.0, c.grid_longitude, 0.01, 0.02}});
    EXPECT_EQ(scan(20.0, c.station_longitude).count, c.used ? 1 : 0);
  }
}

// At the pole all points of a row lie equally far, but the window still asks for a
// longitude within 1 degree; the points of the 90 degree row fall under the distance floor.
TEST_P(GridScanTest, PoleUsesOnlyTheLongitudeWindow) {
  // Only longitudes -1, 0 and 1 pass the window, 3 points in each row. The cosine at 90 degrees is
  // nearly 0, so the polar points weigh 1000 each and those at 89 degrees weigh 1 each: 3000 /
  // 3003.
  std::vector<Point> points;
  for (int lon = -3; lon <= 3; ++lon) {
    points.push_back({90.0, double(lon), 1.0, 0.0});
    points.push_back({89.0, double(lon), 0.0, 0.0});
  }
  write_grid(points);
  const InterpolatedVelocity v = scan(90.0, 0.0);
  EXPECT_EQ(v.count, 6);
  EXPECT_NEAR(v.north, 3000.0 / 3003.0, 1e-15);
}

TEST_P(GridScanTest, ScansTheFileAfreshForEveryStation) {
  write_grid(complete_grid(45, 55, 5, 15));
  const InterpolatedVelocity first = scan(50.3, 10.7);
  // The channel must be closed after a station, so that the next one opens the file anew and
  // starts from the header.
  EXPECT_FALSE(channels_.is_open(GRID_CHANNEL));
  write_grid({{50.0, 10.0, 0.5, 0.25}});
  const InterpolatedVelocity second = scan(50.3, 10.7);
  EXPECT_EQ(first.count, 4);
  // Nothing of the first grid may remain: the old nodes around 50.3, 10.7 would make the count 4
  // again.
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(second.north, 0.5);
  EXPECT_EQ(second.east, 0.25);
}

// The number tells the kind of failure and the location the read at which it arose.
struct FailureCase {
  const char* what;
  std::string grid;
  FailureNumber number;
  FailureLocation location;
};

// A record is read field by field, so its length decides the location: two fields fail at the
// north velocity, three at the east velocity. Where a complete record comes first, it lies on the
// station, so the failure must win over sums that already hold a point.
const FailureCase FAILURE_CASES[] = {
    {"empty file", "", FAILURE_READ_PAST_END, AT_READ_GRID_HEADER_IN_SCAN},
    // An empty line after the last record is data: its latitude reads 0, its longitude fails.
    {"empty line at the end", "Grid\r\n50, 10, 0.1, 0.2\r\n\r\n", FAILURE_READ_PAST_END,
     AT_READ_GRID_LONGITUDE},
    {"line of blanks at the end", "Grid\r\n50, 10, 0.1, 0.2\r\n   \r\n", FAILURE_READ_PAST_END,
     AT_READ_GRID_LONGITUDE},
    {"record without its east velocity", "Grid\r\n50, 10, 0.1, 0.2\r\n49, 10, 0.1\r\n",
     FAILURE_READ_PAST_END, AT_READ_GRID_EAST_VELOCITY},
    {"record without its velocities", "Grid\r\n50, 10\r\n", FAILURE_READ_PAST_END,
     AT_READ_GRID_NORTH_VELOCITY},
};

TEST_P(GridScanTest, GridEndingInsideARecordFails) {
  for (const FailureCase& c : FAILURE_CASES) {
    SCOPED_TRACE(c.what);
    // Keeps a channel left open by the previous case's failed scan from carrying over to the next
    // grid. In the first round nothing has been opened yet.
    channels_.close_channel(GRID_CHANNEL, AT_CLOSE_GRID_AFTER_SCAN);
    write_grid(c.grid);
    const RunError error = scan_failure(50.0, 10.0);
    EXPECT_EQ(error.number, c.number);
    EXPECT_EQ(error.location, c.location);
  }
}

// The fresh directory holds no grid, so the open itself fails before a header is read.
TEST_P(GridScanTest, MissingGridFailsAtTheOpen) {
  const RunError error = scan_failure(50.0, 10.0);
  EXPECT_EQ(error.number, FAILURE_FILE_NOT_FOUND);
  EXPECT_EQ(error.location, AT_OPEN_GRID_FOR_SCAN);
}

// With the grid kept, the first scan has already filled the memory. Removing the file must still
// fail the next station, so the kept grid may not answer without a look at the file.
TEST_P(GridScanTest, RemovedGridFailsAtTheOpen) {
  write_grid(complete_grid(45, 55, 5, 15));
  scan(50.3, 10.7);
  std::filesystem::remove(dir_ / GRID_FILE_NAME);
  const RunError error = scan_failure(50.3, 10.7);
  EXPECT_EQ(error.number, FAILURE_FILE_NOT_FOUND);
  EXPECT_EQ(error.location, AT_OPEN_GRID_FOR_SCAN);
  EXPECT_FALSE(channels_.is_open(GRID_CHANNEL));
}

// ---- The kept grid against the file read for every station. ----

bool same_result(const InterpolatedVelocity& a, const InterpolatedVelocity& b) {
  // Bytes are compared for the velocities, so zeros of different sign count as different and
  // not-a-numbers of the same bits as equal.
  return a.count == b.count && std::memcmp(&a.north, &b.north, sizeof a.north) == 0 &&
         std::memcmp(&a.east, &b.east, sizeof a.east) == 0;
}

// Number texts as a grid file may hold them, the out of the ordinary ones included.
const char* const EDGE_LATITUDES[] = {"90",
                                      "-90",
                                      "89.0",
                                      "0",
                                      "-0",
                                      "1e-300",
                                      "720.5",
                                      "1e300",
                                      "-1e300",
                                      "1.7976931348623157e308",
                                      "-1.7976931348623157e308",
                                      "9007199254740993"};
const char* const EDGE_LONGITUDES[] = {"180",
                                       "-180",
                                       "180.5",
                                       "179.5",
                                       "-179.5",
                                       "359",
                                       "360",
                                       "540",
                                       "541",
                                       "-190",
                                       "1e300",
                                       "1.7976931348623157e308",
                                       "-1.7976931348623157e308"};

// Holds a streaming scan with its own channels as the reference for the keeping scans that the
// tests build. The reference reads through disk_ directly and the file counter wraps disk_, so the
// reads of the reference are not counted.
class KeptGridTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  // Takes the scan as an argument so that the keeping and the streaming one are asked in exactly
  // the same way.
  static InterpolatedVelocity interpolate(GridScan& grid, double latitude, double longitude) {
    const StationRecord station{"TEST", latitude, longitude};
    return grid.interpolate_station(
        station, compute_station_angles(latitude, longitude, compute_deg_to_rad()));
  }
  InterpolatedVelocity streamed(double latitude, double longitude) {
    return interpolate(streaming_, latitude, longitude);
  }

  test_support::TempDir dir_;
  std::filesystem::path previous_directory_;
  PosixFileSystem disk_;
  test_support::FaultyFileSystem counted_{disk_};
  ChannelTable streaming_channels_{disk_};
  FieldReader streaming_reader_{streaming_channels_};
  GridScan streaming_{streaming_channels_, streaming_reader_, GridKeeping{false}};
};

// Random grids: whole-degree nodes, points off them, duplicates, no order, longitudes above
// 180 and at -180 and 180, the poles and huge coordinates; stations on the points, exactly 1
// degree from them, a hair beyond, and anywhere.
TEST_F(KeptGridTest, AnswersEveryStationAsTheFileDoes) {
  // The fixed seed gives the same grids in each run with the same standard library.
  std::mt19937_64 random(7);
  const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
  const auto whole = [&random](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  const auto real = [&random](double from, double to) {
    return std::uniform_real_distribution<>(from, to)(random);
  };
  for (int grid_number = 0; grid_number < 40; ++grid_number) {
    SCOPED_TRACE(testing::Message() << "grid " << grid_number);
    std::vector<std::string> lines;
    char line[200];
    // A draw of 0 gives a grid of a header alone, so later draws from lines are guarded.
    for (int i = whole(0, 400); i > 0; --i) {
      // The upper bounds 11 here and 12 for the longitudes are the last indices of the two tables
      // and must follow their lengths. Of the values not taken from a table, four in five are
      // whole degrees; std::to_string writes the others with six decimals.
      const std::string latitude = chance(0.05)  ? EDGE_LATITUDES[whole(0, 11)]
                                   : chance(0.8) ? std::to_string(whole(-90, 90))
                                                 : std::to_string(real(-91.0, 91.0));
      const std::string longitude = chance(0.05)  ? EDGE_LONGITUDES[whole(0, 12)]
                                    : chance(0.8) ? std::to_string(whole(-181, 360))
                                                  : std::to_string(real(-190.0, 370.0));
      std::snprintf(line, sizeof line, "%s, %s, %.6f, %.6f\r\n", latitude.c_str(),
                    longitude.c_str(), real(-0.05, 0.05), real(-0.05, 0.05));
      lines.emplace_back(line);
      if (chance(0.1))
        lines.push_back(lines[whole(0, int(lines.size()) - 1)]);
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string text = "Random grid\r\n";
    for (const std::string& l : lines)
      text += l;
    dir_.write_file(GRID_FILE_NAME, text);

    // Built anew for each grid, so nothing kept from the previous one can answer.
    ChannelTable channels(counted_);
    FieldReader reader(channels);
    GridScan kept(channels, reader);
    for (int s = 0; s < 150; ++s) {
      double latitude = real(-92.0, 92.0), longitude = real(-182.0, 182.0);
      if (!lines.empty() && chance(0.8)) {
        const std::string& near = lines[whole(0, int(lines.size()) - 1)];
        double lat = 0, lon = 0;
        // The station starts from the number text that the file holds, so a step of 0 or 1 lands
        // on a point or on the window's edge.
        std::sscanf(near.c_str(), "%lf, %lf", &lat, &lon);
        // The fourth step is the next double above 1. Added to 0 it leads just past the window,
        // but added to 50 it rounds to 51 and stays on the edge.
        const double steps[] = {0.0, 1.0, -1.0, std::nextafter(1.0, 2.0), real(-1.2, 1.2)};
        latitude = lat + steps[whole(0, 4)];
        longitude = normalise_longitude(lon) + steps[whole(0, 4)];
      }
      const std::size_t reads_before = counted_.counts().reads;
      const InterpolatedVelocity from_kept = interpolate(kept, latitude, longitude);
      // The first station fills the kept grid and has to read; from the second on, the read
      // counter must stand still.
      if (s > 0) {
        EXPECT_EQ(counted_.counts().reads, reads_before) << "the file was read again";
      }
      const InterpolatedVelocity from_file = streamed(latitude, longitude);
      ASSERT_TRUE(same_result(from_kept, from_file))
          << "station " << latitude << ", " << longitude << ": " << from_kept.count << " vs "
          << from_file.count;
    }
    EXPECT_TRUE(kept.holds_grid());
  }
}

// A grid written anew is read anew, whichever part of its stamp shows the change: a size, a
// modification time, or another file under the name with the old size and time.
TEST_F(KeptGridTest, ChangedGridIsReadAfresh) {
  // A velocity of 0.7 in place of 0.5 keeps the length, while 0.75 adds one character. The two
  // ASSERTs hold this fast, as otherwise the cases would no longer change one part of the stamp at
  // a time.
  const std::string first = grid_text({{50.0, 10.0, 0.5, 0.25}, {51.0, 10.0, 0.1, 0.1}});
  const std::string same_size = grid_text({{50.0, 10.0, 0.7, 0.25}, {51.0, 10.0, 0.1, 0.1}});
  const std::string longer = grid_text({{50.0, 10.0, 0.75, 0.25}, {51.0, 10.0, 0.1, 0.1}});
  ASSERT_EQ(first.size(), same_size.size());
  ASSERT_NE(first.size(), longer.size());
  const std::filesystem::path grid = dir_ / GRID_FILE_NAME;
  const auto time_of_first = std::filesystem::file_time_type::clock::now();

  struct Change {
    const char* what;
    std::string text;
    bool same_time;  // else a second later
    bool another_file;
  };
  const Change CHANGES[] = {{"another size", longer, true, false},
                            {"a later time", same_size, false, false},
                            {"another file", same_size, true, true}};
  for (const Change& change : CHANGES) {
    SCOPED_TRACE(change.what);
    dir_.write_file(GRID_FILE_NAME, first);
    // Set after the write, because writing gives the file a new time.
    std::filesystem::last_write_time(grid, time_of_first);
    ChannelTable channels(disk_);
    FieldReader reader(channels);
    GridScan kept(channels, reader);
    const InterpolatedVelocity before = interpolate(kept, 50.0, 10.0);
    EXPECT_TRUE(same_result(before, streamed(50.0, 10.0)));
    ASSERT_TRUE(kept.holds_grid());

    // Writing over the grid would keep the same file. The third case therefore writes a second one
    // beside it, gives it the old time and then renames it over the grid, which leaves its size
    // and modification time as they were.
    const std::filesystem::path written = change.another_file ? dir_ / "new.txt" : grid;
    dir_.write_file(written.filename().string(), change.text);
    std::filesystem::last_write_time(
        written, change.same_time ? time_of_first : time_of_first + std::chrono::seconds(1));
    if (change.another_file)
      std::filesystem::rename(written, grid);
    const InterpolatedVelocity after = interpolate(kept, 50.0, 10.0);
    EXPECT_TRUE(same_result(after, streamed(50.0, 10.0)));
    // Shows that the change reaches the result, so the comparison above could not be met by the
    // old grid.
    EXPECT_NE(after.north, before.north);
    EXPECT_TRUE(kept.holds_grid());
  }
}

// A grid beyond the budget is given back as soon as the budget is passed; every station then
// reads the file, with the same results.
TEST_F(KeptGridTest, GridBeyondTheBudgetIsReadForEveryStation) {
  const std::vector<Point> points = complete_grid(45, 55, 5, 15);
  dir_.write_file(GRID_FILE_NAME, grid_text(points));
  struct Case {
    std::size_t budget_records;
    bool kept;
  };
  // The grid has 121 records. A budget of 120 falls one short, 121 fits exactly and must be kept,
  // and 0 has no room for even the first.
  const Case CASES[] = {{points.size() - 1, false}, {points.size(), true}, {0, false}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << "budget of " << c.budget_records << " records");
    ChannelTable channels(counted_);
    FieldReader reader(channels);
    GridScan grid(channels, reader,
                  GridKeeping{true, c.budget_records * GRID_KEPT_BYTES_PER_RECORD});
    for (const double latitude : {50.3, 49.0, 52.5}) {
      const std::size_t reads_before = counted_.counts().reads;
      // The two arguments may be evaluated in either order; this does not disturb the count, as
      // the streaming scan does not read through counted_.
      EXPECT_TRUE(same_result(interpolate(grid, latitude, 10.7), streamed(latitude, 10.7)));
      EXPECT_EQ(grid.holds_grid(), c.kept);
      // Reads must grow at each station if the grid is not kept, and only at the first, 50.3, if
      // it is.
      EXPECT_EQ(counted_.counts().reads > reads_before, !c.kept || latitude == 50.3);
    }
  }
}

}  // namespace
}  // namespace velinterp
