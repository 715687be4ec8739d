/*
 * Gathers headings and stations in memory during the run, then adds the grid nodes that fall
 * inside the map and writes the finished picture. The map's channel stays open from the start
 * until then, while the grid is opened and closed within the last step.
 */
#include "driver/velocity_map_file.hpp"

#include <utility>

#include "channels/exhausted_memory.hpp"
#include "channels/failure_locations.hpp"

namespace velinterp {

VelocityMapFile::VelocityMapFile(ChannelTable& channels, FieldReader& reader, std::string map_name,
                                 std::string grid_name)
    : channels_(channels),
      reader_(reader),
      map_name_(std::move(map_name)),
      grid_name_(std::move(grid_name)) {}

void VelocityMapFile::open() {
  channels_.open_channel(map_name_, MAP_CHANNEL, ChannelDirection::output, AT_OPEN_MAP);
}

// What the map keeps until it is written counts as the map's writing when memory runs out.
void VelocityMapFile::set_headings(std::string_view heading, std::string_view grid_header) {
  fail_at_on_exhausted_memory(AT_WRITE_MAP, [&] {
    content_.heading = heading;
    content_.title = grid_header;
  });
}

void VelocityMapFile::add_station(const StationOutcome& outcome) {
  fail_at_on_exhausted_memory(AT_WRITE_MAP, [&] {
    // The name is copied because the station is kept until the end of the run, after the outcome
    // passed in may be gone.
    content_.stations.push_back(MapStation{std::string(outcome.name), outcome.latitude,
                                           outcome.longitude, outcome.north, outcome.east,
                                           outcome.grid_points});
  });
}

// The order matters: the layout gives the projection that selects the nodes, and the nodes must be
// in the content before it is rendered. The picture is complete in memory before the first byte is
// written.
void VelocityMapFile::write_and_close() {
  // The map's extent follows from the stations alone.
  read_grid_nodes_within(fail_at_on_exhausted_memory(
      AT_WRITE_MAP, [&] { return layout_velocity_map(content_).projection; }));
  const std::string picture =
      fail_at_on_exhausted_memory(AT_WRITE_MAP, [&] { return render_velocity_map(content_); });
  channels_.write_channel_bytes(MAP_CHANNEL, picture, AT_WRITE_MAP);
  channels_.close_channel(MAP_CHANNEL, AT_CLOSE_MAP);
}

void VelocityMapFile::read_grid_nodes_within(const MapProjection& projection) {
  channels_.open_channel(grid_name_, MAP_GRID_CHANNEL, ChannelDirection::input,
                         AT_OPEN_GRID_FOR_MAP);
  // The header is read as one text item and dropped. An item ends at a comma, so a comma in an
  // unquoted header would leave its remainder to be read as numbers.
  reader_.read_text_item(MAP_GRID_CHANNEL, AT_READ_GRID_FOR_MAP);
  // The end is tested only between records of four numbers. A file that stops after two of them
  // fails in the next read, at this same location.
  while (!reader_.at_end_of_file(MAP_GRID_CHANNEL, AT_READ_GRID_FOR_MAP)) {
    MapGridNode node;
    node.latitude = reader_.read_number_item(MAP_GRID_CHANNEL, AT_READ_GRID_FOR_MAP);
    node.longitude = reader_.read_number_item(MAP_GRID_CHANNEL, AT_READ_GRID_FOR_MAP);
    node.north = reader_.read_number_item(MAP_GRID_CHANNEL, AT_READ_GRID_FOR_MAP);
    node.east = reader_.read_number_item(MAP_GRID_CHANNEL, AT_READ_GRID_FOR_MAP);
    if (projection.shows({node.latitude, node.longitude})) {
      fail_at_on_exhausted_memory(AT_READ_GRID_FOR_MAP,
                                  [&] { content_.grid_nodes.push_back(node); });
    }
  }
  channels_.close_channel(MAP_GRID_CHANNEL, AT_CLOSE_GRID_FOR_MAP);
}

}  // namespace velinterp
