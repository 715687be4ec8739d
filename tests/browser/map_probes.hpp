// Probes of a velocity map as the browser drew it: the colours at the places where the
// markers and arrows of the stations belong, and the amount of a colour in the picture.
#pragma once

#include <filesystem>

#include "browser/png_image.hpp"
#include "output/map_style.hpp"
#include "output/velocity_map.hpp"

namespace velinterp::test_support {

// Anti-aliasing mixes a mark's colour with what lies below at its edges; inside a mark the
// colour is its own within a few steps.
inline constexpr int SOLID_TOLERANCE = 40;
inline constexpr int EXACT_TOLERANCE = 8;

// The smallest colour distance to the colour in the 3 by 3 pixels round a place.
int nearest_colour(const PngImage& image, MapPixel place, MapColour colour);

int pixels_of_colour(const PngImage& image, MapColour colour, int tolerance);

// Each station's marker at its projected pixel (a ring for one without grid point), and
// its arrow's head ending at the tip that its velocity gives: the arrow's colour inside the
// head and on the shaft, and not just past the tip. Failures are reported to GoogleTest.
void expect_stations_where_projected(const PngImage& image, const MapContent& content,
                                     const VelocityMapLayout& layout);

// The velocity map file drawn by Chromium at its own size, read back; throws when no
// picture was taken.
PngImage draw_in_browser(const std::filesystem::path& chromium, const std::filesystem::path& svg,
                         const VelocityMapLayout& layout,
                         const std::filesystem::path& work_directory);

}  // namespace velinterp::test_support
