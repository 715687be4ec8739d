/*
 * Cuts shapes to a pixel box in two ways. A polygon is cut by one side after another, each pass
 * working on the points the last one left, and the result is a single ring. A line is cut segment
 * by segment and may fall into several pieces. Points exactly on the box's edge count as inside in
 * both.
 */
#include "output/map_clipping.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace velinterp {

namespace {

// One side of the box: what is inside, and where an edge crosses it.
struct BoxSide {
  std::function<bool(MapPixel)> inside;
  std::function<MapPixel(MapPixel, MapPixel)> crossing;
};

// Called only for points on different sides of x, so the divisor is not zero. From (0, 0) to (10,
// 20) with x = 5, t is 0.5 and y is 10. The given x is returned itself, so the new point lies
// exactly on the side.
MapPixel at_x(MapPixel a, MapPixel b, double x) {
  const double t = (x - a.x) / (b.x - a.x);
  return {x, a.y + t * (b.y - a.y)};
}

MapPixel at_y(MapPixel a, MapPixel b, double y) {
  const double t = (y - a.y) / (b.y - a.y);
  return {a.x + t * (b.x - a.x), y};
}

// The functions refer to the box and do not copy it, so it must outlive them.
std::array<BoxSide, 4> sides_of(const PixelBox& box) {
  return {{
      {[&box](MapPixel p) { return p.x >= box.left; },
       [&box](MapPixel a, MapPixel b) { return at_x(a, b, box.left); }},
      {[&box](MapPixel p) { return p.x <= box.right; },
       [&box](MapPixel a, MapPixel b) { return at_x(a, b, box.right); }},
      {[&box](MapPixel p) { return p.y >= box.top; },
       [&box](MapPixel a, MapPixel b) { return at_y(a, b, box.top); }},
      {[&box](MapPixel p) { return p.y <= box.bottom; },
       [&box](MapPixel a, MapPixel b) { return at_y(a, b, box.bottom); }},
  }};
}

// Liang-Barsky: the part of segment a-b inside the box, if any.
std::optional<std::array<MapPixel, 2>> clip_segment(MapPixel a, MapPixel b, const PixelBox& box) {
  // The shares of the way from a to b at which the segment comes in and goes out. With a box from
  // x = 0 to 10 and a segment from x = -5 to 15, the left side gives -5 / -20 = 0.25 and the right
  // side 15 / 20 = 0.75.
  double enter = 0.0;
  double leave = 1.0;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const std::array<double, 4> toward = {-dx, dx, -dy, dy};
  const std::array<double, 4> room = {a.x - box.left, box.right - a.x, a.y - box.top,
                                      box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: either wholly beyond it or not limited by it, and there is nothing to
    // divide by.
    if (toward[i] == 0.0) {
      if (room[i] < 0.0)
        return std::nullopt;
      continue;
    }
    const double t = room[i] / toward[i];
    if (toward[i] < 0.0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
  }
  // Equal values pass, so a segment that only touches the box yields two equal points.
  if (enter > leave)
    return std::nullopt;
  return std::array<MapPixel, 2>{MapPixel{a.x + enter * dx, a.y + enter * dy},
                                 MapPixel{a.x + leave * dx, a.y + leave * dy}};
}

bool same_pixel(MapPixel a, MapPixel b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

std::vector<MapPixel> clip_polygon(std::span<const MapPixel> polygon, const PixelBox& box) {
  std::vector<MapPixel> kept(polygon.begin(), polygon.end());
  for (const BoxSide& side : sides_of(box)) {
    if (kept.empty())
      break;
    std::vector<MapPixel> cut;
    // Starting from the last point makes the closing edge of the ring get cut like the others.
    MapPixel previous = kept.back();
    for (const MapPixel current : kept) {
      const bool current_in = side.inside(current);
      // The crossing goes in before the current point, which keeps the points in order round the
      // ring.
      if (current_in != side.inside(previous))
        cut.push_back(side.crossing(previous, current));
      if (current_in)
        cut.push_back(current);
      previous = current;
    }
    kept = std::move(cut);
  }
  // Fewer than three points enclose no area.
  if (kept.size() < 3)
    kept.clear();
  return kept;
}

std::vector<std::vector<MapPixel>> clip_polyline(std::span<const MapPixel> line,
                                                 const PixelBox& box) {
  std::vector<std::vector<MapPixel>> pieces;
  std::vector<MapPixel> piece;
  const auto close_piece = [&] {
    if (piece.size() >= 2)
      pieces.push_back(std::move(piece));
    piece.clear();
  };
  for (std::size_t i = 1; i < line.size(); ++i) {
    const auto inside = clip_segment(line[i - 1], line[i], box);
    if (!inside) {
      close_piece();
      continue;
    }
    // A segment that begins where the piece ends continues it; otherwise a new piece starts.
    if (piece.empty() || !same_pixel(piece.back(), (*inside)[0])) {
      close_piece();
      piece.push_back((*inside)[0]);
    }
    piece.push_back((*inside)[1]);
    // An end cut short of the line's own point closes the piece, so the places where a line leaves
    // and comes back are not joined across the gap.
    if (!same_pixel((*inside)[1], line[i]))
      close_piece();
  }
  close_piece();
  return pieces;
}

}  // namespace velinterp
