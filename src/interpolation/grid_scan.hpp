// One station's velocity from the grid file: every grid point within the window, weighted by
// inverse distance (inverse_distance.hpp), summed in file order.
//
// Every station opens the grid file and closes it again, so that a grid removed during the
// run fails at that station. The first station reads the whole file; the records it read may
// then be kept in memory, with an index, and the stations after it answered from them as
// long as the file's stamp (size, modification and change time, identity) stays what it was when it
// was read. A file that changed is read again in full, and that read keeps the new grid. A grid
// beyond the memory budget, or a run with keeping turned off, reads the file for every
// station.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "channels/channel_table.hpp"
#include "channels/grid_source.hpp"
#include "input/field_reader.hpp"
#include "interpolation/grid_index.hpp"
#include "interpolation/inverse_distance.hpp"
#include "interpolation/station_angles.hpp"
#include "interpolation/velocity_records.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

inline constexpr std::string_view GRID_FILE_NAME = "velogrid.txt";
// The memory that the kept grid, its records and its index, may take: a quarter of the
// machine's memory, and at least GRID_MEMORY_BUDGET_BYTES.
inline constexpr std::size_t GRID_MEMORY_BUDGET_BYTES = std::size_t{1} << 30;
inline constexpr std::uint64_t GRID_MEMORY_SHARE_OF_MACHINE = 4;
std::size_t grid_memory_budget(std::uint64_t machine_memory_bytes);
// What one kept record takes of the budget: the record, and its place in the index.
inline constexpr std::size_t GRID_KEPT_BYTES_PER_RECORD =
    sizeof(GridRecord) + GRID_INDEX_BYTES_PER_RECORD;

// Whether the grid may be kept between stations, within how much memory, and on how many
// threads the stations of a coordinates file are computed from it (1: on the run's own).
struct GridKeeping {
  bool enabled = true;
  std::size_t budget_bytes = GRID_MEMORY_BUDGET_BYTES;
  std::size_t station_threads = 1;
};

class GridScan {
 public:
  // grid_name: the grid file, as a user would type its name.
  GridScan(ChannelTable& channels, FieldReader& reader, GridKeeping keeping = {},
           std::string grid_name = std::string(GRID_FILE_NAME))
      : grid_name_(std::move(grid_name)),
        source_(channels, grid_name_, GRID_CHANNEL),
        reader_(reader),
        keeping_(keeping) {}
  GridScan(const GridScan&) = delete;
  GridScan& operator=(const GridScan&) = delete;

  // The station's latitude as read and its normalised longitude; cos_phi from its angles.
  InterpolatedVelocity interpolate_station(const StationRecord& station,
                                           const StationAngles& angles);

  // For a station whose velocity was computed ahead, on another thread, from the kept grid
  // numbered computed_from: none when this station's open finds that very grid kept and
  // unchanged (the grid is closed again and what was computed ahead holds); otherwise the
  // station's velocity as interpolate_station gives it.
  std::optional<InterpolatedVelocity> interpolate_unless_computed_ahead(
      const StationRecord& station, const StationAngles& angles, KeptGridNumber computed_from);

  std::size_t station_threads() const { return keeping_.enabled ? keeping_.station_threads : 1; }

  // Whether the grid is held in memory for the next station.
  bool holds_grid() const { return kept_ != nullptr; }

  // The kept grid, for stations computed ahead on other threads: its index, which weighing
  // does not change, and its number.
  struct KeptGrid {
    std::shared_ptr<const GridIndex> index;
    KeptGridNumber number = 0;
  };
  std::optional<KeptGrid> kept_grid() const;

 private:
  InverseDistanceSums scan_whole_file(const StationRecord& station, const StationAngles& angles,
                                      GridRecordStore* store);
  std::optional<InterpolatedVelocity> interpolate_keeping(
      const StationRecord& station, const StationAngles& angles,
      std::optional<KeptGridNumber> computed_from);

  std::string grid_name_;  // before source_, which holds a view of it
  GridSource source_;
  FieldReader& reader_;
  GridKeeping keeping_;
  std::shared_ptr<const GridIndex> kept_;  // the records of the file that source_ holds as kept
  WindowScratch scratch_;
};

}  // namespace velinterp
