/*
 * One pass over the points keeps the best candidate so far for each occupied cell; the surviving
 * indices are then collected and sorted.
 */
#include "output/map_thinning.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace velinterp {

namespace {

struct Nearest {
  std::size_t index = 0;
  double distance_squared = 0.0;
};

}  // namespace

std::vector<std::size_t> thin_to_cells(std::span<const MapPixel> points, MapPixel origin,
                                       double cell_size) {
  std::map<std::pair<std::int64_t, std::int64_t>, Nearest> cells;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Floor, unlike a bare cast, keeps cells left of or above the origin distinct: with cell_size
    // 10, an offset of -3 gives column -1, not 0.
    const double column = std::floor((points[i].x - origin.x) / cell_size);
    const double row = std::floor((points[i].y - origin.y) / cell_size);
    const double dx = points[i].x - (origin.x + (column + 0.5) * cell_size);
    const double dy = points[i].y - (origin.y + (row + 0.5) * cell_size);
    const Nearest candidate{i, dx * dx + dy * dy};
    const auto key =
        std::make_pair(static_cast<std::int64_t>(column), static_cast<std::int64_t>(row));
    const auto [cell, fresh] = cells.try_emplace(key, candidate);
    // Strictly less, so of points equally near the centre the lowest index stays.
    if (!fresh && candidate.distance_squared < cell->second.distance_squared)
      cell->second = candidate;
  }
  std::vector<std::size_t> kept;
  kept.reserve(cells.size());
  for (const auto& [key, nearest] : cells)
    kept.push_back(nearest.index);
  // The map yields cells by column, then row; sorting restores input order.
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace velinterp
