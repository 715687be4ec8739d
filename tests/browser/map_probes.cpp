/*
 * Checks a drawn velocity map by probing pixel colours at places computed from its layout.
 * draw_in_browser renders the SVG at the layout's picture size; expect_stations_where_projected
 * then projects each station into that picture and probes its marker and, where it has grid points
 * and a nonzero velocity, places along its arrow.
 */
#include "browser/map_probes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "browser/browser_screenshot.hpp"

namespace velinterp::test_support {

namespace {

// Rounds down to the pixel that contains the place: x = 12.7 lies in column 12.
MapColour colour_at(const PngImage& image, MapPixel place) {
  return image.at(static_cast<int>(std::floor(place.x)), static_cast<int>(std::floor(place.y)));
}

// Places along the arrow, px: inside the head, half way along the shaft, just past the tip.
constexpr double INTO_HEAD = 5.0;
constexpr double PAST_TIP = 4.0;

}  // namespace

// Searches the 3 by 3 pixels around the place, so a mark shifted by a pixel or blended at its edge
// still matches. The result never exceeds the starting value of 255.
int nearest_colour(const PngImage& image, MapPixel place, MapColour colour) {
  const int x = static_cast<int>(std::floor(place.x));
  const int y = static_cast<int>(std::floor(place.y));
  int nearest = 255;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      nearest = std::min(nearest, colour_distance(image.at(x + dx, y + dy), colour));
  return nearest;
}

int pixels_of_colour(const PngImage& image, MapColour colour, int tolerance) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (colour_distance(image.at(x, y), colour) <= tolerance)
        ++count;
  return count;
}

void expect_stations_where_projected(const PngImage& image, const MapContent& content,
                                     const VelocityMapLayout& layout) {
  const double scale = layout.pixels_per_metre_per_year;
  for (const MapStation& s : content.stations) {
    SCOPED_TRACE(s.name);
    const MapPixel at = layout.projection.project({s.latitude, s.longitude});
    if (s.grid_points == 0) {
      EXPECT_LE(nearest_colour(image, at, MAP_NO_GRID_COLOUR), SOLID_TOLERANCE);
      continue;
    }
    EXPECT_LE(nearest_colour(image, at, MAP_STATION_COLOUR), SOLID_TOLERANCE);
    // Picture y grows downwards, hence the minus. East 0.03 and north 0.04 at scale 1000 give (30,
    // -40), length 50 and unit (0.6, -0.8).
    const MapPixel offset{s.east * scale, -s.north * scale};
    const double length = std::hypot(offset.x, offset.y);
    // Without a length there is no direction, and the division below would fail to give one.
    if (length == 0.0)
      continue;
    const MapPixel unit{offset.x / length, offset.y / length};
    const MapPixel tip{at.x + offset.x, at.y + offset.y};
    const MapPixel in_head{tip.x - INTO_HEAD * unit.x, tip.y - INTO_HEAD * unit.y};
    const MapPixel mid_shaft{at.x + 0.5 * offset.x, at.y + 0.5 * offset.y};
    const MapPixel past_tip{tip.x + PAST_TIP * unit.x, tip.y + PAST_TIP * unit.y};
    EXPECT_LE(nearest_colour(image, in_head, MAP_STATION_ARROW_COLOUR), SOLID_TOLERANCE);
    EXPECT_LE(nearest_colour(image, mid_shaft, MAP_STATION_ARROW_COLOUR), SOLID_TOLERANCE);
    // Reads one pixel only, since a wider search would reach back towards the tip.
    EXPECT_GT(colour_distance(colour_at(image, past_tip), MAP_STATION_ARROW_COLOUR),
              SOLID_TOLERANCE);
  }
}

PngImage draw_in_browser(const std::filesystem::path& chromium, const std::filesystem::path& svg,
                         const VelocityMapLayout& layout,
                         const std::filesystem::path& work_directory) {
  // Named after the SVG's stem, so drawings with equal stems in one directory share a PNG path.
  const std::filesystem::path png = work_directory / (svg.stem().string() + ".png");
  const Screenshot shot =
      take_screenshot(chromium, svg, png, static_cast<int>(layout.picture_width),
                      static_cast<int>(layout.picture_height), work_directory);
  if (!shot.taken)
    throw std::runtime_error("no screenshot of " + svg.string() + ": " + shot.log);
  return PngImage(png);
}

}  // namespace velinterp::test_support
