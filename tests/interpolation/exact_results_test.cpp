// The inverse-distance sums, their quotients and the rotation, bit for bit against golden
// tables that an independent evaluator worked out with exact rational arithmetic
// (golden/exact_evaluator.py, which makes golden/exact_results.hpp again). The cases stress the
// rounding: quotients on the edge of a tie between two doubles, cancelling velocities, huge and
// subnormal values, huge coordinates, the 0.001 degree floor, the window's edges, the poles and
// zeros of either sign.
#include "interpolation/golden/exact_results.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "interpolation/geocentric_rotation.hpp"
#include "interpolation/inverse_distance.hpp"
#include "interpolation/station_angles.hpp"

namespace velinterp {
namespace {

// Mismatches shown in full; the rest are only counted.
constexpr int SHOWN_MISMATCHES = 10;

std::string hex(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Counts the values that differ in any bit (the sign of a zero included) and shows the first.
class BitComparison {
 public:
  void compare(const char* family, std::size_t index, const char* what, double computed,
               double expected) {
    if (std::bit_cast<std::uint64_t>(computed) == std::bit_cast<std::uint64_t>(expected))
      return;
    if (++mismatches_ <= SHOWN_MISMATCHES) {
      ADD_FAILURE() << family << " case " << index << ": " << what << " is " << hex(computed)
                    << ", exactly " << hex(expected);
    }
  }
  int mismatches() const { return mismatches_; }

 private:
  int mismatches_ = 0;
};

TEST(ExactResults, DegreesToRadiansIsTheFactorTheTablesWereMadeWith) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(compute_deg_to_rad()),
            std::bit_cast<std::uint64_t>(golden::DEG_TO_RAD));
}

TEST(ExactResults, InverseDistanceSumsAndQuotientsAreExactToTheLastBit) {
  BitComparison bits;
  std::size_t index = 0;
  for (const golden::SumsCase& c : golden::SUMS_CASES) {
    const StationRecord station{"", c.latitude, c.longitude};
    const StationAngles angles =
        compute_station_angles(c.latitude, c.longitude, golden::DEG_TO_RAD);
    bits.compare(c.family, index, "cos_phi", angles.cos_phi, c.cos_phi);
    InverseDistanceSums sums;
    for (std::size_t i = c.first_point; i < c.first_point + c.point_count; ++i) {
      const golden::GridPoint& p = golden::GRID_POINTS[i];
      add_grid_record(GridRecord{p.latitude, p.longitude, p.north, p.east}, station, angles, sums);
    }
    bits.compare(c.family, index, "weight sum", sums.weight_sum, c.weight_sum);
    bits.compare(c.family, index, "north sum", sums.north_sum, c.north_sum);
    bits.compare(c.family, index, "east sum", sums.east_sum, c.east_sum);
    EXPECT_EQ(sums.count, c.count) << c.family << " case " << index;
    const InterpolatedVelocity velocity = weighted_velocity(sums);
    bits.compare(c.family, index, "north", velocity.north, c.north);
    bits.compare(c.family, index, "east", velocity.east, c.east);
    ++index;
  }
  EXPECT_EQ(bits.mismatches(), 0);
}

TEST(ExactResults, RotationIsExactToTheLastBitAndTheSignOfZero) {
  BitComparison bits;
  std::size_t index = 0;
  for (const golden::RotationCase& c : golden::ROTATION_CASES) {
    const StationAngles program_angles =
        compute_station_angles(c.latitude, c.longitude, golden::DEG_TO_RAD);
    bits.compare(c.family, index, "sin_phi", program_angles.sin_phi, c.sin_phi);
    bits.compare(c.family, index, "cos_phi", program_angles.cos_phi, c.cos_phi);
    bits.compare(c.family, index, "sin_lambda", program_angles.sin_lambda, c.sin_lambda);
    bits.compare(c.family, index, "cos_lambda", program_angles.cos_lambda, c.cos_lambda);
    const StationAngles angles{c.sin_phi, c.cos_phi, c.sin_lambda, c.cos_lambda};
    const GeocentricVelocity velocity = rotate_to_geocentric(angles, c.north, c.east);
    bits.compare(c.family, index, "X", velocity.x, c.x);
    bits.compare(c.family, index, "Y", velocity.y, c.y);
    bits.compare(c.family, index, "Z", velocity.z, c.z);
    ++index;
  }
  EXPECT_EQ(bits.mismatches(), 0);
}

}  // namespace
}  // namespace velinterp
