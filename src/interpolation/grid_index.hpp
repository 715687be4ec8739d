// The grid kept in memory between stations, and the index that finds the records in a
// station's window without looking at the others.
//
// Records with a latitude and a normalised longitude within BUCKETED_RANGE_DEG of zero form
// rows, one for each latitude, ordered by latitude; within a row they are ordered by
// longitude, and a row is cut into runs that each also follow file order (a row of a grid
// written from 0 to 360 degrees of longitude is two runs). A station's candidates are the
// stretches of the runs, a hair wider than the window, that two binary searches find: the
// rows by latitude, then each run by longitude. All other records (huge coordinates, up to
// the largest double) sit in a list ordered by latitude, and those whose latitude is not a
// number are candidates for every station. The stretches are each in file order and are
// merged into file order, and the window test of add_grid_record decides for every candidate,
// so the sums are those of a full scan to the last bit.
//
// Weighing does not change the index: stations may be weighed on several threads at once,
// each with working memory of its own (WindowScratch).
#pragma once

#include <cstdint>
#include <vector>

#include "interpolation/grid_record_store.hpp"
#include "interpolation/inverse_distance.hpp"

namespace velinterp {

// The largest latitude or normalised longitude, in magnitude, of a record kept in a row.
inline constexpr double BUCKETED_RANGE_DEG = 720.0;

// What the index adds to each record it keeps: its number and its longitude in a row.
inline constexpr std::size_t GRID_INDEX_BYTES_PER_RECORD = sizeof(std::uint32_t) + sizeof(double);

// One stretch of record numbers in ascending file order.
struct RecordStretch {
  const std::uint32_t* from;
  const std::uint32_t* to;
};

// The working memory of weighing one station, kept from one station to the next.
struct WindowScratch {
  std::vector<RecordStretch> stretches;
  std::vector<std::uint32_t> outlying;
};

class GridIndex {
 public:
  // Takes the records over; throws std::bad_alloc when memory runs out.
  explicit GridIndex(GridRecordStore records);

  // The station's sums over every record that the window test passes, in file order.
  // Throws std::bad_alloc when memory runs out.
  InverseDistanceSums weigh(const StationRecord& station, const StationAngles& angles,
                            WindowScratch& scratch) const;
  InverseDistanceSums weigh(const StationRecord& station, const StationAngles& angles) {
    return weigh(station, angles, scratch_);
  }

  std::size_t size() const { return records_.size(); }

 private:
  // A record outside the rows, by its latitude and normalised longitude.
  struct OutlyingRecord {
    double latitude;
    double longitude;
    std::uint32_t index;
  };

  void build_rows(const std::vector<double>& longitudes);
  void add_row_stretches(double latitude, double longitude, WindowScratch& scratch) const;
  void add_outlying_stretch(double latitude, double longitude, WindowScratch& scratch) const;
  void weigh_in_file_order(std::vector<RecordStretch>& stretches, const StationRecord& station,
                           const StationAngles& angles, InverseDistanceSums& sums) const;

  GridRecordStore records_;
  // The records in rows: by latitude, then normalised longitude, then file order.
  std::vector<std::uint32_t> row_order_;  // record numbers
  std::vector<double> row_longitudes_;    // the normalised longitude of each
  std::vector<double> row_latitudes_;     // one for each row, ascending
  // Row r holds the runs row_runs_[r] up to row_runs_[r + 1]; run j holds row_order_
  // [run_starts_[j]] up to row_order_[run_starts_[j + 1]].
  std::vector<std::uint32_t> row_runs_;
  std::vector<std::uint32_t> run_starts_;
  std::vector<OutlyingRecord> outlying_;  // by latitude
  // Records whose latitude is not a number: the window test passes them for every station.
  std::vector<std::uint32_t> unordered_;
  WindowScratch scratch_;  // for weigh without working memory of the caller's
};

}  // namespace velinterp
