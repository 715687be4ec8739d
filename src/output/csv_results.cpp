/*
 * Builds the header as a new string and appends each row to the caller's, sending only the station
 * name through the quoting step.
 */
#include "output/csv_results.hpp"

#include "output/result_columns.hpp"
#include "output/shortest_number.hpp"
#include "output/text_as_utf8.hpp"

namespace velinterp {

namespace {

constexpr std::string_view CSV_SPECIAL_CHARACTERS = ",\"\r\n";

}  // namespace

void append_csv_field(std::string& out, std::string_view utf8_text) {
  if (utf8_text.find_first_of(CSV_SPECIAL_CHARACTERS) == std::string_view::npos) {
    out += utf8_text;
    return;
  }
  out += '"';
  for (const char c : utf8_text) {
    // The added quote precedes the original, so a"b comes out as "a""b".
    if (c == '"')
      out += '"';
    out += c;
  }
  out += '"';
}

std::string csv_header_row() {
  std::string row(NAME_COLUMN);
  for (const std::string_view column : NUMBER_COLUMNS) {
    row += ',';
    row += column;
  }
  row += ',';
  row += GRID_POINTS_COLUMN;
  row += ',';
  row += NO_GRID_POINT_COLUMN;
  row += '\n';
  return row;
}

void append_csv_row(std::string& out, const StationOutcome& outcome) {
  // Converted apart from the row, since quoting is decided on the whole field before its first
  // byte is written.
  std::string name;
  append_text_as_utf8(name, outcome.name);
  append_csv_field(out, name);
  // Values must follow the header's column order, or they land under the wrong names.
  for (const double value : number_column_values(outcome)) {
    out += ',';
    append_shortest_number(out, value);
  }
  out += ',';
  out += std::to_string(outcome.grid_points);
  out += ',';
  out += no_grid_point_value(outcome);
  out += '\n';
}

}  // namespace velinterp
