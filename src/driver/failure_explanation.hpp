// A failure in plain words, for the line on standard error that goes with the console's
// "Error N at pgm-ctr: L": what the run was doing, with which file or device, and what went
// wrong, followed by the number and the location, as in
//
//   cannot open the coordinates file "statoins.txt": no such file (error 53 at 719)
//   velogrid.txt, line 1890: the file ends inside a record; is there an empty line after the
//   last one? (error 62 at 1610)
//
// Every failure number and every calling place has its words; a number or a place the
// program does not know still gets the number and the place.
#pragma once

#include <optional>
#include <string>

#include "channels/run_error.hpp"
#include "driver/last_data_line.hpp"
#include "driver/program_flow.hpp"

namespace velinterp {

// The result files named on the command line, as typed (code page 437 bytes).
struct ResultFileNames {
  std::string csv;
  std::string geojson;
  std::string velo;
  std::string map;
};

// The run's circumstances that the words name.
struct FailureCircumstances {
  RunFiles files;  // names as typed, code page 437 bytes
  // For a file that ended inside a record (62): its last line, when it can be told.
  std::optional<DataLine> last_line;
  ResultFileNames results = {};
};

// The text without the program's name in front and without a line end.
std::string explain_failure(const RunError& error, const FailureCircumstances& circumstances);

// The input channel that a failure at the location was reading, if any.
std::optional<ChannelNumber> channel_read_at(FailureLocation location);

}  // namespace velinterp
