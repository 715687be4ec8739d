/*
 * Checks the cutting of map shapes to a pixel box. Polygons are compared by area and by their
 * corners lying within the box, which leaves the clipper free in where it starts and which way
 * round it goes. Polylines are checked piece by piece, since one line can leave the box and
 * return.
 */
#include "output/map_clipping.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velinterp {
namespace {

constexpr PixelBox BOX{0.0, 0.0, 100.0, 100.0};

// Shoelace formula: the sum is twice the signed area. The remainder joins the last corner to the
// first, and the absolute value makes the direction irrelevant; an empty polygon gives 0.
double area_of(const std::vector<MapPixel>& polygon) {
  double twice = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const MapPixel& a = polygon[i];
    const MapPixel& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return 0.5 * std::abs(twice);
}

TEST(MapClipping, PolygonKeepsWhatLiesInsideTheBox) {
  struct Case {
    std::vector<MapPixel> polygon;
    double area;
  };
  const Case cases[] = {
      {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, 6400.0},           // inside: unchanged
      {{{50, 50}, {150, 50}, {150, 150}, {50, 150}}, 2500.0},       // a corner over the box
      {{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}}, 10000.0},  // round the whole box
      {{{200, 200}, {300, 200}, {300, 300}}, 0.0},                  // outside
      // A continent thousands of pixels wide round a city map.
      {{{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}}, 10000.0},
  };
  for (const Case& c : cases) {
    const std::vector<MapPixel> inside = clip_polygon(c.polygon, BOX);
    // For the polygon outside the box an area of 0 accepts both an empty result and one without
    // extent.
    EXPECT_NEAR(area_of(inside), c.area, 1e-6);
    for (const MapPixel& p : inside) {
      EXPECT_GE(p.x, BOX.left);
      EXPECT_LE(p.x, BOX.right);
      EXPECT_GE(p.y, BOX.top);
      EXPECT_LE(p.y, BOX.bottom);
    }
  }
}

// The first piece runs from (10, 50) to the edge at x = 100. The stretch at x = 150 is lost, and
// the second piece enters at (100, 80) and goes on to (20, 80) and (20, 90).
TEST(MapClipping, PolylineThatLeavesAndComesBackIsTwoPieces) {
  const std::vector<MapPixel> line = {{10, 50}, {150, 50}, {150, 80}, {20, 80}, {20, 90}};
  const auto pieces = clip_polyline(line, BOX);
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(pieces[0].size(), 2u);
  EXPECT_DOUBLE_EQ(pieces[0][1].x, 100.0);
  ASSERT_EQ(pieces[1].size(), 3u);
  EXPECT_DOUBLE_EQ(pieces[1][0].x, 100.0);
  EXPECT_DOUBLE_EQ(pieces[1][2].y, 90.0);
}

TEST(MapClipping, PolylineCrossingTheBoxKeepsTheMiddle) {
  const std::vector<MapPixel> line = {{-100, -100}, {200, 200}};
  const auto pieces = clip_polyline(line, BOX);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_DOUBLE_EQ(pieces[0][0].x, 0.0);
  EXPECT_DOUBLE_EQ(pieces[0][1].y, 100.0);
  // This line passes round a corner of the box: its own bounds cover the box, yet no segment
  // touches it.
  const std::vector<MapPixel> outside = {{-10, -10}, {-10, 200}, {200, 200}};
  EXPECT_TRUE(clip_polyline(outside, BOX).empty());
}

}  // namespace
}  // namespace velinterp
