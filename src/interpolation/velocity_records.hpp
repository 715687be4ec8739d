// The records a station passes through: where it is, the grid points around it, and the
// velocities computed for it. Angles in decimal degrees; velocities in the grid file's unit.
#pragma once

#include <cstdint>
#include <string>

namespace velinterp {

struct StationRecord {
  std::string name;
  double latitude = 0.0;   // as read
  double longitude = 0.0;  // normalised before anything uses it
};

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
