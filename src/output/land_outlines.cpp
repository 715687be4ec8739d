/*
 * Decodes the compiled-in table of whole numbers into outlines in degrees, each with its bounding
 * box. A single pointer walks the table, and each outline's count tells where the next begins, so
 * one wrong count would misread everything after it. Each call builds the list anew.
 */
#include "output/land_outlines.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace velinterp {

namespace {

// Each outline: kind, number of points, first point, then changes; hundredths of a degree.
constexpr std::int32_t LAND_OUTLINE_VALUES[] = {
#include "output/coastlines/natural_earth_land_110m.inc"
};
constexpr std::int32_t OUTLINE_ROUND_SOUTH_POLE = 1;
constexpr double DEGREES_PER_UNIT = 0.01;

// Needs at least one point, since the first sets all four edges.
MapExtent bounds_of(const std::vector<GeoPoint>& points) {
  MapExtent bounds{points.front().latitude, points.front().latitude, points.front().longitude,
                   points.front().longitude};
  for (const GeoPoint& point : points) {
    bounds.south = std::min(bounds.south, point.latitude);
    bounds.north = std::max(bounds.north, point.latitude);
    bounds.west = std::min(bounds.west, point.longitude);
    bounds.east = std::max(bounds.east, point.longitude);
  }
  return bounds;
}

}  // namespace

std::vector<LandOutline> land_outlines() {
  std::vector<LandOutline> outlines;
  const std::int32_t* value = std::begin(LAND_OUTLINE_VALUES);
  const std::int32_t* const end = std::end(LAND_OUTLINE_VALUES);
  while (value != end) {
    LandOutline outline;
    outline.round_south_pole = *value++ == OUTLINE_ROUND_SOUTH_POLE;
    const std::int32_t count = *value++;
    // Starting from zero for each outline makes its first pair a position and the later ones
    // changes: 1000, 2000, then 5, -10 give longitude 10 and latitude 20, then 10.05 and 19.9. The
    // sums stay whole numbers, so no rounding builds up along an outline.
    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    outline.points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      longitude += *value++;
      latitude += *value++;
      outline.points.push_back({latitude * DEGREES_PER_UNIT, longitude * DEGREES_PER_UNIT});
    }
    outline.bounds = bounds_of(outline.points);
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

}  // namespace velinterp
