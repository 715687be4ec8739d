/*
 * The count of kept records alone decides when a new block begins, so appending and indexing agree
 * on where a record lies. Giving up is final, since the flag is tested before anything else.
 */
#include "interpolation/grid_record_store.hpp"

#include <algorithm>
#include <limits>
#include <new>

namespace velinterp {

GridRecordStore::GridRecordStore(std::size_t budget_bytes)
    : budget_records_(std::min<std::size_t>(budget_bytes / sizeof(GridRecord),
                                            std::numeric_limits<std::uint32_t>::max())) {}

bool GridRecordStore::keep(const GridRecord& record) noexcept {
  if (given_up_)
    return false;
  if (size_ >= budget_records_) {
    give_up();
    return false;
  }
  try {
    if (size_ % BLOCK_RECORDS == 0) {
      // The last block is made no larger than the budget leaves room for.
      blocks_.emplace_back();
      // With a budget of 40000 records, the second block reserves 40000 - 32768 = 7232.
      blocks_.back().reserve(std::min(BLOCK_RECORDS, budget_records_ - size_));
    }
    blocks_.back().push_back(record);
  } catch (const std::bad_alloc&) {
    give_up();
    return false;
  }
  ++size_;
  return true;
}

void GridRecordStore::give_up() noexcept {
  given_up_ = true;
  size_ = 0;
  std::vector<std::vector<GridRecord>>().swap(blocks_);
}

}  // namespace velinterp
