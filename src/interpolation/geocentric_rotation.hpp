// The horizontal velocity of a station, north and east, turned into geocentric X, Y and Z.
//
// X points to latitude 0, longitude 0; Y to latitude 0, longitude 90 east; Z to the north
// pole. The up velocity is 0, but its terms stay in the sums: they decide the sign of a zero.
#pragma once

#include "interpolation/inverse_distance.hpp"
#include "interpolation/station_angles.hpp"
#include "interpolation/velocity_records.hpp"

namespace velinterp {

struct GeocentricVelocity {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

GeocentricVelocity rotate_to_geocentric(const StationAngles& angles, double north, double east);

// A station's whole velocity: the horizontal one from the grid, and its rotation.
StationVelocity station_velocity(const StationAngles& angles,
                                 const InterpolatedVelocity& horizontal);

}  // namespace velinterp
