#include "output/velo_results.hpp"

#include "output/shortest_number.hpp"
#include "output/text_as_utf8.hpp"

namespace velinterp {

namespace {

constexpr long double MILLIMETRES_PER_METRE = 1000.0L;
// The uncertainties and the correlation of the two velocities.
constexpr std::string_view NO_UNCERTAINTY_COLUMNS = " 0 0 0 ";

}  // namespace

double millimetres_per_year(double metres_per_year) {
  // Exact in extended precision; the one rounding is to the double.
  return static_cast<double>(static_cast<long double>(metres_per_year) * MILLIMETRES_PER_METRE);
}

void append_velo_line(std::string& out, const StationOutcome& outcome) {
  std::string name;
  append_text_as_utf8(name, outcome.name);
  if (!outcome.has_grid_point()) {
    out += VELO_NO_GRID_POINT_NOTE;
    out += name;
    out += '\n';
  }
  append_shortest_number(out, outcome.longitude);
  out += ' ';
  append_shortest_number(out, outcome.latitude);
  out += ' ';
  append_shortest_number(out, millimetres_per_year(outcome.east));
  out += ' ';
  append_shortest_number(out, millimetres_per_year(outcome.north));
  out += NO_UNCERTAINTY_COLUMNS;
  out += name;
  out += '\n';
}

}  // namespace velinterp
