// The part of the earth a map of some stations shows: the smallest box around them, widened
// by a margin on every side and to a shape that fits a page, within the globe.
//
// Longitudes are taken the short way round, so that stations on both sides of the date line
// make a map across it (an east edge beyond 180) and not one of the whole earth.
#pragma once

#include <span>

#include "output/map_projection.hpp"

namespace velinterp {

// Each side widened by this part of the larger of the stations' ground width and height.
inline constexpr double MAP_MARGIN_FRACTION = 0.12;
// Stations closer together than this (degrees of latitude) still get a map this large.
inline constexpr double SMALLEST_MAP_SIZE_DEG = 0.05;
// Height to width at least, and width to height at least, on the ground.
inline constexpr double SMALLEST_MAP_HEIGHT_RATIO = 0.5;
inline constexpr double SMALLEST_MAP_WIDTH_RATIO = 0.75;

// The whole earth for no place at all.
MapExtent extent_around(std::span<const GeoPoint> places);

// A longitude in [-180, 180).
double longitude_in_half_turns(double longitude);

}  // namespace velinterp
