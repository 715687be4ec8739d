// Cutting outlines to the map's frame, so that the picture holds only what it shows (a city
// map does not carry a continent's outline thousands of pixels wide).
#pragma once

#include <span>
#include <vector>

#include "output/map_projection.hpp"

namespace velinterp {

struct PixelBox {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// The part of a filled polygon inside the box (its edges along the box where it was cut);
// empty when nothing of it is inside.
std::vector<MapPixel> clip_polygon(std::span<const MapPixel> polygon, const PixelBox& box);

// The pieces of a line inside the box, each of two points or more.
std::vector<std::vector<MapPixel>> clip_polyline(std::span<const MapPixel> line,
                                                 const PixelBox& box);

}  // namespace velinterp
