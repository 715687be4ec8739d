// The findings in one coordinates file or grid file, from what a run reads in it: the layout
// of its lines (byte order mark, header, fields per line, tabs, what follows the last record),
// the texts in number fields, and the values of its records (ranges, names, grid points,
// velocities).
#pragma once

#include <vector>

#include "check/finding.hpp"
#include "check/input_reading.hpp"

namespace velinterp {

// Velocities of this size or more are far beyond plate motions in m/a (a grid in mm/a?), and
// from it on a negative one no longer fits the report's velocity fields.
inline constexpr double LARGE_VELOCITY = 10.0;
inline constexpr double LATITUDE_LIMIT_DEG = 90.0;
inline constexpr double LONGITUDE_RANGE_DEG = 360.0;
// The report's station name field.
inline constexpr std::size_t REPORT_NAME_WIDTH = 8;

// In the order of the lines; findings about the file as a whole first.
std::vector<Finding> check_input_reading(const InputReading& reading);

}  // namespace velinterp
