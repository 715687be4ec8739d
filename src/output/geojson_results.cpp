/*
 * Builds the text of one station's feature at the end of a string the caller owns.
 * append_geojson_feature sets the order of the members and leaves quoting to append_json_string
 * and number forms to append_json_number. The opening and closing texts of the collection are not
 * added here.
 */
#include "output/geojson_results.hpp"

#include <cmath>
#include <cstdio>

#include "output/result_columns.hpp"
#include "output/shortest_number.hpp"
#include "output/text_as_utf8.hpp"

namespace velinterp {

namespace {

constexpr double HALF_TURN_DEG = 180.0;
constexpr double TURN_DEG = 360.0;

// The comma after the member before, and the name of the next.
void append_member_name(std::string& out, std::string_view name) {
  out += ",\"";
  out += name;
  out += "\":";
}

}  // namespace

// Both ends stay as they are: 190 becomes -170, while 540 leaves a remainder of 180 and stays 180.
// An infinite longitude gives NaN, which append_json_number then writes as null.
double longitude_within_half_turn(double longitude) {
  // fmod is exact, and so is the one turn added or taken off a remainder within a turn.
  double within = std::fmod(longitude, TURN_DEG);
  if (within > HALF_TURN_DEG)
    within -= TURN_DEG;
  else if (within < -HALF_TURN_DEG)
    within += TURN_DEG;
  return within;
}

void append_json_string(std::string& out, std::string_view utf8_text) {
  out += '"';
  for (const char c : utf8_text) {
    // UTF-8 bytes from 0x80 up are negative where char is signed; unconverted they would pass the
    // test for control characters and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      // Six characters and the closing zero fit.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_json_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
  } else if (value == 0.0 && std::signbit(value)) {
    out += "-0.0";
  } else {
    append_shortest_number(out, value);
  }
}

void append_geojson_feature(std::string& out, const StationOutcome& outcome, bool first) {
  if (!first)
    out += ",\n";
  out += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
  append_json_number(out, longitude_within_half_turn(outcome.longitude));
  out += ',';
  append_json_number(out, outcome.latitude);
  out += "]},\"properties\":{";
  // Converted before quoting, because append_json_string copies bytes from 0x80 up unchanged.
  std::string name;
  append_text_as_utf8(name, outcome.name);
  append_json_string(out, NAME_COLUMN);
  out += ':';
  append_json_string(out, name);
  // Values and names are matched by index alone, so a column added to one needs its partner at the
  // same place in the other.
  const auto values = number_column_values(outcome);
  for (std::size_t i = 0; i < values.size(); ++i) {
    append_member_name(out, NUMBER_COLUMNS[i]);
    append_json_number(out, values[i]);
  }
  append_member_name(out, GRID_POINTS_COLUMN);
  out += std::to_string(outcome.grid_points);
  append_member_name(out, NO_GRID_POINT_COLUMN);
  // Appended without quoting, so the text must be a JSON value by itself.
  out += no_grid_point_value(outcome);
  out += "}}";
}

}  // namespace velinterp
