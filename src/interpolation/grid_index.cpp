#include "interpolation/grid_index.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace velinterp {

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();

// A difference that rounds to exactly 1.0 on its way to a double may be a little larger, by
// at most 2^-52: the buckets are taken a hair beyond the window. For coordinates within the
// buckets' range the rounding of this reach itself is far smaller than the hair.
constexpr double BUCKET_REACH_DEG = NEIGHBOUR_WINDOW_DEG + 1e-9;
// The outlying records are looked for twice the window away on each side, and one step of the
// double beyond: wide enough at any magnitude, where the rounding of the bounds is coarse.
constexpr double OUTLYING_REACH_DEG = 2.0 * NEIGHBOUR_WINDOW_DEG;

// False for a coordinate that is not a number, and for an infinite one.
bool in_bucket_range(double latitude, double longitude) {
  return std::fabs(latitude) <= BUCKETED_RANGE_DEG && std::fabs(longitude) <= BUCKETED_RANGE_DEG;
}

int whole_degrees(double degrees) {
  return static_cast<int>(std::floor(degrees));
}

// The whole degrees from low to high, rounded down, within the count kept from first_kept
// on; empty when first > last.
struct DegreeSpan {
  int first = 1;
  int last = 0;
};

DegreeSpan kept_span(double low, double high, int first_kept, int count) {
  const double first = std::max(std::floor(low), static_cast<double>(first_kept));
  const double last = std::min(std::floor(high), static_cast<double>(first_kept + count - 1));
  if (!(first <= last))
    return {};
  return {static_cast<int>(first), static_cast<int>(last)};
}

}  // namespace

GridIndex::GridIndex(GridRecordStore records) : records_(std::move(records)) {
  build_buckets();
}

void GridIndex::build_buckets() {
  const std::size_t count = records_.size();
  int low_row = INT_MAX, high_row = INT_MIN, low_column = INT_MAX, high_column = INT_MIN;
  for (std::size_t i = 0; i < count; ++i) {
    const GridRecord& record = records_[i];
    const double longitude = normalise_longitude(record.longitude);
    const auto index = static_cast<std::uint32_t>(i);
    if (in_bucket_range(record.latitude, longitude)) {
      low_row = std::min(low_row, whole_degrees(record.latitude));
      high_row = std::max(high_row, whole_degrees(record.latitude));
      low_column = std::min(low_column, whole_degrees(longitude));
      high_column = std::max(high_column, whole_degrees(longitude));
    } else if (std::isnan(record.latitude)) {
      unordered_.push_back(index);
    } else {
      outlying_.push_back({record.latitude, longitude, index});
    }
  }
  std::sort(
      outlying_.begin(), outlying_.end(),
      [](const OutlyingRecord& a, const OutlyingRecord& b) { return a.latitude < b.latitude; });
  if (low_row > high_row)
    return;

  first_row_ = low_row;
  row_count_ = high_row - low_row + 1;
  first_column_ = low_column;
  column_count_ = high_column - low_column + 1;
  const std::size_t buckets = static_cast<std::size_t>(row_count_) * column_count_;
  const auto bucket_of = [this](const GridRecord& record, double longitude) {
    return static_cast<std::size_t>(whole_degrees(record.latitude) - first_row_) * column_count_ +
           static_cast<std::size_t>(whole_degrees(longitude) - first_column_);
  };

  // Counted, then placed from the last record back, so that each bucket lists its records in
  // file order and bucket_starts_ ends at the start of every bucket.
  bucket_starts_.assign(buckets + 1, 0);
  bucketed_.resize(count - outlying_.size() - unordered_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const double longitude = normalise_longitude(records_[i].longitude);
    if (in_bucket_range(records_[i].latitude, longitude))
      ++bucket_starts_[bucket_of(records_[i], longitude)];
  }
  for (std::size_t b = 1; b < buckets; ++b)
    bucket_starts_[b] += bucket_starts_[b - 1];
  bucket_starts_[buckets] = static_cast<std::uint32_t>(bucketed_.size());
  for (std::size_t i = count; i-- > 0;) {
    const double longitude = normalise_longitude(records_[i].longitude);
    if (in_bucket_range(records_[i].latitude, longitude))
      bucketed_[--bucket_starts_[bucket_of(records_[i], longitude)]] =
          static_cast<std::uint32_t>(i);
  }
  buckets_in_file_order_ =
      outlying_.empty() && unordered_.empty() && std::is_sorted(bucketed_.begin(), bucketed_.end());
  if (buckets_in_file_order_) {
    // Then bucketed_ lists every record once, ascending: bucketed_[i] is i, and the buckets
    // are stretches of records_ itself. One look-up less per record, in memory a station
    // touches at random.
    bucketed_.clear();
    bucketed_.shrink_to_fit();
  }
}

template <typename TakeStretch>
void GridIndex::for_each_bucket_stretch(double latitude, double longitude, TakeStretch take) const {
  if (row_count_ == 0)
    return;
  const DegreeSpan rows =
      kept_span(latitude - BUCKET_REACH_DEG, latitude + BUCKET_REACH_DEG, first_row_, row_count_);
  const DegreeSpan columns = kept_span(longitude - BUCKET_REACH_DEG, longitude + BUCKET_REACH_DEG,
                                       first_column_, column_count_);
  if (rows.first > rows.last || columns.first > columns.last)
    return;
  // The buckets of one row lie side by side: one stretch of bucketed_ per row.
  for (int row = rows.first; row <= rows.last; ++row) {
    const std::size_t row_start = static_cast<std::size_t>(row - first_row_) * column_count_;
    const std::uint32_t from = bucket_starts_[row_start + (columns.first - first_column_)];
    const std::uint32_t to = bucket_starts_[row_start + (columns.last - first_column_) + 1];
    take(from, to);
  }
}

InverseDistanceSums GridIndex::weigh(const StationRecord& station, const StationAngles& angles) {
  InverseDistanceSums sums;
  const double latitude = station.latitude;
  const double longitude = station.longitude;
  if (std::isnan(latitude) || std::isnan(longitude)) {
    // Every difference from such a station passes the window test.
    for (std::size_t i = 0; i < records_.size(); ++i)
      add_grid_record(records_[i], station, angles, sums);
    return sums;
  }
  if (buckets_in_file_order_) {
    // Rows upwards and columns rightwards walk the file forwards.
    for_each_bucket_stretch(latitude, longitude, [&](std::uint32_t from, std::uint32_t to) {
      for (std::uint32_t i = from; i < to; ++i)
        add_grid_record(records_[i], station, angles, sums);
    });
    return sums;
  }
  candidates_.clear();
  add_bucket_candidates(latitude, longitude);
  add_outlying_candidates(latitude, longitude);
  candidates_.insert(candidates_.end(), unordered_.begin(), unordered_.end());
  std::sort(candidates_.begin(), candidates_.end());
  for (const std::uint32_t index : candidates_)
    add_grid_record(records_[index], station, angles, sums);
  return sums;
}

void GridIndex::add_bucket_candidates(double latitude, double longitude) {
  for_each_bucket_stretch(latitude, longitude, [this](std::uint32_t from, std::uint32_t to) {
    candidates_.insert(candidates_.end(), bucketed_.begin() + from, bucketed_.begin() + to);
  });
}

void GridIndex::add_outlying_candidates(double latitude, double longitude) {
  if (outlying_.empty())
    return;
  const double lowest_latitude = std::nextafter(latitude - OUTLYING_REACH_DEG, -INFINITE);
  const double highest_latitude = std::nextafter(latitude + OUTLYING_REACH_DEG, INFINITE);
  const double lowest_longitude = std::nextafter(longitude - OUTLYING_REACH_DEG, -INFINITE);
  const double highest_longitude = std::nextafter(longitude + OUTLYING_REACH_DEG, INFINITE);
  auto record =
      std::lower_bound(outlying_.begin(), outlying_.end(), lowest_latitude,
                       [](const OutlyingRecord& r, double value) { return r.latitude < value; });
  for (; record != outlying_.end() && record->latitude <= highest_latitude; ++record) {
    // A longitude that is not a number passes the window test: it is taken.
    if (!(record->longitude < lowest_longitude) && !(record->longitude > highest_longitude))
      candidates_.push_back(record->index);
  }
}

}  // namespace velinterp
