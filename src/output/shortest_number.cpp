#include "output/shortest_number.hpp"

#include <charconv>

namespace velinterp {

namespace {

// Room for the longest shortest form of a double, 24 bytes as in "-2.2250738585072014e-308".
constexpr std::size_t NUMBER_TEXT_CAPACITY = 32;

}  // namespace

void append_shortest_number(std::string& out, double value) {
  char text[NUMBER_TEXT_CAPACITY];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

}  // namespace velinterp
