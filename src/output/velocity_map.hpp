// A map of one run as a standalone SVG picture: the stations as points with arrows of their
// interpolated horizontal velocity, the grid's own velocities faintly at its nodes, the
// coastlines, a graticule, a scale arrow and the run's titles.
//
// Texts come as code page 437 bytes, as the run read them, and are shown as their Unicode
// characters. Velocities are in m/a, as the grid file gives them; positions in decimal
// degrees, positive north and east.
#pragma once

#include <string>
#include <vector>

#include "output/map_projection.hpp"

namespace velinterp {

struct MapStation {
  std::string name;  // in full, as read
  double latitude = 0.0;
  double longitude = 0.0;
  double north = 0.0;   // m/a
  double east = 0.0;    // m/a
  int grid_points = 0;  // 0: no grid point near the station, so no velocity
};

struct MapGridNode {
  double latitude = 0.0;
  double longitude = 0.0;
  double north = 0.0;  // m/a
  double east = 0.0;   // m/a
};

struct MapContent {
  std::string title;    // the grid's header line
  std::string heading;  // the report heading
  std::vector<MapStation> stations;
  std::vector<MapGridNode> grid_nodes;
};

// Where the picture puts things: the projection of the stations' extent and the length of
// an arrow per m/a.
struct VelocityMapLayout {
  MapProjection projection;
  double pixels_per_metre_per_year = 0.0;
  double scale_arrow_mm_per_year = 0.0;  // the round speed of the scale arrow
  double picture_width = 0.0;            // px
  double picture_height = 0.0;           // px
  double latitude_step = 1.0;            // degrees between graticule lines
  double longitude_step = 1.0;
};

VelocityMapLayout layout_velocity_map(const MapContent& content);

// The whole SVG document, UTF-8.
std::string render_velocity_map(const MapContent& content);

}  // namespace velinterp
