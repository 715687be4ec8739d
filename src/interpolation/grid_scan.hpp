// Inverse-distance weighting of the grid points around one station.
//
// Every grid point within NEIGHBOUR_WINDOW_DEG of the station, in latitude and in longitude
// alike, takes part with weight 1/d, where d is measured in degrees of latitude and a degree
// of longitude counts cos(latitude). The sums run in file order: that order fixes the last
// bits of the result. The grid file is opened, read to its end and closed for every station.
#pragma once

#include <cstdint>
#include <string_view>

#include "channels/channel_table.hpp"
#include "input/field_reader.hpp"
#include "interpolation/station_angles.hpp"
#include "interpolation/velocity_records.hpp"

namespace velinterp {

inline constexpr std::string_view GRID_FILE_NAME = "velogrid.txt";
inline constexpr double NEIGHBOUR_WINDOW_DEG = 1.0;
inline constexpr double MIN_SQUARED_DISTANCE = 1e-6;
inline constexpr double LONGITUDE_LIMIT_DEG = 180.0;
inline constexpr double LONGITUDE_SHIFT_DEG = 360.0;

// Minus 360 when strictly above 180, once; otherwise unchanged.
double normalise_longitude(double longitude);

struct InterpolatedVelocity {
  double north = 0.0;
  double east = 0.0;
  std::int16_t count = 0;
};

class GridScan {
 public:
  GridScan(ChannelTable& channels, FieldReader& reader) : channels_(channels), reader_(reader) {}

  // The station's latitude as read and its normalised longitude; cos_phi from its angles.
  InterpolatedVelocity interpolate_station(const StationRecord& station,
                                           const StationAngles& angles);

 private:
  ChannelTable& channels_;
  FieldReader& reader_;
};

}  // namespace velinterp
