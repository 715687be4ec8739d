// The index of the kept grid against the plain loop over every record: the same records in
// the same order, so the same sums to the last bit, whatever the coordinates.
#include "interpolation/grid_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace velinterp {
namespace {

// Serves both as a direction for std::nextafter and as a coordinate that compares beyond every
// finite one.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The reference answer: every record goes through add_grid_record in the order of the vector.
// Rounded addition depends on its order, so the index must add the same records in that same order
// to match to the last bit.
InverseDistanceSums sums_of_every_record(const std::vector<GridRecord>& records,
                                         const StationRecord& station,
                                         const StationAngles& angles) {
  InverseDistanceSums sums;
  for (const GridRecord& record : records)
    add_grid_record(record, station, angles, sums);
  return sums;
}

// Comparing bytes tells +0 from -0, which == would not, and lets a not-a-number equal another of
// the same bits.
bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The budget is exactly the size of the records, so a refusal by keep is a failure here. The store
// is then moved into the index, which owns the records from there on. An empty vector gives a
// budget of 0 and an index without records.
GridIndex index_of(const std::vector<GridRecord>& records) {
  GridRecordStore store(records.size() * sizeof(GridRecord));
  for (const GridRecord& record : records)
    EXPECT_TRUE(store.keep(record));
  return GridIndex(std::move(store));
}

// Coordinates where the window test is on a knife's edge or out of the ordinary.
const double EDGE_LATITUDES[] = {90.0,
                                 -90.0,
                                 89.0,
                                 0.0,
                                 -0.0,
                                 1e-300,
                                 719.5,
                                 720.0,
                                 720.5,
                                 721.0,
                                 -720.5,
                                 1e300,
                                 -1e300,
                                 DBL_MAX,
                                 -DBL_MAX,
                                 9007199254740992.0,
                                 9007199254740991.0};
// Longitudes above 180 are lowered by 360 once only, so 541 becomes 181 and 900.5 becomes 540.5,
// both still above 180. The last literal, 2^53 + 1, has no double of its own and rounds to 2^53,
// where neighbouring doubles lie 2 apart and adding 1 can vanish.
const double EDGE_LONGITUDES[] = {180.0, -180.0, 180.5,  179.5,   -179.5,   181.5,
                                  359.0, 360.0,  540.0,  541.0,   -190.0,   -720.5,
                                  900.5, 1e300,  -1e300, DBL_MAX, -DBL_MAX, 9007199254740993.0};

// Draws everything from one seeded engine, so a seed printed by a failing test brings back the
// same grid and stations. Adding, dropping or reordering a draw changes all that follow it.
class RandomGrid {
 public:
  explicit RandomGrid(unsigned seed) : random_(seed) {}

  // Both ends of the distribution are included, hence count - 1. A count of 0 would wrap to the
  // largest size_t, so the table must not be empty.
  double pick(const double* values, std::size_t count) {
    return values[std::uniform_int_distribution<std::size_t>(0, count - 1)(random_)];
  }
  template <std::size_t N>
  double pick(const double (&values)[N]) {
    return pick(values, N);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  // Includes both ends, unlike real, which leaves out its upper end.
  int whole(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }
  double real(double from, double to) {
    return std::uniform_real_distribution<>(from, to)(random_);
  }

  // Mostly whole-degree nodes of a region, some off the nodes, some out of the ordinary
  // (none of those for a grid of ordinary coordinates).
  double latitude(bool ordinary = false) {
    // For an ordinary grid the test stops before chance is called, so no draw is spent on it.
    if (!ordinary && chance(0.1))
      return pick(EDGE_LATITUDES);
    return chance(0.7) ? whole(-90, 90) : real(-92.0, 92.0);
  }
  double longitude(bool ordinary = false) {
    if (!ordinary && chance(0.1))
      return pick(EDGE_LONGITUDES);
    // The range passes 180 and -180 on purpose: 361 normalises to 1, while -181 stays as it is.
    return chance(0.7) ? whole(-181, 361) : real(-200.0, 380.0);
  }
  // Stations on grid points, exactly 1 degree from them, a hair beyond, or anywhere.
  double near(double value) {
    switch (whole(0, 4)) {
      case 0:
        return value;
      case 1:
        return value + (chance(0.5) ? 1.0 : -1.0);
      case 2:
        // One double to either side of value + 1, so that the window test is met just outside and
        // just inside its edge.
        return std::nextafter(value + 1.0, chance(0.5) ? INF : -INF);
      case 3:
        return value + real(-1.5, 1.5);
      default:
        // For 50.0 the subtraction rounds back to 50.0, but 0.0 becomes -1e-17, whose floor is -1
        // instead of 0. That moves the station into another whole degree while its distances
        // hardly change.
        return value - 1e-17;
    }
  }

  std::mt19937_64& engine() { return random_; }

 private:
  std::mt19937_64 random_;
};

// Compares 300 random grids with the loop, 200 stations each. ASSERT ends the test at the first
// difference, and the trace names its seed and station.
TEST(GridIndex, FindsWhatTheFullLoopFindsInFileOrder) {
  const double deg_to_rad = compute_deg_to_rad();
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomGrid random(seed);
    // Every third grid is of ordinary coordinates, sorted by whole degrees of latitude, then
    // of normalised longitude, as grid files are written: its buckets yield file order.
    const bool sorted = seed % 3 == 0;
    std::vector<GridRecord> records;
    // A count of 0 is possible and tests the empty index; the draws from records below are
    // therefore guarded by empty().
    const int count = random.whole(0, 300);
    for (int i = 0; i < count; ++i) {
      if (!records.empty() && random.chance(0.1)) {
        records.push_back(records[random.whole(0, int(records.size()) - 1)]);  // duplicate
        continue;
      }
      records.push_back({random.latitude(sorted), random.longitude(sorted),
                         random.real(-0.05, 0.05), random.real(-0.05, 0.05)});
    }
    if (sorted) {
      // The stable sort leaves records of one whole-degree cell in the order they were drawn, so
      // the order inside a cell is still arbitrary and has to be kept by the index.
      std::stable_sort(records.begin(), records.end(),
                       [](const GridRecord& a, const GridRecord& b) {
                         // The pair compares latitude first, then longitude. Floor rounds
                         // downwards for negative values too: longitude 350.2 normalises to -9.8
                         // and belongs to -10.
                         const auto node = [](const GridRecord& r) {
                           return std::pair(std::floor(r.latitude),
                                            std::floor(normalise_longitude(r.longitude)));
                         };
                         return node(a) < node(b);
                       });
    } else {
      // Uses the grid's own engine, so the shuffled order follows from the seed as well.
      std::shuffle(records.begin(), records.end(), random.engine());
    }
    GridIndex index = index_of(records);

    for (int s = 0; s < 200; ++s) {
      double latitude, longitude;
      // Four stations in five are placed from a record, since stations drawn anywhere would seldom
      // meet the window's edge. The longitude is normalised before it is shifted, because the
      // window compares normalised values.
      if (!records.empty() && random.chance(0.8)) {
        const GridRecord& near = records[random.whole(0, int(records.size()) - 1)];
        latitude = random.near(near.latitude);
        longitude = random.near(normalise_longitude(near.longitude));
      } else {
        latitude = random.chance(0.5) ? random.latitude() : random.real(-95.0, 95.0);
        longitude = normalise_longitude(random.longitude());
      }
      const StationRecord station{"S", latitude, longitude};
      const StationAngles angles = compute_station_angles(latitude, longitude, deg_to_rad);
      const InverseDistanceSums expected = sums_of_every_record(records, station, angles);
      // This form of weigh takes no scratch; the test with threads below passes one in.
      const InverseDistanceSums found = index.weigh(station, angles);
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", station " << latitude << ", " << longitude);
      ASSERT_EQ(found.count, expected.count);
      ASSERT_TRUE(same_bits(found.weight_sum, expected.weight_sum));
      ASSERT_TRUE(same_bits(found.north_sum, expected.north_sum));
      ASSERT_TRUE(same_bits(found.east_sum, expected.east_sum));
    }
  }
}

// Values that no text can give still meet the window test as a full loop meets them: an
// infinite coordinate against an infinite one, and a difference that is not a number,
// passes it.
TEST(GridIndex, FindsInfiniteAndNotANumberCoordinatesAsTheLoopDoes) {
  // The north velocities 1 to 8 differ, so north_sum can show which records were taken and not
  // only how many.
  const std::vector<GridRecord> records = {
      {INF, 10.0, 1.0, 0.0},  {-INF, 10.0, 2.0, 0.0},         {50.0, INF, 3.0, 0.0},
      {50.0, 10.0, 4.0, 0.0}, {NOT_A_NUMBER, 10.0, 5.0, 0.0}, {50.0, NOT_A_NUMBER, 6.0, 0.0},
      {INF, INF, 7.0, 0.0},   {DBL_MAX, -DBL_MAX, 8.0, 0.0}};
  GridIndex index = index_of(records);
  const double stations[][2] = {{50.0, 10.0}, {INF, 10.0},          {-INF, 10.0},
                                {50.0, INF},  {INF, INF},           {DBL_MAX, 10},
                                {50.0, -INF}, {NOT_A_NUMBER, 10.0}, {50.0, NOT_A_NUMBER}};
  // EXPECT is used in place of ASSERT, so a difference at one station does not hide those at the
  // stations after it.
  for (const auto& s : stations) {
    SCOPED_TRACE(testing::Message() << "station " << s[0] << ", " << s[1]);
    const StationRecord station{"S", s[0], s[1]};
    const StationAngles angles = compute_station_angles(s[0], s[1], compute_deg_to_rad());
    const InverseDistanceSums expected = sums_of_every_record(records, station, angles);
    const InverseDistanceSums found = index.weigh(station, angles);
    EXPECT_EQ(found.count, expected.count);
    EXPECT_TRUE(same_bits(found.weight_sum, expected.weight_sum));
    EXPECT_TRUE(same_bits(found.north_sum, expected.north_sum));
  }
}

// Fine grids as current velocity models come: 0.1 and 0.25 degree nodes, written row by row,
// column by column, from 0 to 360 degrees of longitude, or in no order at all. Each is weighed
// on several threads at once, each thread with its own working memory.
TEST(GridIndex, FindsWhatTheFullLoopFindsOnFineGridsOnEveryThread) {
  enum class Layout { rows, columns, east_longitudes, shuffled };
  struct FineCase {
    double step;
    Layout layout;
  };
  const FineCase CASES[] = {{0.1, Layout::rows},
                            {0.1, Layout::columns},
                            {0.25, Layout::east_longitudes},
                            {0.1, Layout::shuffled}};
  const double deg_to_rad = compute_deg_to_rad();
  for (const FineCase& c : CASES) {
    // The layout's number enters the seed, 17 for rows up to 20 for shuffled, so the four cases
    // draw different velocities and stations.
    RandomGrid random(static_cast<unsigned>(c.layout) + 17);
    std::vector<GridRecord> records;
    // Rounding guards against a quotient just below a whole number, which a plain cast would cut
    // by one. The loops include both ends: step 0.1 gives 61 rows of 81 nodes, step 0.25 gives 25
    // rows of 33.
    const int rows = static_cast<int>(std::lround(6.0 / c.step));
    const int columns = static_cast<int>(std::lround(8.0 / c.step));
    // Coordinates are multiplied out from the row and column, so rounding errors do not build up
    // along a row. Each call also draws two velocities.
    const auto node = [&](int row, int column) {
      double longitude = -4.0 + column * c.step;
      if (c.layout == Layout::east_longitudes && longitude < 0.0)
        longitude += 360.0;
      return GridRecord{44.0 + row * c.step, longitude, random.real(-0.05, 0.05),
                        random.real(-0.05, 0.05)};
    };
    if (c.layout == Layout::columns) {
      for (int column = 0; column <= columns; ++column)
        for (int row = 0; row <= rows; ++row)
          records.push_back(node(row, column));
    } else {
      for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column)
          records.push_back(node(row, column));
    }
    if (c.layout == Layout::east_longitudes) {
      // Rows from 0 to 360: each row's eastern half comes first.
      for (auto row = records.begin(); row != records.end(); row += columns + 1)
        std::stable_partition(row, row + columns + 1,
                              [](const GridRecord& r) { return r.longitude < 180.0; });
    }
    if (c.layout == Layout::shuffled)
      std::shuffle(records.begin(), records.end(), random.engine());
    // Built once before the threads start and const from then on, as all of them read it together.
    const GridIndex index = index_of(records);

    std::vector<StationRecord> stations;
    for (int s = 0; s < 400; ++s) {
      const GridRecord& near = records[random.whole(0, int(records.size()) - 1)];
      stations.push_back(
          {"S", random.near(near.latitude), random.near(normalise_longitude(near.longitude))});
    }
    constexpr int THREADS = 4;
    // Sized before the threads start, so that each one appends to its own inner vector and the
    // outer one never moves.
    std::vector<std::vector<InverseDistanceSums>> found(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      // The thread number is captured by value because the loop goes on changing t. Everything
      // else is captured by reference and has to outlive the join.
      threads.emplace_back([&, t] {
        // One scratch serves all stations of its thread in turn, so anything left over from one
        // station that leaked into the next would show in the sums.
        WindowScratch scratch;
        for (const StationRecord& station : stations)
          found[t].push_back(index.weigh(
              station, compute_station_angles(station.latitude, station.longitude, deg_to_rad),
              scratch));
      });
    }
    // The results may be read only after every join; a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread& thread : threads)
      thread.join();
    for (std::size_t s = 0; s < stations.size(); ++s) {
      const StationRecord& station = stations[s];
      const InverseDistanceSums expected = sums_of_every_record(
          records, station,
          compute_station_angles(station.latitude, station.longitude, deg_to_rad));
      SCOPED_TRACE(testing::Message()
                   << "step " << c.step << ", layout " << int(c.layout) << ", station "
                   << station.latitude << ", " << station.longitude);
      for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(found[t][s].count, expected.count);
        ASSERT_TRUE(same_bits(found[t][s].weight_sum, expected.weight_sum));
        ASSERT_TRUE(same_bits(found[t][s].north_sum, expected.north_sum));
        ASSERT_TRUE(same_bits(found[t][s].east_sum, expected.east_sum));
      }
    }
  }
}

// The budget holds exactly three records. The fourth is refused and takes the three kept ones with
// it, and the store stays given up: the fifth is refused although the emptied store would have
// room for it.
TEST(GridRecordStore, GivesEverythingBackOncePastItsBudget) {
  GridRecordStore store(3 * sizeof(GridRecord));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(store.keep({double(i), 0.0, 0.0, 0.0}));
  EXPECT_EQ(store.size(), 3u);
  EXPECT_EQ(store[2].latitude, 2.0);
  EXPECT_FALSE(store.keep({3.0, 0.0, 0.0, 0.0}));
  EXPECT_TRUE(store.given_up());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_FALSE(store.keep({4.0, 0.0, 0.0, 0.0}));
}

}  // namespace
}  // namespace velinterp
