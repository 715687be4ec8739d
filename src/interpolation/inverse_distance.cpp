#include "interpolation/inverse_distance.hpp"

#include <cmath>

namespace velinterp {

double normalise_longitude(double longitude) {
  // Once only: a longitude of 540 becomes 180, not -180, and nothing below -180 is raised.
  if (longitude > LONGITUDE_LIMIT_DEG) {
    return static_cast<double>(static_cast<long double>(longitude) - LONGITUDE_SHIFT_DEG);
  }
  return longitude;
}

namespace {

// |a - b|, formed in extended precision and stored as a double.
double stored_difference(double a, double b) {
  return static_cast<double>(std::fabs(static_cast<long double>(a) - b));
}

}  // namespace

void add_grid_record(const GridRecord& record, const StationRecord& station,
                     const StationAngles& angles, InverseDistanceSums& sums) {
  const double grid_longitude = normalise_longitude(record.longitude);
  const double dlat = stored_difference(station.latitude, record.latitude);
  const double dlon = stored_difference(station.longitude, grid_longitude);

  // A square window in plain degrees; a difference of exactly the half-width is inside.
  if (dlat > NEIGHBOUR_WINDOW_DEG)
    return;
  if (dlon > NEIGHBOUR_WINDOW_DEG)
    return;

  // A degree of longitude counts cos(station latitude) degrees of latitude. The products run
  // in this order, in extended precision; the squared distance is stored, and so rounded.
  const long double cos_phi = angles.cos_phi;
  const long double lat_gap = dlat;
  const long double lon_gap = dlon;
  double squared_distance =
      static_cast<double>(lat_gap * lat_gap + ((cos_phi * lon_gap) * lon_gap) * cos_phi);
  if (squared_distance < MIN_SQUARED_DISTANCE)
    squared_distance = MIN_SQUARED_DISTANCE;

  // The distance is a stored value of its own: the root is taken in extended precision and
  // rounded to a double, and the quotients below divide by that double.
  const double distance =
      static_cast<double>(std::sqrt(static_cast<long double>(squared_distance)));

  // Each quotient stays in extended precision until it has been added to its running sum.
  sums.weight_sum = static_cast<double>(sums.weight_sum + 1.0L / distance);
  sums.north_sum =
      static_cast<double>(sums.north_sum + static_cast<long double>(record.north) / distance);
  sums.east_sum =
      static_cast<double>(sums.east_sum + static_cast<long double>(record.east) / distance);
  sums.count = static_cast<std::int16_t>(sums.count + 1);
}

InterpolatedVelocity weighted_velocity(const InverseDistanceSums& sums) {
  InterpolatedVelocity velocity;
  velocity.count = sums.count;
  if (sums.weight_sum > 0.0) {
    velocity.north =
        static_cast<double>(static_cast<long double>(sums.north_sum) / sums.weight_sum);
    velocity.east = static_cast<double>(static_cast<long double>(sums.east_sum) / sums.weight_sum);
  }
  return velocity;
}

}  // namespace velinterp
