/*
 * Finds the stations that have no grid point in reach by weighing each one against an index of the
 * grid's records. The numbers come from the two readings, not from the files again. A station for
 * which the weighing counts no point becomes a finding on the line where its name item begins.
 */
#include "check/station_coverage.hpp"

#include <memory>

#include "check/line_map.hpp"
#include "interpolation/grid_index.hpp"
#include "interpolation/grid_scan.hpp"
#include "interpolation/inverse_distance.hpp"
#include "interpolation/station_angles.hpp"

namespace velinterp {

namespace {

// The grid's records in file order, as the first station's scan reads them.
GridRecordStore grid_records(const InputReading& grid) {
  const std::size_t fields = record_field_count(InputLayout::grid);
  GridRecordStore records(GRID_MEMORY_BUDGET_BYTES);
  // Item 0 is the header. The bound leaves out a last record that is not whole: with 10 items,
  // records start at 1 and 5, and the item at 9 is dropped.
  for (std::size_t first = 1; first + fields <= grid.items.size(); first += fields) {
    records.keep(GridRecord{grid.items[first].value, grid.items[first + 1].value,
                            grid.items[first + 2].value, grid.items[first + 3].value});
  }
  return records;
}

// The station records that a run computes: every whole record but an END station.
std::size_t computed_station_count(const InputReading& stations) {
  // The header is taken off first, so items must not be empty, or the subtraction wraps around.
  // The division drops a partial record: 9 items give 8 / 3 = 2 stations.
  std::size_t count = (stations.items.size() - 1) / record_field_count(InputLayout::coordinates);
  if (stations.stop == ReadingStop::end_station && count > 0)
    --count;
  return count;
}

}  // namespace

std::vector<Finding> find_uncovered_stations(const InputReading& stations,
                                             const InputReading& grid) {
  std::vector<Finding> findings;
  if (stations.items.empty() || grid.items.empty())
    return findings;
  GridRecordStore records = grid_records(grid);
  // Without the whole grid a covered station could seem uncovered, so nothing is told.
  if (records.given_up())
    return findings;
  GridIndex index(std::move(records));
  const double deg_to_rad = compute_deg_to_rad();
  const LineMap lines(stations.bytes);
  for (std::size_t station = 0; station < computed_station_count(stations); ++station) {
    const std::size_t first = 1 + station * record_field_count(InputLayout::coordinates);
    StationRecord record{stations.items[first].text, stations.items[first + 1].value,
                         stations.items[first + 2].value};
    // The weighing uses the normalised longitude, and the finding shows it too, so it can differ
    // from the text in the file.
    record.longitude = normalise_longitude(record.longitude);
    const StationAngles angles =
        compute_station_angles(record.latitude, record.longitude, deg_to_rad);
    if (index.weigh(record, angles).count != 0)
      continue;
    findings.push_back(Finding{lines.line_of(stations.items[first].begin),
                               "no grid point lies within 1° of the station " +
                                   quoted(record.name) + " at " + shown_number(record.latitude) +
                                   ", " + shown_number(record.longitude) +
                                   ": the report gives it zero velocities and the warning line"});
  }
  return findings;
}

}  // namespace velinterp
