// The stations as a GeoJSON FeatureCollection (RFC 7946) for QGIS and web maps: one Point
// feature per station in the report's order, at [longitude, latitude] with the longitude
// brought into -180..180 as the standard asks, and the values of the CSV file (csv_results.hpp)
// as its properties, under the same names. One feature per line.
//
// Numbers are at full precision (shortest_number.hpp), except that a negative zero is written
// "-0.0": readers that take "-0" for the integer zero would lose its sign. A value that is not
// finite, which JSON cannot write, is null.
#pragma once

#include <string>
#include <string_view>

#include "output/station_outcome.hpp"

namespace velinterp {

inline constexpr std::string_view GEOJSON_START =
    "{\"type\":\"FeatureCollection\",\"features\":[\n";
inline constexpr std::string_view GEOJSON_END = "\n]}\n";

// One station's feature; every feature but the first is preceded by the comma that parts it
// from the one before.
void append_geojson_feature(std::string& out, const StationOutcome& outcome, bool first);

// The longitude in -180..180: whole turns taken off, exactly.
double longitude_within_half_turn(double longitude);

// A JSON string: quotes and backslashes escaped, control characters as \u00XX.
void append_json_string(std::string& out, std::string_view utf8_text);
void append_json_number(std::string& out, double value);

}  // namespace velinterp
