/*
 * Checks the built-in land outlines, first for their shape and number and then by asking whether
 * known places lie on land. For the second part on_land counts how many outline edges lie east of
 * a place, over all outlines together, so a hole such as the Caspian Sea cancels the land around
 * it.
 */
#include "output/land_outlines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace velinterp {
namespace {

// Even-odd rule over every outline, each also a turn east and west, Antarctica closed along
// the pole: the way the map fills the land.
bool on_land(const std::vector<LandOutline>& outlines, GeoPoint place) {
  // Flipped at each edge crossed and shared by all the outlines: land gives one flip, a hole in
  // land a second one that turns it back to sea.
  bool inside = false;
  for (const LandOutline& outline : outlines) {
    std::vector<GeoPoint> ring = outline.points;
    // This outline runs round the earth without closing. Going down to the pole below its last
    // point and back up below its first encloses the land in between.
    if (outline.round_south_pole) {
      ring.push_back({-90.0, ring.back().longitude});
      ring.push_back({-90.0, ring.front().longitude});
    }
    // Moving the place by a turn is the same as moving the outline the other way. Longitude 188
    // with a shift of 360 is tested as -172, so both spellings find Chukotka.
    for (const double shift : {-360.0, 0.0, 360.0}) {
      const double x = place.longitude - shift;
      // j trails i by one and starts at the last point, so the edge from the last point back to
      // the first is included.
      for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const GeoPoint& a = ring[i];
        const GeoPoint& b = ring[j];
        // Comparing with > at both ends counts a corner exactly on the place's latitude once, not
        // twice. It also skips level edges, so the division below never has a zero divisor.
        if ((a.latitude > place.latitude) != (b.latitude > place.latitude) &&
            x < a.longitude + (place.latitude - a.latitude) * (b.longitude - a.longitude) /
                                  (b.latitude - a.latitude))
          inside = !inside;
      }
    }
  }
  return inside;
}

TEST(LandOutlines, HoldTheNaturalEarthLandOfTheWholeEarth) {
  const std::vector<LandOutline> outlines = land_outlines();
  EXPECT_EQ(outlines.size(), 126u);
  EXPECT_EQ(std::count_if(outlines.begin(), outlines.end(),
                          [](const LandOutline& o) { return o.round_south_pole; }),
            1);
  for (const LandOutline& outline : outlines) {
    EXPECT_GE(outline.bounds.south, -90.0);
    EXPECT_LE(outline.bounds.north, 90.0);
    // The smallest closed outline is a triangle with its first point repeated at the end.
    EXPECT_GE(outline.points.size(), 4u);
    EXPECT_GE(outline.bounds.west, -180.0);
    EXPECT_LT(outline.bounds.west, 180.0);
    // The outline round the pole is left open, so its ends are not compared.
    if (!outline.round_south_pole) {
      EXPECT_DOUBLE_EQ(outline.points.front().latitude, outline.points.back().latitude);
      EXPECT_DOUBLE_EQ(outline.points.front().longitude, outline.points.back().longitude);
    }
  }
}

TEST(LandOutlines, LandAndSeaWhereTheyAre) {
  const std::vector<LandOutline> outlines = land_outlines();
  struct Case {
    std::string_view place;
    GeoPoint point;
    bool land;
  };
  const Case cases[] = {
      {"Bavaria", {49.0, 12.0}, true},
      {"Sahara", {23.0, 10.0}, true},
      {"North Sea", {56.0, 3.0}, false},
      {"Caspian Sea, a hole in Asia", {42.0, 51.0}, false},
      {"Mid-Atlantic", {0.0, -30.0}, false},
      {"Chukotka, east of the date line", {66.0, -172.0}, true},
      {"Chukotka seen from the west", {66.0, 188.0}, true},
      {"Siberia west of the date line", {68.0, 170.0}, true},
      {"Bering Sea", {58.0, -178.0}, false},
      {"Antarctica near the pole", {-89.0, 0.0}, true},
      {"Antarctica at the date line", {-85.0, 180.0}, true},
      {"Southern Ocean", {-55.0, 90.0}, false},
      {"Pacific at the date line", {0.0, 180.0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(on_land(outlines, c.point), c.land) << c.place;
}

}  // namespace
}  // namespace velinterp
