/*
 * Checks where station names are placed beside their markers. Each request names its point, the
 * size of the text and the arrow to keep away from; place_labels answers with one optional label
 * per request, in the same order. A label has to stay within the frame and clear of markers,
 * arrows and other names, and is left out if no side is free.
 */
#include "output/map_labels.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velinterp {
namespace {

constexpr PixelBox FRAME{0.0, 0.0, 400.0, 300.0};

// A name of 40 by 12 px. Without an arrow the direction is (0, 0), for which the right side comes
// first.
LabelRequest request_at(double x, double y, MapPixel away_from = {}) {
  return {{x, y}, 40.0, 12.0, away_from};
}

TEST(MapLabels, NameGoesToTheSideAwayFromTheArrow) {
  struct Case {
    MapPixel arrow;
    LabelSide side;
  };
  // The larger component of the arrow decides: (30, -10) points mainly right, so the name goes
  // left. Pixel rows count downwards, so (2, 30) points down and the name goes above.
  const Case cases[] = {{{0.0, 0.0}, LabelSide::right},
                        {{30.0, -10.0}, LabelSide::left},
                        {{-30.0, 5.0}, LabelSide::right},
                        {{2.0, 30.0}, LabelSide::above},
                        {{-2.0, -30.0}, LabelSide::below}};
  for (const Case& c : cases) {
    const LabelRequest requests[] = {request_at(200.0, 150.0, c.arrow)};
    const auto placed = place_labels(requests, {}, {}, FRAME);
    ASSERT_TRUE(placed[0]);
    EXPECT_EQ(placed[0]->side, c.side) << c.arrow.x << ", " << c.arrow.y;
  }
}

TEST(MapLabels, NamesAvoidEachOtherMarkersArrowsAndTheFrameEdge) {
  // A's name would cover B's marker on the right; B's arrow points right and A's marker is
  // on its left; C stands at the frame's right edge.
  const LabelRequest requests[] = {request_at(100.0, 100.0), request_at(150.0, 100.0, {40, 0}),
                                   request_at(390.0, 200.0)};
  const PixelBox markers[] = {{95, 95, 105, 105}, {145, 95, 155, 105}, {385, 195, 395, 205}};
  const MapSegment arrows[] = {{{150.0, 100.0}, {190.0, 100.0}}};
  const auto placed = place_labels(requests, markers, arrows, FRAME);
  // Stops the test here if a name was left out, because the lines below look inside each optional.
  ASSERT_TRUE(placed[0] && placed[1] && placed[2]);
  EXPECT_EQ(placed[0]->side, LabelSide::left);
  EXPECT_EQ(placed[1]->side, LabelSide::above);
  EXPECT_EQ(placed[2]->side, LabelSide::left);
  for (const auto& label : placed) {
    for (const PixelBox& marker : markers)
      EXPECT_FALSE(boxes_overlap(label->box, marker));
    EXPECT_FALSE(segment_meets_box(arrows[0], label->box));
  }
}

TEST(MapLabels, NameThatFitsNowhereIsLeftOut) {
  // Four stations in a tight square: every side of the middle one is taken.
  const LabelRequest requests[] = {request_at(200.0, 150.0)};
  // The first box is the station's own marker. The side markers leave 30 px free for a name of 40,
  // and those above and below begin 1 px away.
  const PixelBox markers[] = {{190, 140, 210, 160},
                              {240, 140, 260, 160},
                              {140, 140, 160, 160},
                              {190, 120, 210, 139},
                              {190, 161, 210, 180}};
  const auto placed = place_labels(requests, markers, {}, FRAME);
  EXPECT_FALSE(placed[0]);
}

// The three cases are a segment passing through, one wholly inside that crosses no edge, and one
// that reaches a height of only 3.3 by x = 20 and so misses the box.
TEST(MapLabels, SegmentMeetsBox) {
  const PixelBox box{10, 10, 20, 20};
  EXPECT_TRUE(segment_meets_box({{0, 15}, {30, 15}}, box));
  EXPECT_TRUE(segment_meets_box({{12, 12}, {13, 13}}, box));
  EXPECT_FALSE(segment_meets_box({{0, 0}, {30, 5}}, box));
}

}  // namespace
}  // namespace velinterp
