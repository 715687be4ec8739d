#include "interpolation/station_angles.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velinterp {
namespace {

TEST(DegToRad, IsTheDoubleNearestPiOver180) {
  EXPECT_EQ(compute_deg_to_rad(), 0x1.1df46a2529d39p-6);
}

TEST(StationAngles, AxesGiveExactValues) {
  const double deg_to_rad = compute_deg_to_rad();
  const StationAngles origin = compute_station_angles(0.0, 0.0, deg_to_rad);
  EXPECT_EQ(origin.sin_phi, 0.0);
  EXPECT_EQ(origin.cos_phi, 1.0);
  EXPECT_EQ(origin.sin_lambda, 0.0);
  EXPECT_EQ(origin.cos_lambda, 1.0);

  const StationAngles north_east = compute_station_angles(30.0, -90.0, deg_to_rad);
  EXPECT_NEAR(north_east.sin_phi, 0.5, 1e-16);
  EXPECT_NEAR(north_east.cos_phi, std::sqrt(3.0) / 2.0, 1e-16);
  EXPECT_EQ(north_east.sin_lambda, -1.0);
  EXPECT_NEAR(north_east.cos_lambda, 0.0, 1e-16);
}

// At the pole the cosine is what remains of the angle's rounding error, so it shows whether
// the angle was kept in extended precision: rounded to a double first, it would be 6.1e-17.
TEST(StationAngles, CosineAtThePoleIsTinyAndPositive) {
  const StationAngles pole = compute_station_angles(90.0, 0.0, compute_deg_to_rad());
  EXPECT_EQ(pole.sin_phi, 1.0);
  EXPECT_EQ(pole.cos_phi, 0x1.e9898cc51701cp-56);  // about 2.65e-17
  EXPECT_GT(pole.cos_phi, 0.0);
  EXPECT_LT(pole.cos_phi, 1e-16);
}

}  // namespace
}  // namespace velinterp
