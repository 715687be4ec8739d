/*
 * Answers a station either from the index in memory or by reading the grid file through, and turns
 * the sums into a velocity in both cases. With keeping enabled, the source decides at each open
 * whether the index still stands for the file. If it does not, the index is dropped, the file is
 * scanned and a new index may be built from the records. The source's kept state and the index
 * have to change together, because a successful unchanged open leads straight to using the index.
 */
#include "interpolation/grid_scan.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <utility>

#include "channels/failure_locations.hpp"

namespace velinterp {

std::size_t grid_memory_budget(std::uint64_t machine_memory_bytes) {
  const std::uint64_t share = machine_memory_bytes / GRID_MEMORY_SHARE_OF_MACHINE;
  // A machine with 2 GiB has a share of 512 MiB and gets the 1 GiB minimum; one with 8 GiB gets
  // its share, 2 GiB.
  if (share <= GRID_MEMORY_BUDGET_BYTES)
    return GRID_MEMORY_BUDGET_BYTES;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(share, std::numeric_limits<std::size_t>::max()));
}

InterpolatedVelocity GridScan::interpolate_station(const StationRecord& station,
                                                   const StationAngles& angles) {
  if (keeping_.enabled)
    return *interpolate_keeping(station, angles, std::nullopt);
  source_.open_for_reading(AT_OPEN_GRID_FOR_SCAN);
  const InverseDistanceSums sums = scan_whole_file(station, angles, nullptr);
  source_.close(AT_CLOSE_GRID_AFTER_SCAN);
  return weighted_velocity(sums);
}

std::optional<InterpolatedVelocity> GridScan::interpolate_unless_computed_ahead(
    const StationRecord& station, const StationAngles& angles, KeptGridNumber computed_from) {
  if (!keeping_.enabled)
    return interpolate_station(station, angles);
  return interpolate_keeping(station, angles, computed_from);
}

std::optional<GridScan::KeptGrid> GridScan::kept_grid() const {
  const std::optional<KeptGridNumber> number = source_.kept_number();
  if (!kept_ || !number)
    return std::nullopt;
  return KeptGrid{kept_, *number};
}

std::optional<InterpolatedVelocity> GridScan::interpolate_keeping(
    const StationRecord& station, const StationAngles& angles,
    std::optional<KeptGridNumber> computed_from) {
  if (source_.open_unchanged(AT_OPEN_GRID_FOR_SCAN)) {
    if (computed_from && computed_from == source_.kept_number()) {
      source_.close(AT_CLOSE_GRID_AFTER_SCAN);
      return std::nullopt;
    }
    std::optional<InverseDistanceSums> sums;
    try {
      // If this throws, sums stays empty and control falls through to the full scan below.
      sums = kept_->weigh(station, angles, scratch_);
    } catch (const std::bad_alloc&) {
      // Without memory for the candidates the file is read as if nothing were kept.
    }
    if (sums) {
      source_.close(AT_CLOSE_GRID_AFTER_SCAN);
      return weighted_velocity(*sums);
    }
    source_.read_from_start(AT_OPEN_GRID_FOR_SCAN);
  }
  // The old index is released before the scan, so this object does not hold it while the new
  // records fill memory.
  kept_.reset();

  std::optional<GridRecordStore> store;
  // The budget is divided by the full cost of a record, index included, then turned back into
  // bytes of records alone, the unit the store counts in. This leaves the index its share.
  if (source_.may_keep())
    store.emplace(keeping_.budget_bytes / GRID_KEPT_BYTES_PER_RECORD * sizeof(GridRecord));
  const InverseDistanceSums sums = scan_whole_file(station, angles, store ? &*store : nullptr);
  if (store && store->given_up())
    source_.mark_too_large();
  // A store that gave up is empty, so it must not become the index even though the scan itself
  // succeeded.
  const bool keepable = store && !store->given_up() && source_.keep_what_was_read(AT_GRID_END_TEST);
  source_.close(AT_CLOSE_GRID_AFTER_SCAN);

  if (keepable) {
    try {
      kept_ = std::make_shared<const GridIndex>(std::move(*store));
    } catch (const std::bad_alloc&) {
      kept_.reset();
      // Without this the source could still report the file as unchanged while kept_ is null, and
      // the next station would dereference it.
      source_.forget_kept();
    }
  }
  return weighted_velocity(sums);
}

namespace {

// Latitude, longitude, north and east velocity.
constexpr std::size_t GRID_RECORD_ITEMS = 4;

}  // namespace

InverseDistanceSums GridScan::scan_whole_file(const StationRecord& station,
                                              const StationAngles& angles, GridRecordStore* store) {
  InverseDistanceSums sums;
  // The header item was shown in the report once; here it is only passed over.
  reader_.read_text_item(GRID_CHANNEL, AT_READ_GRID_HEADER_IN_SCAN);
  std::array<double, GRID_RECORD_ITEMS> items;
  for (;;) {
    GridRecord record;
    // Most records lie whole in the buffer in the plain form; the rest, and the end of the
    // data, go item by item through the general reader.
    if (reader_.read_buffered_number_record(GRID_CHANNEL, items, AT_GRID_END_TEST)) {
      record = {items[0], items[1], items[2], items[3]};
    } else {
      if (reader_.at_end_of_file(GRID_CHANNEL, AT_GRID_END_TEST))
        break;
      record.latitude = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_LATITUDE);
      record.longitude = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_LONGITUDE);
      record.north = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_NORTH_VELOCITY);
      record.east = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_EAST_VELOCITY);
    }
    add_grid_record(record, station, angles, sums);
    // Once the store refuses a record it is no longer offered any, but the loop goes on: this
    // station's sums still need the rest of the file.
    if (store && !store->keep(record))
      store = nullptr;
  }
  return sums;
}

}  // namespace velinterp
