// The grid records of one full scan of the grid file, kept in file order for the stations
// that follow.
//
// The records are kept in blocks of a fixed size, so that growing never copies what is kept
// and memory never holds more than the budget. When the next record would pass the budget,
// or memory runs out, everything kept is given back at once and the store keeps nothing
// more: the grid is then too large to be held, and each station reads the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interpolation/velocity_records.hpp"

namespace velinterp {

class GridRecordStore {
 public:
  // At most budget_bytes of records are kept, and never more than an index can number.
  explicit GridRecordStore(std::size_t budget_bytes);

  // Keeps the next record of the file; false once the store has given up.
  bool keep(const GridRecord& record) noexcept;
  bool given_up() const { return given_up_; }

  std::size_t size() const { return size_; }
  const GridRecord& operator[](std::size_t index) const {
    return blocks_[index / BLOCK_RECORDS][index % BLOCK_RECORDS];
  }

 private:
  static constexpr std::size_t BLOCK_RECORDS = std::size_t{1} << 15;  // 1 MiB of records

  void give_up() noexcept;

  std::vector<std::vector<GridRecord>> blocks_;
  std::size_t size_ = 0;
  std::size_t budget_records_;
  bool given_up_ = false;
};

}  // namespace velinterp
