/*
 * Checks the velocity map at two levels: the geometry that layout_velocity_map works out, and the
 * SVG text that render_velocity_map returns, which is searched for colours, captions and escaped
 * names. Several tests start from the content of european_run and change their own copy, while
 * others build small contents to reach a certain scale. Whether a document is well-formed is left
 * to an outside XML parser, which reads it from a temporary directory.
 */
#include "output/velocity_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "output/map_style.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::TempDir;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Station values are name, latitude, longitude, north, east and the count of grid points. FAR has
// a count of 0 and so stands for a station that the grid does not reach.
MapContent european_run() {
  MapContent content;
  content.title = "Eurasian plate rotation - 1 degree grid in m/a";
  content.heading = "Reference stations";
  content.stations = {
      {"WTZR", 49.144, 12.879, 0.0154, 0.0202, 4}, {"ZIMM", 46.877, 7.465, 0.0159, 0.0198, 4},
      {"ONSA", 57.395, 11.926, 0.0155, 0.0178, 4}, {"MADR", 40.429, -4.250, 0.0165, 0.0190, 4},
      {"FAR", 45.0, -40.0, 0.0, 0.0, 0},
  };
  // 37 latitudes by 51 longitudes make 1887 nodes, the number the thinning test measures against.
  for (int latitude = 35; latitude <= 71; ++latitude)
    for (int longitude = -10; longitude <= 40; ++longitude)
      content.grid_nodes.push_back({double(latitude), double(longitude), 0.015, 0.02});
  return content;
}

// Parsed by a real XML parser: Python's, which every build machine of the project has.
bool is_well_formed_xml(const std::string& document, std::string& complaint) {
  TempDir dir;
  dir.write_file("map.svg", document);
  const std::string command =
      "python3 -c 'import sys, xml.dom.minidom; "
      "xml.dom.minidom.parse(sys.argv[1])' " +
      (dir / "map.svg").string() + " 2>" + (dir / "complaint").string();
  // An uncaught parse error makes Python exit with a status other than 0 and leaves its message in
  // the complaint file. A machine without python3 fails here in the same way.
  const int status = std::system(command.c_str());
  complaint = dir.read_file("complaint");
  return status == 0;
}

TEST(VelocityMap, DocumentIsWellFormedXmlWithEveryTextEscaped) {
  MapContent content = european_run();
  content.title = "Grid <v1> & \"more\"";
  content.heading = "Z\x81rich & environs </title>";
  // XML 1.0 does not allow the escape byte, not even as a character reference, so it has to come
  // out as the arrow glyph.
  content.stations[0].name = "A&B<C>\x1B[31m";
  // The length of 5 keeps the zero byte in the name; it is expected as a blank between R and I.
  content.stations[1].name = std::string("Z\x81R\0I", 5);
  const std::string svg = render_velocity_map(content);
  std::string complaint;
  EXPECT_TRUE(is_well_formed_xml(svg, complaint)) << complaint;
  EXPECT_NE(svg.find("A&amp;B&lt;C&gt;\u2190[31m"), std::string::npos);
  EXPECT_NE(svg.find("Z\u00fcR I"), std::string::npos);
  EXPECT_NE(svg.find("Z\u00fcrich &amp; environs &lt;/title&gt;"), std::string::npos);
  EXPECT_NE(svg.find("Interpolated from Grid &lt;v1&gt; &amp; &quot;more&quot;"),
            std::string::npos);
  EXPECT_EQ(svg.find('\x1B'), std::string::npos);
}

TEST(VelocityMap, ScaleArrowIsARoundSpeedAndTheLongestArrowFitsTheMap) {
  struct Case {
    const char* what;
    std::vector<MapStation> stations;
    double scale_mm_per_year;
  };
  // Each expected scale is a round speed below the fastest station's: hypot(0.03, 0.06) is about
  // 67 mm per year and gives 50, and 0.3 mm per year gives 0.2.
  const Case cases[] = {
      {"region", {{"A", 47.0, 8.0, 0.015, 0.02, 4}, {"B", 52.0, 13.0, 0.014, 0.021, 4}}, 20.0},
      {"city",
       {{"A", 47.37, 8.54, 0.0151, 0.0198, 3}, {"B", 47.38, 8.56, 0.0151, 0.0199, 3}},
       20.0},
      {"world", {{"A", -40.0, -170.0, 0.03, -0.06, 4}, {"B", 60.0, 100.0, -0.002, 0.025, 4}}, 50.0},
      {"slow", {{"A", 10.0, 10.0, 0.0003, 0.0, 4}, {"B", 11.0, 11.0, 0.0, 0.0, 4}}, 0.2},
  };
  for (const Case& c : cases) {
    MapContent content;
    content.stations = c.stations;
    const VelocityMapLayout layout = layout_velocity_map(content);
    EXPECT_DOUBLE_EQ(layout.scale_arrow_mm_per_year, c.scale_mm_per_year) << c.what;
    const MapProjection& projection = layout.projection;
    // Only the longest arrow gets a lower bound, because a slow station may have a short one or,
    // like B of the slow map, none at all.
    double longest = 0.0;
    for (const MapStation& s : c.stations) {
      const MapPixel at = projection.project({s.latitude, s.longitude});
      const double length = std::hypot(s.north, s.east) * layout.pixels_per_metre_per_year;
      // Pixel y grows downwards while north points up, so the north part is subtracted.
      const MapPixel tip{at.x + s.east * layout.pixels_per_metre_per_year,
                         at.y - s.north * layout.pixels_per_metre_per_year};
      EXPECT_LE(length, 80.0 + 1e-9) << c.what;
      longest = std::max(longest, length);
      // The tip is tested, not just the station: an arrow may not leave the map's frame even when
      // its station lies near the edge.
      EXPECT_GT(tip.x, projection.origin().x) << c.what << " " << s.name;
      EXPECT_LT(tip.x, projection.origin().x + projection.width()) << c.what << " " << s.name;
      EXPECT_GT(tip.y, projection.origin().y) << c.what << " " << s.name;
      EXPECT_LT(tip.y, projection.origin().y + projection.height()) << c.what << " " << s.name;
    }
    // The fastest arrow is long enough to read on any map, at city scale as at the world's.
    EXPECT_GE(longest, 40.0) << c.what;
  }
}

TEST(VelocityMap, StationWithoutGridPointIsMarkedApart) {
  const std::string svg = render_velocity_map(european_run());
  EXPECT_NE(svg.find("stroke=\"#f08c00\""), std::string::npos);
  EXPECT_NE(svg.find("no grid point within 1\u00b0"), std::string::npos);
}

TEST(VelocityMap, StationsOffTheEarthAreCountedNotDrawn) {
  MapContent content = european_run();
  content.stations.push_back({"NAN", NOT_A_NUMBER, 10.0, 0.01, 0.01, 4});
  content.stations.push_back({"HIGH", 95.0, 10.0, 0.01, 0.01, 4});
  content.stations.push_back({"HUGE", 50.0, 1e300, 0.01, 0.01, 4});
  // Drawn as it stands, this node would put a NaN and an enormous number into the coordinates.
  content.grid_nodes.push_back({50.0, 10.0, NOT_A_NUMBER, 1e308});
  const std::string svg = render_velocity_map(content);
  // The search runs over the whole text, so names and captions must not contain these letters in
  // lower case either; the station is called NAN in capitals.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  // The NaN latitude and the latitude of 95 are counted. The longitude of 1e300 is not, as the
  // count is 2 and not 3.
  EXPECT_NE(svg.find("2 stations off the earth, not shown"), std::string::npos);
  std::string complaint;
  EXPECT_TRUE(is_well_formed_xml(svg, complaint)) << complaint;
}

TEST(VelocityMap, GridVelocitiesAreThinnedToAReadableNumber) {
  MapContent content = european_run();
  const std::string svg = render_velocity_map(content);
  std::size_t grid_nodes_drawn = 0;
  // A drawn grid node is recognised by the radius of its dot, so another radius in the drawing
  // must be changed here too.
  for (std::size_t at = svg.find("r=\"1.3\""); at != std::string::npos;
       at = svg.find("r=\"1.3\"", at + 1))
    ++grid_nodes_drawn;
  EXPECT_GT(grid_nodes_drawn, 20u);
  // 1887 / 5 is 377, so between 21 and 376 nodes may be drawn.
  EXPECT_LT(grid_nodes_drawn, content.grid_nodes.size() / 5);
}

TEST(VelocityMap, CoastlinesShowOnMapsTheirScaleSuits) {
  const std::string region = render_velocity_map(european_run());
  EXPECT_NE(region.find(">Land: Natural Earth<"), std::string::npos);
  EXPECT_NE(region.find("fill=\"#f3efe4\""), std::string::npos);
  // Stations within a few kilometres: the 1:110m outlines would be kilometres off.
  MapContent city;
  city.stations = {{"A", 55.68, 12.57, 0.015, 0.02, 4}, {"B", 55.62, 12.60, 0.015, 0.02, 4}};
  const std::string small = render_velocity_map(city);
  EXPECT_EQ(small.find("fill=\"#f3efe4\""), std::string::npos);
  EXPECT_NE(small.find("No coastlines: Natural Earth 1:110m is too coarse"), std::string::npos);
}

TEST(VelocityMap, EmptyRunIsAMapOfTheWholeEarth) {
  MapContent content;
  const VelocityMapLayout layout = layout_velocity_map(content);
  // With neither stations nor nodes there is nothing to fit the extent to, and its edges are the
  // exact limits of the globe.
  EXPECT_EQ(layout.projection.extent().west, -180.0);
  EXPECT_EQ(layout.projection.extent().north, 90.0);
  std::string complaint;
  EXPECT_TRUE(is_well_formed_xml(render_velocity_map(content), complaint)) << complaint;
}

}  // namespace
}  // namespace velinterp
