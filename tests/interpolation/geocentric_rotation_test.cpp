#include "interpolation/geocentric_rotation.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velinterp {
namespace {

StationAngles angles_at(double latitude, double longitude) {
  return compute_station_angles(latitude, longitude, compute_deg_to_rad());
}

struct RotationCase {
  double latitude, longitude, north, east;
  double x, y, z;
};

// Expected values to seven decimals.
constexpr RotationCase ROTATION_CASES[] = {
    {0.0, 0.0, 0.01, 0.02, 0.0, 0.02, 0.01},
    {45.0, 90.0, 0.01, 0.02, -0.02, -0.0070711, 0.0070711},
    {50.0, 10.0, 0.012, 0.021, -0.0126995, 0.0190847, 0.0077135},
    // At the pole the whole horizontal velocity lies in X and Y.
    {90.0, 0.0, 0.01, 0.02, -0.01, 0.02, 0.0},
    {-30.0, 100.0, 0.01, -0.005, 0.0040558, 0.0057923, 0.0086603},
};

TEST(GeocentricRotation, RotatesNorthAndEastIntoXYZ) {
  for (const RotationCase& c : ROTATION_CASES) {
    SCOPED_TRACE(testing::Message() << "latitude " << c.latitude << " longitude " << c.longitude);
    const GeocentricVelocity v =
        rotate_to_geocentric(angles_at(c.latitude, c.longitude), c.north, c.east);
    EXPECT_NEAR(v.x, c.x, 5e-8);
    EXPECT_NEAR(v.y, c.y, 5e-8);
    EXPECT_NEAR(v.z, c.z, 5e-8);
  }
}

TEST(GeocentricRotation, NorthAtThePoleLeavesOnlyATinyZ) {
  const GeocentricVelocity v = rotate_to_geocentric(angles_at(90.0, 0.0), 0.01, 0.0);
  EXPECT_GT(v.z, 0.0);
  EXPECT_LT(v.z, 1e-18);
}

struct ZeroSignCase {
  double latitude, longitude;
  bool x_negative, y_negative, z_negative;
};

// A station without grid points has n = e = +0; the signs of the zeros follow the brackets,
// the up terms included (without them X would be -0 everywhere in the north).
constexpr ZeroSignCase ZERO_SIGN_CASES[] = {
    {50.0, 10.0, false, false, false},   {45.0, 90.0, false, false, false},
    {10.0, -170.0, false, false, false}, {-30.0, 100.0, true, false, false},
    {-30.0, -100.0, false, true, false}, {-89.0, 0.0, false, false, false},
};

TEST(GeocentricRotation, ZeroVelocityGivesSignedZeros) {
  for (const ZeroSignCase& c : ZERO_SIGN_CASES) {
    SCOPED_TRACE(testing::Message() << "latitude " << c.latitude << " longitude " << c.longitude);
    const GeocentricVelocity v = rotate_to_geocentric(angles_at(c.latitude, c.longitude), 0.0, 0.0);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, 0.0);
    EXPECT_EQ(std::signbit(v.x), c.x_negative);
    EXPECT_EQ(std::signbit(v.y), c.y_negative);
    EXPECT_EQ(std::signbit(v.z), c.z_negative);
  }
}

}  // namespace
}  // namespace velinterp
