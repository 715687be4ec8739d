// The grid kept in memory between stations, and the index that finds the records in a
// station's window without looking at the others.
//
// Records with a latitude and a normalised longitude within BUCKETED_RANGE_DEG of zero sit in
// buckets of one whole degree of each; all others (huge coordinates, up to the largest
// double) sit in a list ordered by latitude. A station's candidates are the buckets and the
// stretch of that list that could hold a point within the window, a little more than the
// window itself. The window test of add_grid_record then decides for every candidate, and
// the candidates are taken in file order, so the sums are those of a full scan to the last bit.
// A grid whose buckets, one after the other, list its records in file order (a file sorted by
// latitude, then longitude, as grids are written) is weighed straight from the buckets.
#pragma once

#include <cstdint>
#include <vector>

#include "interpolation/grid_record_store.hpp"
#include "interpolation/inverse_distance.hpp"

namespace velinterp {

// The largest latitude or normalised longitude, in magnitude, of a record kept in a bucket.
inline constexpr double BUCKETED_RANGE_DEG = 720.0;

class GridIndex {
 public:
  // Takes the records over; throws std::bad_alloc when memory runs out.
  explicit GridIndex(GridRecordStore records);

  // The station's sums over every record that the window test passes, in file order.
  // Throws std::bad_alloc when memory runs out.
  InverseDistanceSums weigh(const StationRecord& station, const StationAngles& angles);

  std::size_t size() const { return records_.size(); }

 private:
  // A record outside the buckets, by its latitude and normalised longitude.
  struct OutlyingRecord {
    double latitude;
    double longitude;
    std::uint32_t index;
  };

  void build_buckets();
  // Calls take(from, to) for each stretch of bucketed_ that the station's buckets take, one
  // per row of buckets, rows upwards.
  template <typename TakeStretch>
  void for_each_bucket_stretch(double latitude, double longitude, TakeStretch take) const;
  void add_bucket_candidates(double latitude, double longitude);
  void add_outlying_candidates(double latitude, double longitude);

  GridRecordStore records_;
  int first_row_ = 0;  // whole degrees of latitude of the first bucket row
  int row_count_ = 0;
  int first_column_ = 0;  // whole degrees of normalised longitude of the first column
  int column_count_ = 0;
  // Bucket b holds bucketed_[bucket_starts_[b]] up to bucketed_[bucket_starts_[b + 1]], in
  // file order; bucket b is row b / column_count_, column b % column_count_.
  std::vector<std::uint32_t> bucket_starts_;
  std::vector<std::uint32_t> bucketed_;
  // Every record in a bucket, and the buckets one after the other in file order: a bucket's
  // stretch of bucketed_ is then that of records_, and bucketed_ is not kept.
  bool buckets_in_file_order_ = false;
  std::vector<OutlyingRecord> outlying_;  // by latitude
  // Records whose latitude is not a number: the window test passes them for every station.
  std::vector<std::uint32_t> unordered_;
  std::vector<std::uint32_t> candidates_;  // one station's, reused
};

}  // namespace velinterp
