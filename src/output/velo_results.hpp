// The station velocities in the columns that a velo plot reads for its -Se vectors: longitude,
// latitude, east and north velocity in mm/a, their two uncertainties and their correlation
// (all 0: the interpolation gives none), then the name, one station per line, LF line ends.
//
// The header lines and the note before a station without grid point begin with "#", which
// the plotting tools skip. Velocities are the grid's m/a times 1000, to the nearest double;
// numbers at full precision (shortest_number.hpp); the name as the screen shows it, in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "output/station_outcome.hpp"

namespace velinterp {

inline constexpr std::string_view VELO_HEADER =
    "# velinterp station velocities for a velo plot with -Se\n"
    "# longitude latitude east_mm_per_a north_mm_per_a sigma_east sigma_north correlation name\n";
inline constexpr std::string_view VELO_NO_GRID_POINT_NOTE =
    "# no grid point within the window; zero velocity: ";

// The note for a station without grid point, if it has none, then its line.
void append_velo_line(std::string& out, const StationOutcome& outcome);

// m/a to mm/a, rounded once.
double millimetres_per_year(double metres_per_year);

}  // namespace velinterp
