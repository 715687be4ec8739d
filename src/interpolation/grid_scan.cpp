#include "interpolation/grid_scan.hpp"

#include <new>
#include <utility>

#include "channels/failure_locations.hpp"

namespace velinterp {

InterpolatedVelocity GridScan::interpolate_station(const StationRecord& station,
                                                   const StationAngles& angles) {
  if (keeping_.enabled)
    return interpolate_keeping(station, angles);
  channels_.open_channel(grid_name_, GRID_CHANNEL, ChannelDirection::input, AT_OPEN_GRID_FOR_SCAN);
  const InverseDistanceSums sums = scan_whole_file(station, angles, nullptr);
  channels_.close_channel(GRID_CHANNEL, AT_CLOSE_GRID_AFTER_SCAN);
  return weighted_velocity(sums);
}

InterpolatedVelocity GridScan::interpolate_keeping(const StationRecord& station,
                                                   const StationAngles& angles) {
  // The open tells the stamp; the file is read only when the kept grid is not its grid.
  const std::optional<FileStamp> stamp =
      channels_.open_input_unread(grid_name_, GRID_CHANNEL, AT_OPEN_GRID_FOR_SCAN);
  if (kept_ && stamp == kept_stamp_) {
    std::optional<InverseDistanceSums> sums;
    try {
      sums = kept_->weigh(station, angles);
    } catch (const std::bad_alloc&) {
      // Without memory for the candidates the file is read as if nothing were kept.
    }
    if (sums) {
      channels_.close_channel(GRID_CHANNEL, AT_CLOSE_GRID_AFTER_SCAN);
      return weighted_velocity(*sums);
    }
  }
  kept_.reset();
  channels_.read_first_block(GRID_CHANNEL, AT_OPEN_GRID_FOR_SCAN);

  std::optional<GridRecordStore> store;
  if (stamp && stamp != too_large_)
    store.emplace(keeping_.budget_bytes);
  const InverseDistanceSums sums = scan_whole_file(station, angles, store ? &*store : nullptr);
  const bool keepable = store && !store->given_up() && read_as_stamped(*stamp);
  if (store && store->given_up())
    too_large_ = stamp;
  channels_.close_channel(GRID_CHANNEL, AT_CLOSE_GRID_AFTER_SCAN);

  if (keepable) {
    try {
      kept_ = std::make_unique<GridIndex>(std::move(*store));
      kept_stamp_ = *stamp;
    } catch (const std::bad_alloc&) {
      kept_.reset();
    }
  }
  return weighted_velocity(sums);
}

InverseDistanceSums GridScan::scan_whole_file(const StationRecord& station,
                                              const StationAngles& angles, GridRecordStore* store) {
  InverseDistanceSums sums;
  // The header item was shown in the report once; here it is only passed over.
  reader_.read_text_item(GRID_CHANNEL, AT_READ_GRID_HEADER_IN_SCAN);
  while (!reader_.at_end_of_file(GRID_CHANNEL, AT_GRID_END_TEST)) {
    GridRecord record;
    record.latitude = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_LATITUDE);
    record.longitude = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_LONGITUDE);
    record.north = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_NORTH_VELOCITY);
    record.east = reader_.read_number_item(GRID_CHANNEL, AT_READ_GRID_EAST_VELOCITY);
    add_grid_record(record, station, angles, sums);
    if (store && !store->keep(record))
      store = nullptr;
  }
  return sums;
}

// The records read are those of the file the stamp describes: the file has not changed while
// it was read, and it held no more bytes than its size says. (A file that the system makes up
// as it is read says its size is 0; it is read afresh for every station.)
bool GridScan::read_as_stamped(const FileStamp& stamp) {
  const std::optional<FileStamp> now = channels_.channel_stamp(GRID_CHANNEL, AT_GRID_END_TEST);
  return now == stamp &&
         channels_.input_record(GRID_CHANNEL, AT_GRID_END_TEST).end_of_bytes_read() <= stamp.size;
}

}  // namespace velinterp
