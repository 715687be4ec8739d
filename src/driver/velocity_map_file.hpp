// The --map file: a picture of the run (output/velocity_map.hpp) written when the stations
// have ended.
//
// The file is opened with the other result files, right after the report, so that a name that
// is refused or cannot be created fails before any station is computed. The stations are kept
// as the run hands them on; at the end the grid file is read once more, as the grid scan reads
// it, for the velocities of its nodes within the map, and the picture is written in one piece.
// A run that fails or is broken off leaves the file empty.
#pragma once

#include <string>
#include <string_view>

#include "channels/channel_table.hpp"
#include "input/field_reader.hpp"
#include "output/station_outcome.hpp"
#include "output/velocity_map.hpp"

namespace velinterp {

inline constexpr ChannelNumber MAP_CHANNEL = 7;
// The grid as the map reads it: a channel of its own, apart from the grid scan's.
inline constexpr ChannelNumber MAP_GRID_CHANNEL = 8;

class VelocityMapFile {
 public:
  VelocityMapFile(ChannelTable& channels, FieldReader& reader, std::string map_name,
                  std::string grid_name);

  void open();
  void set_headings(std::string_view heading, std::string_view grid_header);
  void add_station(const StationOutcome& outcome);
  // Reads the grid's nodes within the map, writes the picture and closes the file.
  void write_and_close();

 private:
  void read_grid_nodes_within(const MapProjection& projection);

  ChannelTable& channels_;
  FieldReader& reader_;
  std::string map_name_;
  std::string grid_name_;
  MapContent content_;
};

}  // namespace velinterp
