// The velocity map as a browser shows it: headless Chromium draws the SVG into a PNG, and the
// colours at the projected places tell whether the markers, the arrows, the coastlines, the
// land and the sea stand where they belong.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_screenshot.hpp"
#include "browser/map_probes.hpp"
#include "output/map_style.hpp"
#include "output/velocity_map.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::EXACT_TOLERANCE;
using test_support::nearest_colour;
using test_support::pixels_of_colour;
using test_support::PngImage;
using test_support::SOLID_TOLERANCE;
using test_support::TempDir;

// One map to draw and what its picture must show. An empty land or sea list means that no place of
// that kind is probed.
struct MapCase {
  std::string_view what;
  MapContent content;
  // Coastline pixels the picture has at least.
  int coastline_pixels = 0;
  std::vector<GeoPoint> land;
  std::vector<GeoPoint> sea;
};

// The default of 4 grid points stands for a station with a velocity; passing 0 makes one without
// grid point, which is expected as a ring.
MapStation station(std::string name, double latitude, double longitude, double north, double east,
                   int grid_points = 4) {
  return {std::move(name), latitude, longitude, north, east, grid_points};
}

std::vector<MapCase> map_cases() {
  std::vector<MapCase> cases;
  // The braces give, in order, the empty content, the least count of coastline pixels, and the
  // land and sea places as latitude and longitude.
  MapCase region{"North Sea region", {}, 300, {{50.6, 8.6}}, {{55.3, 3.3}}};
  region.content.title = "Test grid - 1 degree grid in m/a";
  region.content.heading = "North Sea stations";
  region.content.stations = {
      station("DELF", 52.0, 4.4, 0.015, 0.02),  station("AARH", 56.2, 10.2, 0.025, 0.0),
      station("PRAG", 50.1, 14.4, 0.0, -0.02),  station("STOC", 59.3, 18.1, -0.012, 0.016),
      station("LOND", 51.5, -0.1, 0.0, 0.0, 0),
  };
  for (int longitude = 20; longitude <= 22; ++longitude)
    region.content.grid_nodes.push_back({49.0, double(longitude), 0.01, 0.01});
  cases.push_back(region);

  // The longitudes lie on both sides of 180 degrees. Going east from 177.4 to -175.2 spans 7.4
  // degrees, while the plain minimum and maximum, -179.5 and 178.4, would span 357.9.
  MapCase date_line{"across the date line", {}, 30, {}, {{-20.0, -178.0}}};
  date_line.content.title = "Pacific grid";
  date_line.content.heading = "Fiji and Tonga";
  date_line.content.stations = {
      station("SUVA", -18.1, 178.4, 0.03, -0.06),
      station("LAUT", -16.6, -179.5, 0.03, -0.06),
      station("TONG", -21.1, -175.2, 0.035, -0.065),
      station("NADI", -17.8, 177.4, 0.0, 0.0, 0),
  };
  cases.push_back(date_line);

  // Europe to Australia the short way round, across the Pacific.
  MapCase world{"round the earth", {}, 2000, {{40.0, -100.0}, {-82.0, -50.0}}, {{5.0, -140.0}}};
  world.content.title = "Global grid";
  world.content.heading = "Stations round the earth";
  world.content.stations = {
      station("HAWA", 19.8, -155.5, 0.035, -0.063), station("WTZR", 49.1, 12.9, 0.015, 0.02),
      station("SANT", -33.2, -70.7, 0.01, 0.02),    station("TIDB", -35.4, 149.0, 0.056, 0.02),
      station("MCM4", -77.8, 166.7, -0.01, 0.005),  station("KOKB", 60.0, -100.0, -0.005, -0.015),
  };
  cases.push_back(world);

  // The stations lie within 0.06 degrees of latitude and 0.08 of longitude. With a minimum of 0
  // coastline pixels and no places to probe, this case tests the markers and arrows alone.
  MapCase city{"a city", {}, 0, {}, {}};
  city.content.title = "1 degree grid in m/a";
  // Byte 0x81 is a small u with diaeresis in code page 437. The escape ends before the r, which is
  // no hexadecimal digit.
  city.content.heading = "Z\x81rich city network";
  city.content.stations = {
      station("ETH1", 47.376, 8.548, 0.0151, 0.0198),
      station("HOEN", 47.400, 8.500, 0.0151, 0.0198),
      station("OERL", 47.410, 8.550, 0.0151, 0.0197),
      station("WOLL", 47.350, 8.580, 0.0150, 0.0199),
      station("ALTS", 47.360, 8.510, 0.0, 0.0, 0),
  };
  cases.push_back(city);
  return cases;
}

class VelocityMapInBrowser : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so shown() can dereference chromium_ without
  // a check.
  void SetUp() override {
    chromium_ = test_support::find_chromium();
    if (!chromium_)
      GTEST_SKIP() << "Chromium not found (/usr/bin/chromium, or VELINTERP_CHROMIUM): the "
                      "browser test of the velocity map is skipped";
  }

  // Each call overwrites map.svg in the fixture's directory. The returned image holds its pixels
  // in memory, so a later call does not change it.
  PngImage shown(const MapContent& content, const VelocityMapLayout& layout) {
    dir_.write_file("map.svg", render_velocity_map(content));
    return test_support::draw_in_browser(*chromium_, dir_ / "map.svg", layout, dir_.path());
  }

  std::optional<std::filesystem::path> chromium_;
  TempDir dir_;
};

TEST_F(VelocityMapInBrowser, MarkersAndArrowTipsStandAtTheirProjectedPixels) {
  for (const MapCase& c : map_cases()) {
    SCOPED_TRACE(std::string(c.what));
    const VelocityMapLayout layout = layout_velocity_map(c.content);
    const PngImage image = shown(c.content, layout);
    // The probes use the layout's pixel coordinates, so a picture of another size would make every
    // later result meaningless; the assertion ends the test there.
    ASSERT_EQ(image.width(), static_cast<int>(layout.picture_width));
    ASSERT_EQ(image.height(), static_cast<int>(layout.picture_height));
    test_support::expect_stations_where_projected(image, c.content, layout);
  }
}

TEST_F(VelocityMapInBrowser, CoastlinesLandAndSeaShow) {
  for (const MapCase& c : map_cases()) {
    SCOPED_TRACE(std::string(c.what));
    const VelocityMapLayout layout = layout_velocity_map(c.content);
    const PngImage image = shown(c.content, layout);
    // The wide tolerance of 40 lets line pixels that are partly blended with the land or sea
    // beside them still count.
    EXPECT_GE(pixels_of_colour(image, MAP_COASTLINE_COLOUR, SOLID_TOLERANCE), c.coastline_pixels);
    // Areas of plain colour are held to the tight tolerance of 8. The best match among 3 by 3
    // pixels is taken, so a projected place that is one pixel off through rounding does not fail.
    for (const GeoPoint& place : c.land)
      EXPECT_LE(nearest_colour(image, layout.projection.project(place), MAP_LAND_COLOUR),
                EXACT_TOLERANCE)
          << place.latitude << ", " << place.longitude;
    for (const GeoPoint& place : c.sea)
      EXPECT_LE(nearest_colour(image, layout.projection.project(place), MAP_SEA_COLOUR),
                EXACT_TOLERANCE)
          << place.latitude << ", " << place.longitude;
  }
}

}  // namespace
}  // namespace velinterp
