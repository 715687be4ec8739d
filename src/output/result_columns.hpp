// The columns of a station in the result files, in their order, each named with its unit, so
// that the CSV header row and the GeoJSON properties read alike.
#pragma once

#include <array>
#include <string_view>

#include "output/station_outcome.hpp"

namespace velinterp {

inline constexpr std::string_view NAME_COLUMN = "name";
inline constexpr std::size_t NUMBER_COLUMN_COUNT = 7;
inline constexpr std::array<std::string_view, NUMBER_COLUMN_COUNT> NUMBER_COLUMNS = {
    "latitude_deg", "longitude_deg", "north_m_per_a", "east_m_per_a",
    "x_m_per_a",    "y_m_per_a",     "z_m_per_a"};
inline constexpr std::string_view GRID_POINTS_COLUMN = "grid_points";
// "true" for a station without grid point within the window: its velocities are zeros.
inline constexpr std::string_view NO_GRID_POINT_COLUMN = "no_grid_point";

// The values of NUMBER_COLUMNS, in their order.
inline std::array<double, NUMBER_COLUMN_COUNT> number_column_values(const StationOutcome& o) {
  return {o.latitude, o.longitude, o.north, o.east, o.x, o.y, o.z};
}

inline std::string_view no_grid_point_value(const StationOutcome& o) {
  return o.has_grid_point() ? "false" : "true";
}

}  // namespace velinterp
