// The stations that no grid point is near: a run writes them with zero velocities, a count
// of 0 and the warning line.
#pragma once

#include <vector>

#include "check/finding.hpp"
#include "check/input_reading.hpp"

namespace velinterp {

// The stations of a coordinates file as read, against the grid points of a grid file as
// read; the window test is the run's own. Throws std::bad_alloc when memory runs out.
std::vector<Finding> find_uncovered_stations(const InputReading& stations,
                                             const InputReading& grid);

}  // namespace velinterp
