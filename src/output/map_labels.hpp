// Where the names of the stations go: next to each marker, on the first of its four sides
// where the name overlaps no name placed before, no marker, no arrow, and stays within the
// frame. A name that fits nowhere is left out: the map stays readable.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "output/map_clipping.hpp"
#include "output/map_projection.hpp"

namespace velinterp {

// Between a marker's centre and its name.
inline constexpr double LABEL_GAP = 7.0;  // px

struct LabelRequest {
  MapPixel anchor;      // the marker's centre
  double width = 0.0;   // px, of the text
  double height = 0.0;  // px
  // The direction of the station's arrow (zero for none): the side facing away from it is
  // tried first.
  MapPixel away_from;
};

enum class LabelSide { right, left, above, below };

// A name's place: its box and on which side of the marker it stands. The text is anchored
// at the side facing the marker, so that a name wider than estimated grows away from it.
struct PlacedLabel {
  PixelBox box;
  LabelSide side = LabelSide::right;
};

struct MapSegment {
  MapPixel from;
  MapPixel to;
};

// For each request in order, the place of its name, or none.
std::vector<std::optional<PlacedLabel>> place_labels(std::span<const LabelRequest> requests,
                                                     std::span<const PixelBox> marker_boxes,
                                                     std::span<const MapSegment> arrows,
                                                     const PixelBox& frame);

bool boxes_overlap(const PixelBox& a, const PixelBox& b);
bool segment_meets_box(const MapSegment& segment, const PixelBox& box);

}  // namespace velinterp
