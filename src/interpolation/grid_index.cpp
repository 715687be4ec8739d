#include "interpolation/grid_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velinterp {

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();

// A difference that rounds to exactly 1.0 on its way to a double may be a little larger, by
// at most 2^-52: the rows and longitudes are taken a hair beyond the window. For coordinates
// within the rows' range the rounding of this reach itself is far smaller than the hair.
constexpr double ROW_REACH_DEG = NEIGHBOUR_WINDOW_DEG + 1e-9;
// The outlying records are looked for twice the window away on each side, and one step of the
// double beyond: wide enough at any magnitude, where the rounding of the bounds is coarse.
constexpr double OUTLYING_REACH_DEG = 2.0 * NEIGHBOUR_WINDOW_DEG;

// False for a coordinate that is not a number, and for an infinite one.
bool in_row_range(double latitude, double longitude) {
  return std::fabs(latitude) <= BUCKETED_RANGE_DEG && std::fabs(longitude) <= BUCKETED_RANGE_DEG;
}

// The first of the ascending values from begin to end that is not below value (not above it,
// with after_equal), as std::lower_bound (std::upper_bound) finds it. Grids are mostly evenly
// spaced: the search starts where an even spacing puts the value and steps from there, and
// falls back to the binary search after a few steps.
const double* find_in_ascending(const double* begin, const double* end, double value,
                                bool after_equal) {
  constexpr std::ptrdiff_t MAX_STEPS = 4;
  const auto before = [value, after_equal](double x) {
    return after_equal ? !(value < x) : x < value;
  };
  const std::ptrdiff_t count = end - begin;
  if (count < 2 * MAX_STEPS)
    return after_equal ? std::upper_bound(begin, end, value) : std::lower_bound(begin, end, value);
  const double first = begin[0];
  const double last = end[-1];
  std::ptrdiff_t guess = 0;
  if (value > last) {
    guess = count;
  } else if (value > first && last > first) {
    const double fraction = (value - first) / (last - first);
    guess =
        std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(fraction * (count - 1)), 0, count);
  }
  const double* at = begin + guess;
  // The answer is the first place whose value is not before: step up or down to it.
  for (std::ptrdiff_t step = 0; step < MAX_STEPS; ++step) {
    const bool here_before = at != end && before(*at);
    const bool previous_before = at == begin || before(at[-1]);
    if (!here_before && previous_before)
      return at;
    at += here_before ? 1 : -1;
  }
  if (at != end && before(*at))
    return after_equal ? std::upper_bound(at, end, value) : std::lower_bound(at, end, value);
  return after_equal ? std::upper_bound(begin, at, value) : std::lower_bound(begin, at, value);
}

bool first_record_before(const RecordStretch& a, const RecordStretch& b) {
  return *a.from < *b.from;
}

}  // namespace

GridIndex::GridIndex(GridRecordStore records) : records_(std::move(records)) {
  const std::size_t count = records_.size();
  std::vector<double> longitudes(count);  // normalised, in file order
  row_order_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const GridRecord& record = records_[i];
    longitudes[i] = normalise_longitude(record.longitude);
    const auto index = static_cast<std::uint32_t>(i);
    if (in_row_range(record.latitude, longitudes[i])) {
      row_order_.push_back(index);
    } else if (std::isnan(record.latitude)) {
      unordered_.push_back(index);
    } else {
      outlying_.push_back({record.latitude, longitudes[i], index});
    }
  }
  row_order_.shrink_to_fit();
  std::sort(
      outlying_.begin(), outlying_.end(),
      [](const OutlyingRecord& a, const OutlyingRecord& b) { return a.latitude < b.latitude; });
  build_rows(longitudes);
}

void GridIndex::build_rows(const std::vector<double>& longitudes) {
  const auto latitude = [this](std::uint32_t i) { return records_[i].latitude; };
  const auto by_longitude = [&longitudes](std::uint32_t a, std::uint32_t b) {
    return longitudes[a] < longitudes[b] || (longitudes[a] == longitudes[b] && a < b);
  };
  // Grids are written row by row: then only each row is ordered by longitude.
  const bool rows_in_file_order =
      std::is_sorted(row_order_.begin(), row_order_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return latitude(a) < latitude(b); });
  if (rows_in_file_order) {
    for (auto row = row_order_.begin(); row != row_order_.end();) {
      const double row_latitude = latitude(*row);
      const auto row_end = std::find_if(
          row, row_order_.end(), [&](std::uint32_t i) { return latitude(i) != row_latitude; });
      if (!std::is_sorted(row, row_end, by_longitude))
        std::sort(row, row_end, by_longitude);
      row = row_end;
    }
  } else {
    std::sort(row_order_.begin(), row_order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (latitude(a) != latitude(b))
        return latitude(a) < latitude(b);
      return by_longitude(a, b);
    });
  }

  row_longitudes_.resize(row_order_.size());
  for (std::size_t k = 0; k < row_order_.size(); ++k) {
    row_longitudes_[k] = longitudes[row_order_[k]];
    const bool new_row = k == 0 || latitude(row_order_[k]) != row_latitudes_.back();
    if (new_row) {
      row_latitudes_.push_back(latitude(row_order_[k]));
      row_runs_.push_back(static_cast<std::uint32_t>(run_starts_.size()));
    }
    // A run ends where the file order steps back.
    if (new_row || row_order_[k] < row_order_[k - 1])
      run_starts_.push_back(static_cast<std::uint32_t>(k));
  }
  row_runs_.push_back(static_cast<std::uint32_t>(run_starts_.size()));
  run_starts_.push_back(static_cast<std::uint32_t>(row_order_.size()));
}

InverseDistanceSums GridIndex::weigh(const StationRecord& station, const StationAngles& angles,
                                     WindowScratch& scratch) const {
  InverseDistanceSums sums;
  const double latitude = station.latitude;
  const double longitude = station.longitude;
  if (std::isnan(latitude) || std::isnan(longitude)) {
    // Every difference from such a station passes the window test.
    for (std::size_t i = 0; i < records_.size(); ++i)
      add_grid_record(records_[i], station, angles, sums);
    return sums;
  }
  scratch.stretches.clear();
  add_row_stretches(latitude, longitude, scratch);
  add_outlying_stretch(latitude, longitude, scratch);
  if (!unordered_.empty())
    scratch.stretches.push_back({unordered_.data(), unordered_.data() + unordered_.size()});
  weigh_in_file_order(scratch.stretches, station, angles, sums);
  return sums;
}

void GridIndex::add_row_stretches(double latitude, double longitude, WindowScratch& scratch) const {
  const auto first_row =
      std::lower_bound(row_latitudes_.begin(), row_latitudes_.end(), latitude - ROW_REACH_DEG);
  const auto last_row = std::upper_bound(first_row, row_latitudes_.end(), latitude + ROW_REACH_DEG);
  const double lowest_longitude = longitude - ROW_REACH_DEG;
  const double highest_longitude = longitude + ROW_REACH_DEG;
  const double* const longitudes = row_longitudes_.data();
  for (auto row = first_row; row != last_row; ++row) {
    const std::size_t r = static_cast<std::size_t>(row - row_latitudes_.begin());
    for (std::uint32_t run = row_runs_[r]; run < row_runs_[r + 1]; ++run) {
      const double* const run_end = longitudes + run_starts_[run + 1];
      const double* const from =
          find_in_ascending(longitudes + run_starts_[run], run_end, lowest_longitude, false);
      const double* const to = find_in_ascending(from, run_end, highest_longitude, true);
      if (from != to)
        scratch.stretches.push_back(
            {row_order_.data() + (from - longitudes), row_order_.data() + (to - longitudes)});
    }
  }
}

void GridIndex::add_outlying_stretch(double latitude, double longitude,
                                     WindowScratch& scratch) const {
  if (outlying_.empty())
    return;
  const double lowest_latitude = std::nextafter(latitude - OUTLYING_REACH_DEG, -INFINITE);
  const double highest_latitude = std::nextafter(latitude + OUTLYING_REACH_DEG, INFINITE);
  const double lowest_longitude = std::nextafter(longitude - OUTLYING_REACH_DEG, -INFINITE);
  const double highest_longitude = std::nextafter(longitude + OUTLYING_REACH_DEG, INFINITE);
  auto record =
      std::lower_bound(outlying_.begin(), outlying_.end(), lowest_latitude,
                       [](const OutlyingRecord& r, double value) { return r.latitude < value; });
  scratch.outlying.clear();
  for (; record != outlying_.end() && record->latitude <= highest_latitude; ++record) {
    // A longitude that is not a number passes the window test: it is taken.
    if (!(record->longitude < lowest_longitude) && !(record->longitude > highest_longitude))
      scratch.outlying.push_back(record->index);
  }
  if (scratch.outlying.empty())
    return;
  std::sort(scratch.outlying.begin(), scratch.outlying.end());
  scratch.stretches.push_back(
      {scratch.outlying.data(), scratch.outlying.data() + scratch.outlying.size()});
}

// The stretches, each in file order, are taken one after the other when they do not overlap
// (a grid written row by row), and merged record by record when they do.
void GridIndex::weigh_in_file_order(std::vector<RecordStretch>& stretches,
                                    const StationRecord& station, const StationAngles& angles,
                                    InverseDistanceSums& sums) const {
  std::sort(stretches.begin(), stretches.end(), first_record_before);
  bool overlapping = false;
  for (std::size_t i = 1; i < stretches.size() && !overlapping; ++i)
    overlapping = *stretches[i].from < *(stretches[i - 1].to - 1);
  if (!overlapping) {
    for (const RecordStretch& stretch : stretches) {
      for (const std::uint32_t* i = stretch.from; i != stretch.to; ++i)
        add_grid_record(records_[*i], station, angles, sums);
    }
    return;
  }
  // A heap of the stretches by their next record, the smallest on top.
  const auto later = [](const RecordStretch& a, const RecordStretch& b) {
    return *a.from > *b.from;
  };
  std::make_heap(stretches.begin(), stretches.end(), later);
  while (!stretches.empty()) {
    std::pop_heap(stretches.begin(), stretches.end(), later);
    RecordStretch& next = stretches.back();
    add_grid_record(records_[*next.from], station, angles, sums);
    if (++next.from == next.to) {
      stretches.pop_back();
    } else {
      std::push_heap(stretches.begin(), stretches.end(), later);
    }
  }
}

}  // namespace velinterp
