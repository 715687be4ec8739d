/*
 * Runs two batches in turn: while the workers compute one, the calling thread reads the next, then
 * waits, starts the workers on that one and finishes the first in order. Reading, finishing and
 * looking up the kept grid all stay on the calling thread. The workers write only to their own
 * item's slot and their own scratch, so they need no lock here. An empty slot means that the run
 * computes the station itself.
 */
#include "interpolation/stations_ahead.hpp"

#include <new>
#include <utility>

#include "interpolation/geocentric_rotation.hpp"

namespace velinterp {

StationsAhead::StationsAhead(const GridScan& grid, std::size_t worker_count, double deg_to_rad,
                             RenderLine render_line)
    : grid_(grid),
      deg_to_rad_(deg_to_rad),
      render_line_(std::move(render_line)),
      scratch_(worker_count),
      workers_(worker_count) {
  for (Batch* batch : {current_, next_}) {
    batch->stations.reserve(STATIONS_AHEAD_BATCH);
    batch->computed.reserve(STATIONS_AHEAD_BATCH);
  }
}

void StationsAhead::run(const ReadStation& read, const FinishStation& finish) {
  read_batch(read, *current_);
  start_computing(*current_);
  for (;;) {
    if (!current_->last)
      read_batch(read, *next_);
    workers_.wait();
    // Started before the current batch is finished, so both overlap. If no grid is kept when the
    // run begins, the first two batches (stations 1 to 2048) therefore start without one, and the
    // third is the first that can be computed ahead.
    if (!current_->last)
      start_computing(*next_);
    for (std::size_t i = 0; i < current_->stations.size(); ++i) {
      const std::optional<VelocityAhead>& computed = current_->computed[i];
      finish(current_->stations[i], computed ? &*computed : nullptr);
    }
    // A failed batch is also marked last, so no later batch was started and the workers are idle
    // when this throws.
    if (current_->failure)
      std::rethrow_exception(current_->failure);
    if (current_->last)
      return;
    std::swap(current_, next_);
  }
}

void StationsAhead::read_batch(const ReadStation& read, Batch& batch) {
  batch.stations.clear();
  batch.failure = nullptr;
  batch.last = false;
  try {
    while (batch.stations.size() < STATIONS_AHEAD_BATCH) {
      std::optional<StationRecord> station = read();
      if (!station) {
        batch.last = true;
        return;
      }
      batch.stations.push_back(std::move(*station));
    }
  } catch (...) {
    // The stations read before the failure stay in the batch and are still finished.
    batch.failure = std::current_exception();
    batch.last = true;
  }
}

void StationsAhead::start_computing(Batch& batch) {
  // Room for every station was reserved: this takes no memory.
  batch.computed.assign(batch.stations.size(), std::nullopt);
  // Workers read this member by reference, so it may be replaced only after wait(). Its shared
  // pointer keeps the index alive even if finishing a station makes the scan drop that grid.
  computing_from_ = grid_.kept_grid();
  if (!computing_from_ || batch.stations.empty())
    return;
  workers_.start(batch.stations.size(), [this, &batch](std::size_t item, std::size_t worker) {
    compute(batch, *computing_from_, item, worker);
  });
}

void StationsAhead::compute(Batch& batch, const GridScan::KeptGrid& grid, std::size_t item,
                            std::size_t worker) {
  const StationRecord& station = batch.stations[item];
  const StationAngles angles =
      compute_station_angles(station.latitude, station.longitude, deg_to_rad_);
  try {
    const StationVelocity velocity = station_velocity(
        angles, weighted_velocity(grid.index->weigh(station, angles, scratch_[worker])));
    // The slot is filled only once the velocity exists, so running out of memory in the weighing
    // leaves it empty.
    VelocityAhead& computed = batch.computed[item].emplace();
    computed.angles = angles;
    computed.velocity = velocity;
    computed.computed_from = grid.number;
  } catch (const std::bad_alloc&) {
    // Left to the run, which computes the station as one thread does.
    return;
  }
  if (!render_line_)
    return;
  VelocityAhead& computed = *batch.computed[item];
  try {
    render_line_(station, computed.velocity, worker, computed.line);
    computed.line_rendered = true;
  } catch (const std::bad_alloc&) {
    // Rendered by the run.
  }
}

}  // namespace velinterp
