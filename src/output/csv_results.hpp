// The stations as comma-separated values (RFC 4180) for spreadsheets, pandas and R: a header
// row that names each column and its unit, then one row per station in the report's order,
// LF line ends, UTF-8.
//
// The name is given in full as the screen shows it, quoted when it holds a comma, a quote or
// a line end. Numbers are at full precision (shortest_number.hpp); a station without grid
// point has zero velocities and "true" in the last column.
#pragma once

#include <string>
#include <string_view>

#include "output/station_outcome.hpp"

namespace velinterp {

// The column names of result_columns.hpp, line end included.
std::string csv_header_row();

// One station's row, line end included.
void append_csv_row(std::string& out, const StationOutcome& outcome);

// A field as RFC 4180 writes it: in double quotes, inner quotes doubled, when it holds a
// comma, a double quote, CR or LF; otherwise as it is.
void append_csv_field(std::string& out, std::string_view utf8_text);

}  // namespace velinterp
