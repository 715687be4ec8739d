// The graticule of a map: lines of latitude and longitude at a round step, and their labels
// in degrees with the hemisphere ("45°N", "0°", "10.5°E", "170°W").
#pragma once

#include <string>
#include <vector>

namespace velinterp {

// The smallest round step, in degrees, whose lines stand at least min_spacing px apart at
// this scale; the largest step of the ladder when none does.
double graticule_step(double pixels_per_degree, double min_spacing);

// The multiples of the step from low to high, both included.
std::vector<double> graticule_values(double low, double high, double step);

// UTF-8. A longitude is shown in [-180, 180): 190 is 170°W, and both 180 and -180 are 180°.
// As many decimals as the step has.
std::string latitude_label(double latitude, double step);
std::string longitude_label(double longitude, double step);

}  // namespace velinterp
