/*
 * Finds the bounds of a map from the places it must show. The tight box around them is measured on
 * the ground, in degrees of latitude, where the margin, smallest size and page shape are applied
 * to half widths and half heights. Only then is the width turned back into degrees of longitude
 * and the box placed on the globe.
 */
#include "output/map_extent.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velinterp {

namespace {

constexpr double FULL_TURN_DEG = 360.0;
constexpr double HALF_TURN_DEG = 180.0;
constexpr double POLE_DEG = 90.0;
constexpr MapExtent WHOLE_EARTH{-POLE_DEG, POLE_DEG, -HALF_TURN_DEG, HALF_TURN_DEG};

struct LongitudeSpan {
  double west = 0.0;
  double east = 0.0;  // beyond 180 when the span crosses the date line
};

// The shortest arc holding every longitude: the circle less its widest empty gap.
LongitudeSpan shortest_longitude_span(std::span<const GeoPoint> places) {
  std::vector<double> longitudes;
  longitudes.reserve(places.size());
  for (const GeoPoint& place : places)
    longitudes.push_back(longitude_in_half_turns(place.longitude));
  std::sort(longitudes.begin(), longitudes.end());
  // The first guess leaves out the gap across the date line, from the last longitude round to the
  // first. There must be at least one place.
  LongitudeSpan span{longitudes.front(), longitudes.back()};
  double widest_gap = longitudes.front() + FULL_TURN_DEG - longitudes.back();
  for (std::size_t i = 1; i < longitudes.size(); ++i) {
    const double gap = longitudes[i] - longitudes[i - 1];
    // For -170 and 170 the gap across the date line is 20 and the one between them 340, so the
    // span becomes 170 to 190. On a tie with the first guess, the span that does not cross the
    // date line stays.
    if (gap > widest_gap) {
      widest_gap = gap;
      span = {longitudes[i], longitudes[i - 1] + FULL_TURN_DEG};
    }
  }
  return span;
}

// South and north edges of a band of this half height around a centre, moved inside the
// poles where it would reach beyond one.
void place_latitudes(MapExtent& extent, double centre, double half_height) {
  // Returns before the clamp, whose lower limit would lie above its upper one for a half height
  // over 90.
  if (2.0 * half_height >= 2.0 * POLE_DEG) {
    extent.south = -POLE_DEG;
    extent.north = POLE_DEG;
    return;
  }
  // A centre of 85 with a half height of 10 moves to 80, so the band is 70 to 90 at its full
  // height.
  centre = std::clamp(centre, -POLE_DEG + half_height, POLE_DEG - half_height);
  extent.south = centre - half_height;
  extent.north = centre + half_height;
}

void place_longitudes(MapExtent& extent, double centre, double half_width) {
  if (2.0 * half_width >= FULL_TURN_DEG) {
    extent.west = -HALF_TURN_DEG;
    extent.east = HALF_TURN_DEG;
    return;
  }
  // Only the west edge is brought into the half turns; the east edge is counted on from it. Centre
  // 175 and half width 10 give 165 to 185.
  const double west = longitude_in_half_turns(centre - half_width);
  extent.west = west;
  extent.east = west + 2.0 * half_width;
}

}  // namespace

double longitude_in_half_turns(double longitude) {
  // fmod is exact, so a longitude of many turns keeps its place.
  double within_turn = std::fmod(longitude, FULL_TURN_DEG);
  // 180 itself becomes -180, so each meridian has one value, which the sorting of longitudes
  // relies on.
  if (within_turn >= HALF_TURN_DEG)
    within_turn -= FULL_TURN_DEG;
  else if (within_turn < -HALF_TURN_DEG)
    within_turn += FULL_TURN_DEG;
  return within_turn;
}

MapExtent extent_around(std::span<const GeoPoint> places) {
  if (places.empty())
    return WHOLE_EARTH;
  const auto [lowest, highest] = std::minmax_element(
      places.begin(), places.end(),
      [](const GeoPoint& a, const GeoPoint& b) { return a.latitude < b.latitude; });
  const LongitudeSpan longitudes = shortest_longitude_span(places);
  const MapExtent tight{lowest->latitude, highest->latitude, longitudes.west, longitudes.east};

  // Makes widths comparable with heights: around 60 degrees north a degree of longitude counts as
  // half a degree of latitude.
  const double factor = longitude_factor_of(tight);
  const double ground_width = (tight.east - tight.west) * factor;
  const double ground_height = tight.north - tight.south;
  const double margin = MAP_MARGIN_FRACTION * std::max(ground_width, ground_height);
  double half_width = std::max(0.5 * ground_width + margin, 0.5 * SMALLEST_MAP_SIZE_DEG);
  double half_height = std::max(0.5 * ground_height + margin, 0.5 * SMALLEST_MAP_SIZE_DEG);
  // The second line cannot undo the first: it raises the height to no more than half the width,
  // and the width need only be three quarters of the height.
  half_width = std::max(half_width, SMALLEST_MAP_WIDTH_RATIO * half_height);
  half_height = std::max(half_height, SMALLEST_MAP_HEIGHT_RATIO * half_width);

  MapExtent extent;
  place_latitudes(extent, 0.5 * (tight.south + tight.north), half_height);
  place_longitudes(extent, 0.5 * (tight.west + tight.east), half_width / factor);
  return extent;
}

}  // namespace velinterp
