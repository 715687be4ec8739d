// Lines as the readers end them: CR LF, CR alone and LF alone each end one line.
#include "check/line_map.hpp"

#include <gtest/gtest.h>

namespace velinterp {
namespace {

constexpr std::string_view BYTES = "a\r\nbb\ncc\rd\r\n\r\n";

struct LineCase {
  std::uint64_t offset;
  std::size_t line;
};
constexpr LineCase LINE_CASES[] = {
    {0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {8, 3}, {9, 4}, {12, 5}, {14, 5},
};

TEST(LineMap, GivesTheLineOfEachOffset) {
  const LineMap lines(BYTES);
  for (const LineCase& c : LINE_CASES)
    EXPECT_EQ(lines.line_of(c.offset), c.line) << "offset " << c.offset;
  EXPECT_EQ(lines.line_count(), 5u);
}

TEST(LineMap, GivesALineWithoutItsLineEnd) {
  const LineMap lines(BYTES);
  EXPECT_EQ(lines.line_text(1), "a");
  EXPECT_EQ(lines.line_text(2), "bb");
  EXPECT_EQ(lines.line_text(3), "cc");
  EXPECT_EQ(lines.line_text(4), "d");
  EXPECT_EQ(lines.line_text(5), "");
}

}  // namespace
}  // namespace velinterp
