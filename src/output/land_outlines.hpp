// The land as the velocity map draws it: Natural Earth's 1:110m land outlines (public domain),
// compiled into the program from coastlines/natural_earth_land_110m.inc, whose README says
// where they come from.
#pragma once

#include <vector>

#include "output/map_projection.hpp"

namespace velinterp {

struct LandOutline {
  // Antarctica's outline goes once round the south pole: its last point lies a full turn east
  // or west of its first, and the land it bounds is closed along the pole.
  bool round_south_pole = false;
  // Degrees. The longitudes of an outline across the date line run on past 180, so
  // that neighbouring points are neighbours on a plane map.
  std::vector<GeoPoint> points;
  MapExtent bounds;  // of the points, longitudes as they are
};

std::vector<LandOutline> land_outlines();

}  // namespace velinterp
