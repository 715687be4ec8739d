#include "interpolation/grid_scan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "channels/failure_locations.hpp"
#include "platform/posix_file_system.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

struct Point {
  double latitude, longitude, north, east;
};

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
  std::vector<Point> points;
  for (int lat = lat_from; lat <= lat_to; ++lat) {
    for (int lon = lon_from; lon <= lon_to; ++lon) {
      points.push_back({double(lat), double(lon), lat / 1000.0, lon / 1000.0});
    }
  }
  return points;
}

// The grid file is found by its fixed name in the current directory, so each test runs in
// a fresh directory of its own.
class GridScanTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_directory_); }

  void write_grid(std::string_view bytes) { dir_.write_file(GRID_FILE_NAME, bytes); }
  void write_grid(const std::vector<Point>& points) { write_grid(grid_text(points)); }

  InterpolatedVelocity scan(double latitude, double longitude) {
    StationRecord station{"TEST", latitude, longitude};
    return grid_scan_.interpolate_station(
        station, compute_station_angles(latitude, longitude, compute_deg_to_rad()));
  }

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
  PosixFileSystem file_system_;
  ChannelTable channels_{file_system_};
  FieldReader reader_{channels_};
  GridScan grid_scan_{channels_, reader_};
};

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

TEST_F(GridScanTest, WindowIncludesExactlyOneDegree) {
  for (const WindowCase& c : WINDOW_CASES) {
    SCOPED_TRACE(testing::Message() << "grid point " << c.latitude << ", " << c.longitude);
    write_grid({{c.latitude, c.longitude, 0.01, 0.02}});
    const InterpolatedVelocity v = scan(50.0, 10.0);
    EXPECT_EQ(v.count, c.used ? 1 : 0);
    EXPECT_DOUBLE_EQ(v.north, c.used ? 0.01 : 0.0);
    EXPECT_DOUBLE_EQ(v.east, c.used ? 0.02 : 0.0);
  }
}

TEST_F(GridScanTest, CountsOnACompleteGrid) {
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
TEST_F(GridScanTest, StationOnANodeWeighsItsNeighbours) {
  std::vector<Point> points = complete_grid(48, 52, 8, 12);
  for (Point& p : points) {
    p.north = (p.latitude == 50.0 && p.longitude == 10.0) ? 1.0 : 0.0;
    p.east = (p.latitude == 50.0 && p.longitude == 10.0) ? 0.0 : 1.0;
  }
  write_grid(points);
  const double c = std::cos(50.0 * std::acos(-1.0) / 180.0);
  const double weight_sum = 1000.0 + 2.0 + 2.0 / c + 4.0 / std::sqrt(1.0 + c * c);
  const InterpolatedVelocity v = scan(50.0, 10.0);
  EXPECT_EQ(v.count, 9);
  EXPECT_NEAR(v.north, 1000.0 / weight_sum, 1e-15);
  EXPECT_NEAR(v.east, (weight_sum - 1000.0) / weight_sum, 1e-15);
}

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

TEST_F(GridScanTest, PointsWithinAThousandthOfADegreeWeighTheSame) {
  write_grid({{50.0005, 10.0, 1.0, 0.0}, {50.0, 10.0009, 3.0, 0.0}, {52.0, 10.0, 9.0, 0.0}});
  const InterpolatedVelocity v = scan(50.0, 10.0);
  EXPECT_EQ(v.count, 2);
  EXPECT_EQ(v.north, 2.0);
}

TEST_F(GridScanTest, DuplicatePointCountsTwice) {
  write_grid({{50.0, 10.0, 1.0, 0.0}, {50.0, 10.0, 1.0, 0.0}, {51.0, 10.0, 0.0, 0.0}});
  const InterpolatedVelocity v = scan(50.0, 10.0);
  EXPECT_EQ(v.count, 3);
  EXPECT_NEAR(v.north, 2000.0 / 2001.0, 1e-15);
}

TEST_F(GridScanTest, NoPointGivesPositiveZeros) {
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

TEST_F(GridScanTest, LongitudesCompareAfterNormalising) {
  for (const LongitudeCase& c : LONGITUDE_CASES) {
    SCOPED_TRACE(testing::Message()
                 << "station " << c.station_longitude << ", grid point " << c.grid_longitude);
    write_grid({{20.0, c.grid_longitude, 0.01, 0.02}});
    EXPECT_EQ(scan(20.0, c.station_longitude).count, c.used ? 1 : 0);
  }
}

// At the pole all points of a row lie equally far, but the window still asks for a
// longitude within 1 degree; the points of the 90 degree row fall under the distance floor.
TEST_F(GridScanTest, PoleUsesOnlyTheLongitudeWindow) {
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

TEST_F(GridScanTest, ScansTheFileAfreshForEveryStation) {
  write_grid(complete_grid(45, 55, 5, 15));
  const InterpolatedVelocity first = scan(50.3, 10.7);
  EXPECT_FALSE(channels_.is_open(GRID_CHANNEL));
  write_grid({{50.0, 10.0, 0.5, 0.25}});
  const InterpolatedVelocity second = scan(50.3, 10.7);
  EXPECT_EQ(first.count, 4);
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(second.north, 0.5);
  EXPECT_EQ(second.east, 0.25);
}

struct FailureCase {
  const char* what;
  std::string grid;
  FailureNumber number;
  FailureLocation location;
};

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

TEST_F(GridScanTest, GridEndingInsideARecordFails) {
  for (const FailureCase& c : FAILURE_CASES) {
    SCOPED_TRACE(c.what);
    channels_.close_channel(GRID_CHANNEL, AT_CLOSE_GRID_AFTER_SCAN);
    write_grid(c.grid);
    const RunError error = scan_failure(50.0, 10.0);
    EXPECT_EQ(error.number, c.number);
    EXPECT_EQ(error.location, c.location);
  }
}

TEST_F(GridScanTest, MissingGridFailsAtTheOpen) {
  const RunError error = scan_failure(50.0, 10.0);
  EXPECT_EQ(error.number, FAILURE_FILE_NOT_FOUND);
  EXPECT_EQ(error.location, AT_OPEN_GRID_FOR_SCAN);
}

}  // namespace
}  // namespace velinterp
