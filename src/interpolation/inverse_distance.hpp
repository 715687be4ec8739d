// Inverse-distance weighting of the grid points around one station, one grid record at a time.
//
// Every grid point within NEIGHBOUR_WINDOW_DEG of the station, in latitude and in longitude
// alike, takes part with weight 1/d, where d is measured in degrees of latitude and a degree
// of longitude counts cos(latitude). The sums run in file order: that order fixes the last
// bits of the result. Whatever chooses the records, a scan of the file or an index of the
// grid kept in memory, feeds them through add_grid_record, so the sums come out the same.
#pragma once

#include <cstdint>

#include "interpolation/station_angles.hpp"
#include "interpolation/velocity_records.hpp"

namespace velinterp {

inline constexpr double NEIGHBOUR_WINDOW_DEG = 1.0;
inline constexpr double MIN_SQUARED_DISTANCE = 1e-6;
inline constexpr double LONGITUDE_LIMIT_DEG = 180.0;
inline constexpr double LONGITUDE_SHIFT_DEG = 360.0;

// Minus 360 when strictly above 180, once; otherwise unchanged.
double normalise_longitude(double longitude);

struct InterpolatedVelocity {
  double north = 0.0;  // as the grid file gives it (m/a)
  double east = 0.0;
  std::int16_t count = 0;  // grid points used
};

// The running sums of one station's weighting, all zero before the first grid record.
struct InverseDistanceSums {
  double weight_sum = 0.0;  // sum of 1/d, d in degrees of latitude
  double north_sum = 0.0;   // sum of north velocity / d
  double east_sum = 0.0;    // sum of east velocity / d
  std::int16_t count = 0;
};

// Takes one grid record, as read from the file (longitude not yet normalised), into the
// station's sums when it lies in the window; skips it otherwise.
void add_grid_record(const GridRecord& record, const StationRecord& station,
                     const StationAngles& angles, InverseDistanceSums& sums);

// The weighted means of the sums; both zero (positive) when no grid point was used.
InterpolatedVelocity weighted_velocity(const InverseDistanceSums& sums);

}  // namespace velinterp
