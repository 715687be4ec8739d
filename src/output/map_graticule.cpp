/*
 * Chooses the spacing of the grid lines, lists their positions and words their labels. The step
 * from graticule_step is meant to go into the other functions too, since it sets both the
 * multiples and the number of decimals.
 */
#include "output/map_graticule.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "output/map_extent.hpp"

namespace velinterp {

namespace {

// Must stay in rising order, as graticule_step takes the first that is wide enough.
constexpr double GRATICULE_STEPS[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,  0.2, 0.5,
                                      1.0,   2.0,   5.0,   10.0, 15.0, 30.0, 45.0, 90.0};
constexpr const char* DEGREE_SIGN = "\u00b0";
// Multiples within this part of a step of an end still count as inside.
constexpr double STEP_TOLERANCE = 1e-9;

int decimals_of(double step) {
  int decimals = 0;
  // Counts the tens needed to make the step whole: 0.005 takes three, 15 none. The limit of six
  // ends the loop for a step that never gets there.
  while (decimals < 6 && std::abs(step - std::round(step)) > STEP_TOLERANCE) {
    step *= 10.0;
    ++decimals;
  }
  return decimals;
}

std::string degree_label(double value, double step, const char* positive, const char* negative) {
  const int decimals = decimals_of(step);
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", decimals, std::abs(value));
  std::string label = digits;
  label += DEGREE_SIGN;
  // The letter depends on the rounded text, so a tiny value shown as zero gets none.
  const double shown = std::atof(digits);
  if (shown != 0.0)
    label += value > 0.0 ? positive : negative;
  return label;
}

}  // namespace

double graticule_step(double pixels_per_degree, double min_spacing) {
  for (const double step : GRATICULE_STEPS)
    if (step * pixels_per_degree >= min_spacing)
      return step;
  return *std::prev(std::end(GRATICULE_STEPS));
}

std::vector<double> graticule_values(double low, double high, double step) {
  std::vector<double> values;
  // From 9.5 to 30.2 with step 10, the multiples run from 1 to 3: 10, 20 and 30.
  const double first = std::ceil(low / step - STEP_TOLERANCE);
  const double last = std::floor(high / step + STEP_TOLERANCE);
  // Multiplying afresh each time keeps rounding errors from adding up, as they would with repeated
  // addition.
  for (double k = first; k <= last; k += 1.0)
    values.push_back(k * step);
  return values;
}

std::string latitude_label(double latitude, double step) {
  return degree_label(latitude, step, "N", "S");
}

std::string longitude_label(double longitude, double step) {
  const double normalised = longitude_in_half_turns(longitude);
  // 180 arrives here as -180, and a value a rounding error below 180 stays positive; the outer
  // difference catches both.
  if (std::abs(std::abs(normalised) - 180.0) < STEP_TOLERANCE * step)
    return degree_label(180.0, step, "", "");
  return degree_label(normalised, step, "E", "W");
}

}  // namespace velinterp
