// What the run hands to its extra result files, besides the report: the two headings once
// the report's header block is written, then each station's outcome once its report line (and
// warning line) is in the report, then the end of the stations.
//
// The values are those the report renders, before any rounding: a result file can show them
// at full precision. Texts are the bytes as read (code page 437), names in full, not cut to
// the report's eight characters. A run without result files has no sink and so makes no call.
#pragma once

#include <string_view>

namespace velinterp {

struct StationOutcome {
  std::string_view name;   // as read, in full
  double latitude = 0.0;   // decimal degrees, as read
  double longitude = 0.0;  // decimal degrees, normalised as the report shows it
  double north = 0.0;      // m/a, south to north
  double east = 0.0;       // m/a, west to east
  double x = 0.0;          // m/a, geocentric
  double y = 0.0;          // m/a
  double z = 0.0;          // m/a
  int grid_points = 0;     // grid points used; 0: none within the window

  bool has_grid_point() const { return grid_points != 0; }
};

class StationOutcomeSink {
 public:
  virtual ~StationOutcomeSink() = default;

  // The report is open: the result files may be opened, and checked against it.
  virtual void report_opened() = 0;
  // Report lines 5 and 6 are written: the heading and the grid file's header item.
  virtual void headings_written(std::string_view heading, std::string_view grid_header) = 0;
  virtual void station_written(const StationOutcome& outcome) = 0;
  // The stations ended normally (the end of the list, END or the end of typed input), before
  // the console shows END. A run that fails or is broken off never gets here.
  virtual void stations_ended() = 0;
};

}  // namespace velinterp
