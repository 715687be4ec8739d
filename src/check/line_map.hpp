// The lines of an input file, for telling where an item stands: a carriage return, a line
// feed, or both together end a line, as they end a record's last item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velinterp {

class LineMap {
 public:
  explicit LineMap(std::string_view bytes);

  // The 1-based number of the line that holds the byte at this offset; an offset at the end
  // of the bytes belongs to the last line begun.
  std::size_t line_of(std::uint64_t offset) const;
  // The line's bytes without its line end.
  std::string_view line_text(std::size_t line) const;
  std::uint64_t line_start(std::size_t line) const { return starts_[line - 1]; }
  // The lines that hold at least one byte, or a line end.
  std::size_t line_count() const { return starts_.size(); }

 private:
  std::string_view bytes_;
  std::vector<std::uint64_t> starts_;  // the offset of each line's first byte
};

}  // namespace velinterp
