// The program's own degrees-to-radians factor and station sines and cosines, for the exact
// evaluator (exact_evaluator.py) that makes the golden tables: those come from the mathematics
// library, so the evaluator takes them as the program has them and checks what follows.
//
// Reads lines "latitude longitude" (numbers as C reads them, hexadecimal included) on standard
// input; writes the factor on the first line, then "sin_phi cos_phi sin_lambda cos_lambda" for
// each station, all in hexadecimal.
#include <cstdio>

#include "interpolation/station_angles.hpp"

int main() {
  const double deg_to_rad = velinterp::compute_deg_to_rad();
  std::printf("%a\n", deg_to_rad);
  double latitude = 0.0;
  double longitude = 0.0;
  while (std::scanf("%lf %lf", &latitude, &longitude) == 2) {
    const velinterp::StationAngles angles =
        velinterp::compute_station_angles(latitude, longitude, deg_to_rad);
    std::printf("%a %a %a %a\n", angles.sin_phi, angles.cos_phi, angles.sin_lambda,
                angles.cos_lambda);
  }
  return 0;
}
