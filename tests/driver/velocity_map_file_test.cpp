// The map file of a run: the picture the renderer draws from the run's headings, its stations
// as handed on, and the grid's nodes within the map, read from the grid file once more.
#include "driver/velocity_map_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channels/channel_table.hpp"
#include "input/field_reader.hpp"
#include "output/velocity_map.hpp"
#include "platform/posix_file_system.hpp"
#include "support/station_velocity.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::TempDir;

TEST(VelocityMapFile, DrawsTheStationsAndTheGridNodesWithinTheMap) {
  TempDir dir;
  // Nodes around the stations and far from them; one longitude written beyond 180.
  std::string grid = "Grid header for the map\r\n";
  std::vector<MapGridNode> nodes;
  for (int latitude = 40; latitude <= 56; latitude += 2) {
    for (int longitude = -4; longitude <= 20; longitude += 3) {
      const std::string north = std::to_string(0.0001 * latitude);
      const std::string east = std::to_string(0.0002 * longitude);
      nodes.push_back({double(latitude), double(longitude), test_support::number_as_read(north),
                       test_support::number_as_read(east)});
      grid += std::to_string(latitude) + ", " + std::to_string(longitude) + ", " + north + ", " +
              east + "\r\n";
    }
  }
  grid += "-30, 100, 0.01, 0.02\r\n10, 370, 0.01, 0.02\r\n";
  dir.write_file("velogrid.txt", grid);

  PosixFileSystem disk;
  ChannelTable channels(disk);
  FieldReader reader(channels);
  VelocityMapFile map(channels, reader, (dir / "map.svg").string(),
                      (dir / "velogrid.txt").string());
  map.open();
  map.set_headings("The heading", "Grid header for the map");
  StationOutcome with_points{"M\x81nchen", 48.1, 11.6, 0.0154, 0.0203, 0.0, 0.0, 0.0, 4};
  StationOutcome without{"FAR", 46.0, 5.0, 0.0, 0.0, -0.0, 0.0, 0.0, 0};
  map.add_station(with_points);
  map.add_station(without);
  map.write_and_close();
  EXPECT_FALSE(channels.is_open(MAP_CHANNEL));
  EXPECT_FALSE(channels.is_open(MAP_GRID_CHANNEL));

  MapContent expected{"Grid header for the map", "The heading", {}, {}};
  expected.stations = {{"M\x81nchen", 48.1, 11.6, 0.0154, 0.0203, 4},
                       {"FAR", 46.0, 5.0, 0.0, 0.0, 0}};
  const MapProjection projection = layout_velocity_map(expected).projection;
  for (const MapGridNode& node : nodes) {
    if (projection.shows({node.latitude, node.longitude}))
      expected.grid_nodes.push_back(node);
  }
  // The map shows some of the nodes, not all.
  EXPECT_GT(expected.grid_nodes.size(), 0u);
  EXPECT_LT(expected.grid_nodes.size(), nodes.size());
  EXPECT_EQ(dir.read_file("map.svg"), render_velocity_map(expected));
}

}  // namespace
}  // namespace velinterp
