/*
 * Gives each name the first free side of its marker, in the order of the requests and without
 * going back. A placed name blocks the later ones, so the caller's order decides who wins a
 * contested spot. The result holds one entry per request, empty where no side was free, so it can
 * be matched to the requests by index.
 */
#include "output/map_labels.hpp"

#include <algorithm>

namespace velinterp {

namespace {

struct SideDirection {
  LabelSide side;
  MapPixel direction;
};

// This order breaks ties in sides_to_try. Pixel y grows downward, so above is -1.
constexpr std::array<SideDirection, 4> SIDES = {{{LabelSide::right, {1.0, 0.0}},
                                                 {LabelSide::left, {-1.0, 0.0}},
                                                 {LabelSide::above, {0.0, -1.0}},
                                                 {LabelSide::below, {0.0, 1.0}}}};

// An anchor at (100, 50) with a text 40 wide and 12 high gives, on the right, a box from 107 to
// 147 across and 44 to 56 down.
PixelBox box_on_side(const LabelRequest& request, LabelSide side) {
  const MapPixel a = request.anchor;
  const double half_width = 0.5 * request.width;
  const double half_height = 0.5 * request.height;
  switch (side) {
    case LabelSide::right:
      return {a.x + LABEL_GAP, a.y - half_height, a.x + LABEL_GAP + request.width,
              a.y + half_height};
    case LabelSide::left:
      return {a.x - LABEL_GAP - request.width, a.y - half_height, a.x - LABEL_GAP,
              a.y + half_height};
    case LabelSide::above:
      return {a.x - half_width, a.y - LABEL_GAP - request.height, a.x + half_width,
              a.y - LABEL_GAP};
    case LabelSide::below:
      break;
  }
  return {a.x - half_width, a.y + LABEL_GAP, a.x + half_width, a.y + LABEL_GAP + request.height};
}

// The sides in the order to try: the one facing most away from the arrow first; right,
// left, above, below among equals.
std::array<LabelSide, 4> sides_to_try(const LabelRequest& request) {
  std::array<SideDirection, 4> sides = SIDES;
  // Positive when the side lies along the arrow, negative when it lies opposite. For an arrow to
  // the right, left scores -1, above and below 0, and right 1, so they are tried in that order.
  const auto facing = [&request](const SideDirection& s) {
    return s.direction.x * request.away_from.x + s.direction.y * request.away_from.y;
  };
  // The sort must be stable: with no arrow all four score zero and the order of SIDES has to
  // survive.
  std::stable_sort(sides.begin(), sides.end(), [&](const SideDirection& a, const SideDirection& b) {
    return facing(a) < facing(b);
  });
  return {sides[0].side, sides[1].side, sides[2].side, sides[3].side};
}

bool within(const PixelBox& inner, const PixelBox& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

}  // namespace

// Boxes that only share an edge do not overlap, so names may stand flush against each other.
bool boxes_overlap(const PixelBox& a, const PixelBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A mere touch counts here, unlike in boxes_overlap: clip_polyline then returns a piece of two
// equal points.
bool segment_meets_box(const MapSegment& segment, const PixelBox& box) {
  const MapPixel line[] = {segment.from, segment.to};
  return !clip_polyline(line, box).empty();
}

std::vector<std::optional<PlacedLabel>> place_labels(std::span<const LabelRequest> requests,
                                                     std::span<const PixelBox> marker_boxes,
                                                     std::span<const MapSegment> arrows,
                                                     const PixelBox& frame) {
  std::vector<std::optional<PlacedLabel>> placed;
  std::vector<PixelBox> taken;
  // No marker or arrow is exempt, not even the name's own. A marker box reaching more than
  // LABEL_GAP from its centre would shut out its own name on that side.
  const auto free = [&](const PixelBox& box) {
    if (!within(box, frame))
      return false;
    const auto meets = [&box](const PixelBox& other) { return boxes_overlap(box, other); };
    const auto crosses = [&box](const MapSegment& arrow) { return segment_meets_box(arrow, box); };
    return std::none_of(taken.begin(), taken.end(), meets) &&
           std::none_of(marker_boxes.begin(), marker_boxes.end(), meets) &&
           std::none_of(arrows.begin(), arrows.end(), crosses);
  };
  for (const LabelRequest& request : requests) {
    std::optional<PlacedLabel> chosen;
    for (const LabelSide side : sides_to_try(request)) {
      const PixelBox box = box_on_side(request, side);
      if (free(box)) {
        chosen = PlacedLabel{box, side};
        break;
      }
    }
    // Only names that found a place block later ones.
    if (chosen)
      taken.push_back(chosen->box);
    // Added even when empty, to keep the entries in step with the requests.
    placed.push_back(chosen);
  }
  return placed;
}

}  // namespace velinterp
