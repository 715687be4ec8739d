#include "output/map_projection.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velinterp {
namespace {

constexpr double PIXEL_TOLERANCE = 1e-9;

// 60 degrees of middle latitude: a degree of longitude is half a degree of latitude.
TEST(MapProjection, DegreeOfLongitudeCountsTheCosineOfTheMiddleLatitude) {
  const MapProjection projection({50.0, 70.0, 0.0, 40.0}, {10.0, 20.0}, 1000.0, 1000.0);
  EXPECT_NEAR(projection.longitude_factor(), 0.5, 1e-15);
  // 40 degrees of longitude are 20 on the ground, as wide as the 20 of latitude are high.
  EXPECT_NEAR(projection.pixels_per_degree(), 50.0, PIXEL_TOLERANCE);
  EXPECT_NEAR(projection.width(), 1000.0, PIXEL_TOLERANCE);
  EXPECT_NEAR(projection.height(), 1000.0, PIXEL_TOLERANCE);

  struct Case {
    GeoPoint place;
    MapPixel pixel;
  };
  const Case cases[] = {
      {{70.0, 0.0}, {10.0, 20.0}},       // north-west corner: the origin
      {{50.0, 40.0}, {1010.0, 1020.0}},  // south-east corner
      {{60.0, 20.0}, {510.0, 520.0}},    // the middle
      {{60.0, 380.0}, {510.0, 520.0}},   // a turn further east: the same place
      {{65.0, -340.0}, {510.0, 270.0}},  // a turn west
  };
  for (const Case& c : cases) {
    const MapPixel pixel = projection.project(c.place);
    EXPECT_NEAR(pixel.x, c.pixel.x, PIXEL_TOLERANCE)
        << c.place.latitude << ", " << c.place.longitude;
    EXPECT_NEAR(pixel.y, c.pixel.y, PIXEL_TOLERANCE)
        << c.place.latitude << ", " << c.place.longitude;
  }
}

TEST(MapProjection, FitsTheLimitingSideOfThePlotArea) {
  // On the equator: 20 degrees wide, 10 high, into 400 by 400 px: the width limits.
  const MapProjection projection({-5.0, 5.0, 100.0, 120.0}, {0.0, 0.0}, 400.0, 400.0);
  EXPECT_NEAR(projection.pixels_per_degree(), 20.0, PIXEL_TOLERANCE);
  EXPECT_NEAR(projection.height(), 200.0, PIXEL_TOLERANCE);
}

TEST(MapProjection, MapAcrossTheDateLineTakesLongitudesOfBothSides) {
  const MapProjection projection({-20.0, -10.0, 170.0, 190.0}, {0.0, 0.0}, 2000.0, 2000.0);
  const double per_degree = projection.pixels_per_degree() * projection.longitude_factor();
  EXPECT_NEAR(projection.project({-15.0, 175.0}).x, 5.0 * per_degree, 1e-9);
  EXPECT_NEAR(projection.project({-15.0, -175.0}).x, 15.0 * per_degree, 1e-9);
  EXPECT_NEAR(projection.project({-15.0, 185.0}).x, 15.0 * per_degree, 1e-9);
  EXPECT_DOUBLE_EQ(projection.longitude_on_map(-170.0), 190.0);
  EXPECT_TRUE(projection.shows({-15.0, -179.0}));
  EXPECT_FALSE(projection.shows({-15.0, -160.0}));
  EXPECT_FALSE(projection.shows({-25.0, 175.0}));
  // Outlines whose longitudes run past 180 are projected as they are.
  EXPECT_NEAR(projection.project_as_is({-15.0, -175.0}).x, -345.0 * per_degree, 1e-9);
}

TEST(MapProjection, NearAPoleTheLongitudesStopSpreading) {
  const MapExtent polar{88.0, 90.0, -10.0, 10.0};
  EXPECT_NEAR(longitude_factor_of(polar), std::cos(80.0 * M_PI / 180.0), 1e-15);
}

}  // namespace
}  // namespace velinterp
