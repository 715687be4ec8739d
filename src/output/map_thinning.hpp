// Which of many points a map can show without crowding: the plane is cut into square cells
// of a given size, and each cell keeps the one point nearest its centre. A regular grid so
// keeps a regular pattern, one point every so many, whatever its order in the file.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "output/map_projection.hpp"

namespace velinterp {

// Indices of the points kept, in the order of the points.
std::vector<std::size_t> thin_to_cells(std::span<const MapPixel> points, MapPixel origin,
                                       double cell_size);

}  // namespace velinterp
