#include "interpolation/geocentric_rotation.hpp"

namespace velinterp {

namespace {

// The station's up velocity: a horizontal field carries none.
constexpr long double UP_VELOCITY = 0.0L;

}  // namespace

GeocentricVelocity rotate_to_geocentric(const StationAngles& angles, double north, double east) {
  const long double n = north;
  const long double e = east;
  const long double u = UP_VELOCITY;
  const long double sin_phi = angles.sin_phi;
  const long double cos_phi = angles.cos_phi;
  const long double sin_lambda = angles.sin_lambda;
  const long double cos_lambda = angles.cos_lambda;

  // The brackets fix the order of evaluation. The up terms add only zeros, but with a zero
  // north and east velocity they decide whether X, Y and Z come out as +0 or -0, so they stay.
  GeocentricVelocity velocity;
  velocity.x = static_cast<double>(((((-n) * sin_phi) * cos_lambda) - (sin_lambda * e)) +
                                   ((cos_phi * u) * cos_lambda));
  velocity.y = static_cast<double>(((((-n) * sin_phi) * sin_lambda) + (cos_lambda * e)) +
                                   ((cos_phi * u) * sin_lambda));
  velocity.z = static_cast<double>((cos_phi * n) + (sin_phi * u));
  return velocity;
}

StationVelocity station_velocity(const StationAngles& angles,
                                 const InterpolatedVelocity& horizontal) {
  const GeocentricVelocity geocentric =
      rotate_to_geocentric(angles, horizontal.north, horizontal.east);
  return StationVelocity{horizontal.north, horizontal.east, geocentric.x,
                         geocentric.y,     geocentric.z,    horizontal.count};
}

}  // namespace velinterp
