#include "interpolation/station_angles.hpp"

#include <cmath>

namespace velinterp {

double compute_deg_to_rad() {
  // The quotient is formed in extended precision and rounded once, when it is stored.
  const long double quarter_pi = std::atan(1.0L);
  return static_cast<double>(quarter_pi / 45.0L);
}

StationAngles compute_station_angles(double latitude, double longitude, double deg_to_rad) {
  // Each angle in radians is an intermediate of its formula and stays in extended precision;
  // only the sine and cosine are stored, each rounded once to a double. Rounding the angle to
  // a double first would move the last bit of some results (and at latitude 90 the cosine,
  // a tiny positive number that the distance weighting relies on, would change).
  const long double phi = static_cast<long double>(deg_to_rad) * latitude;
  const long double lambda = static_cast<long double>(deg_to_rad) * longitude;
  StationAngles angles;
  angles.sin_phi = static_cast<double>(std::sin(phi));
  angles.cos_phi = static_cast<double>(std::cos(phi));
  angles.sin_lambda = static_cast<double>(std::sin(lambda));
  angles.cos_lambda = static_cast<double>(std::cos(lambda));
  return angles;
}

}  // namespace velinterp
