// Degrees to radians, and the sines and cosines of a station's latitude and longitude.
#pragma once

namespace velinterp {

// arctan(1) / 45 in extended precision, stored as a double; computed once at the start of a
// run and passed to whatever needs it.
double compute_deg_to_rad();

struct StationAngles {
  double sin_phi = 0.0;
  double cos_phi = 1.0;
  double sin_lambda = 0.0;
  double cos_lambda = 1.0;
};

// From the latitude as read and the normalised longitude, in degrees.
StationAngles compute_station_angles(double latitude, double longitude, double deg_to_rad);

}  // namespace velinterp
