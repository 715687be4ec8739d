// File-mode stations computed ahead on worker threads, while the run goes on as one thread
// runs it.
//
// The run reads the stations and does each station's grid open, stamp and close and writes
// its lines, in order, exactly as one thread does. Ahead of it, the stations are read in
// batches, and worker threads compute their weighted sums and rotations from the kept grid
// while the run finishes the batch before. A result computed ahead is used only when the
// station's own grid open finds the very grid it was computed from kept and unchanged;
// otherwise the station is computed as one thread computes it. A failure while reading ahead
// is raised only when the run reaches it, after every earlier station is finished.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channels/failure_locations.hpp"
#include "interpolation/grid_scan.hpp"
#include "interpolation/station_angles.hpp"
#include "interpolation/velocity_records.hpp"
#include "interpolation/worker_pool.hpp"

namespace velinterp {

// Stations read ahead at a time: enough to keep every worker busy while the run writes the
// batch before, few enough to be read in a moment.
inline constexpr std::size_t STATIONS_AHEAD_BATCH = 1024;

// A station's report line rendered ahead: its pieces, as the run would print them.
using RenderedLine = std::array<std::string, std::size(AT_STATION_LINE_PIECES)>;

// One station's velocity computed ahead, the kept grid it was computed from, and its report
// line when that could be rendered too.
struct VelocityAhead {
  StationAngles angles;
  StationVelocity velocity;
  KeptGridNumber computed_from = 0;
  bool line_rendered = false;
  RenderedLine line;
};

class StationsAhead {
 public:
  // The next station (its longitude normalised), none after the last; throws as reading fails.
  using ReadStation = std::function<std::optional<StationRecord>()>;
  // The rest of a station: its grid open and its lines; computed is null when nothing was
  // computed ahead for it.
  using FinishStation = std::function<void(const StationRecord&, const VelocityAhead* computed)>;

  // Renders the report line of a station from its velocity, on the worker numbered worker;
  // may throw std::bad_alloc, and the line is then rendered by the run.
  using RenderLine = std::function<void(const StationRecord&, const StationVelocity&,
                                        std::size_t worker, RenderedLine&)>;

  // Throws std::system_error when the workers cannot be started, std::bad_alloc when memory
  // runs out.
  StationsAhead(const GridScan& grid, std::size_t worker_count, double deg_to_rad,
                RenderLine render_line = {});

  // Every station up to the last, or up to a failure, which it then raises.
  void run(const ReadStation& read, const FinishStation& finish);

 private:
  struct Batch {
    std::vector<StationRecord> stations;
    std::vector<std::optional<VelocityAhead>> computed;
    std::exception_ptr failure;  // raised after the last station of the batch
    bool last = false;           // no station follows this batch
  };

  void read_batch(const ReadStation& read, Batch& batch);
  void start_computing(Batch& batch);
  void compute(Batch& batch, const GridScan::KeptGrid& grid, std::size_t item, std::size_t worker);

  const GridScan& grid_;
  double deg_to_rad_;
  RenderLine render_line_;
  // The batch that the run finishes and the one read after it; the workers hold on to the
  // batch they compute, so the batches stay where they are and only these two change places.
  Batch batches_[2];
  Batch* current_ = &batches_[0];
  Batch* next_ = &batches_[1];
  std::optional<GridScan::KeptGrid> computing_from_;
  std::vector<WindowScratch> scratch_;  // one for each worker
  // Last, so that the workers stop before anything they use is gone.
  WorkerPool workers_;
};

}  // namespace velinterp
