/*
 * Finds the line starts once, in the constructor, and answers from that sorted list which line
 * holds an offset and what a line's text is; the bytes are only viewed, so their owner must
 * outlive the map.
 */
#include "check/line_map.hpp"

#include <algorithm>

namespace velinterp {

namespace {

constexpr char CARRIAGE_RETURN = '\r';
constexpr char LINE_FEED = '\n';

}  // namespace

LineMap::LineMap(std::string_view bytes) : bytes_(bytes) {
  starts_.push_back(0);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const bool crlf =
        bytes[at] == CARRIAGE_RETURN && at + 1 < bytes.size() && bytes[at + 1] == LINE_FEED;
    if (crlf)
      ++at;
    // A line end that closes the bytes begins no further line: "a\r\nb\n" has the starts 0 and 3,
    // two lines.
    if ((bytes[at] == CARRIAGE_RETURN || bytes[at] == LINE_FEED) && at + 1 < bytes.size())
      starts_.push_back(at + 1);
  }
}

std::size_t LineMap::line_of(std::uint64_t offset) const {
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                  starts_.begin());
}

std::string_view LineMap::line_text(std::size_t line) const {
  const std::uint64_t start = starts_[line - 1];
  const std::uint64_t next = line < starts_.size() ? starts_[line] : bytes_.size();
  std::string_view text = bytes_.substr(start, next - start);
  if (text.ends_with("\r\n"))
    text.remove_suffix(2);
  else if (!text.empty() && (text.back() == CARRIAGE_RETURN || text.back() == LINE_FEED))
    text.remove_suffix(1);
  return text;
}

}  // namespace velinterp
