// The records a station passes through: where it is, the grid points around it, and the
// velocities computed for it. Angles in decimal degrees; velocities in the grid file's unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velinterp {

struct StationRecord {
  std::string name;
  double latitude = 0.0;   // as read
  double longitude = 0.0;  // normalised before anything uses it
};

// The station names that end the station list, compared byte for byte.
inline constexpr std::string_view END_STATION_UPPER = "END";
inline constexpr std::string_view END_STATION_LOWER = "end";

inline bool is_end_station_name(std::string_view name) {
  return name == END_STATION_UPPER || name == END_STATION_LOWER;
}

struct GridRecord {
  double latitude = 0.0;
  double longitude = 0.0;
  double north = 0.0;  // south-to-north velocity
  double east = 0.0;   // west-to-east velocity
};

struct StationVelocity {
  double north = 0.0;
  double east = 0.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::int16_t count = 0;  // grid points used
};

}  // namespace velinterp
