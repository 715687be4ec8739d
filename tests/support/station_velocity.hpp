// A station's velocity by the program's own functions, on a grid scan of its own over the
// velogrid.txt of the current directory: what a run must hand on for the station typed as
// these texts.
#pragma once

#include <string>
#include <string_view>

#include "interpolation/velocity_records.hpp"

namespace velinterp::test_support {

// A number text as the program reads it into a double.
double number_as_read(std::string_view text);

// The station as the program keeps it: the latitude as read, the longitude normalised.
StationRecord station_as_read(std::string_view name, std::string_view latitude,
                              std::string_view longitude);

StationVelocity velocity_by_program(const StationRecord& station);

}  // namespace velinterp::test_support
