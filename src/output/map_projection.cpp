/*
 * Turns latitudes and longitudes into pixels on a plane map with one scale, fixed by the
 * constructor. Longitudes are shrunk by a single factor, taken at the middle latitude, so shapes
 * there keep their proportions. project first moves a longitude to the turn that starts at the
 * west edge; project_as_is takes it unchanged.
 */
#include "output/map_projection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velinterp {

namespace {

constexpr double FULL_TURN_DEG = 360.0;
// cos(80 degrees): nearer a pole the longitudes would spread without end.
constexpr double SMALLEST_LONGITUDE_FACTOR = 0.17364817766693033;

}  // namespace

double longitude_factor_of(const MapExtent& extent) {
  const double middle = 0.5 * (extent.south + extent.north);
  const double factor = std::cos(middle * std::numbers::pi / 180.0);
  // A middle latitude of 60 gives 0.5; at 85 the cosine is about 0.087 and the limit applies.
  return std::max(factor, SMALLEST_LONGITUDE_FACTOR);
}

MapProjection::MapProjection(const MapExtent& extent, MapPixel origin, double max_width,
                             double max_height)
    : extent_(extent), origin_(origin), longitude_factor_(longitude_factor_of(extent)) {
  const double ground_width = (extent.east - extent.west) * longitude_factor_;
  const double ground_height = extent.north - extent.south;
  // The smaller scale lets both directions fit, so the extent needs some width and height. A
  // ground size of 20 by 10 in 800 by 600 gives 40 and 60; 40 is taken, and the map is 800 by 400.
  pixels_per_degree_ = std::min(max_width / ground_width, max_height / ground_height);
  width_ = ground_width * pixels_per_degree_;
  height_ = ground_height * pixels_per_degree_;
}

double MapProjection::longitude_on_map(double longitude) const {
  // fmod keeps the sign of the difference, so a negative rest needs one more turn: with west at
  // 170, longitude -175 gives -345, then 15, and lands at 185.
  double east_of_west = std::fmod(longitude - extent_.west, FULL_TURN_DEG);
  if (east_of_west < 0.0)
    east_of_west += FULL_TURN_DEG;
  return extent_.west + east_of_west;
}

MapPixel MapProjection::project(GeoPoint place) const {
  return project_as_is({place.latitude, longitude_on_map(place.longitude)});
}

MapPixel MapProjection::project_as_is(GeoPoint place) const {
  // Without wrapping, a point just west of the edge falls left of the map and not far to its
  // right, which keeps the neighbours in an outline together.
  const double east_of_west = place.longitude - extent_.west;
  return {origin_.x + east_of_west * longitude_factor_ * pixels_per_degree_,
          origin_.y + (extent_.north - place.latitude) * pixels_per_degree_};
}

bool MapProjection::shows(GeoPoint place) const {
  // longitude_on_map does not return less than the west edge, so the east edge is the one left to
  // test.
  return place.latitude >= extent_.south && place.latitude <= extent_.north &&
         longitude_on_map(place.longitude) <= extent_.east;
}

}  // namespace velinterp
