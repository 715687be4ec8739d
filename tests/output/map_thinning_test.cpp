/*
 * Checks thin_to_cells, which takes pixel points, a cell origin and a cell size and gives back
 * indices into the points it was handed. One regular grid serves the spacing test and, shuffled,
 * the order test. An index means another node once the order changes, so kept_places turns indices
 * into coordinates before two runs are compared.
 */
#include "output/map_thinning.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace velinterp {
namespace {

// A 1-degree grid at 4 px per degree, 100 by 50 nodes.
std::vector<MapPixel> dense_grid() {
  std::vector<MapPixel> points;
  for (int row = 0; row < 50; ++row)
    for (int column = 0; column < 100; ++column)
      points.push_back({2.0 + 4.0 * column, 2.0 + 4.0 * row});
  return points;
}

std::set<std::pair<double, double>> kept_places(const std::vector<MapPixel>& points,
                                                const std::vector<std::size_t>& kept) {
  std::set<std::pair<double, double>> places;
  for (const std::size_t i : kept)
    places.insert({points[i].x, points[i].y});
  return places;
}

TEST(MapThinning, DenseGridKeepsOneNodeInEveryCellEvenlySpaced) {
  const std::vector<MapPixel> points = dense_grid();
  const std::vector<std::size_t> kept = thin_to_cells(points, {0.0, 0.0}, 40.0);
  // The nodes span x from 2 to 398 and y from 2 to 198, so 40 px cells make 10 columns by 5 rows
  // of 10 by 10 nodes each.
  EXPECT_EQ(kept.size(), 10u * 5u);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  for (const std::size_t a : kept) {
    for (const std::size_t b : kept) {
      if (a != b) {
        EXPECT_GE(std::hypot(points[a].x - points[b].x, points[a].y - points[b].y), 40.0 - 1e-9);
      }
    }
  }
}

TEST(MapThinning, ChoiceDoesNotHangOnTheOrderOfTheNodes) {
  const std::vector<MapPixel> points = dense_grid();
  std::vector<MapPixel> shuffled = points;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  EXPECT_EQ(kept_places(points, thin_to_cells(points, {0.0, 0.0}, 30.0)),
            kept_places(shuffled, thin_to_cells(shuffled, {0.0, 0.0}, 30.0)));
}

TEST(MapThinning, SparseNodesAreAllKept) {
  const std::vector<MapPixel> points = {{5, 5}, {100, 5}, {5, 100}, {-50, -50}};
  // Each point has a 30 px cell of its own, the last one at negative coordinates.
  EXPECT_EQ(thin_to_cells(points, {0.0, 0.0}, 30.0), (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace velinterp
