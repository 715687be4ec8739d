#include "output/svg_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/cp437.hpp"

namespace velinterp {

namespace {

std::string_view xml_entity(char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return {};
  }
}

// Hundredths of a pixel are far below what a screen shows.
constexpr double NUMBER_RESOLUTION = 100.0;

}  // namespace

void append_svg_text(std::string& out, std::string_view cp437_text) {
  for (const char byte : cp437_text) {
    const std::string_view entity = xml_entity(byte);
    if (!entity.empty())
      out += entity;
    else
      append_cp437_glyph(out, static_cast<std::uint8_t>(byte));
  }
}

void append_svg_number(std::string& out, double value) {
  double rounded = std::round(value * NUMBER_RESOLUTION) / NUMBER_RESOLUTION;
  if (rounded == 0.0)
    rounded = 0.0;  // no "-0"
  // Fixed notation, as every SVG reader takes it; room for the largest double.
  char digits[400];
  const auto result =
      std::to_chars(std::begin(digits), std::end(digits), rounded, std::chars_format::fixed);
  out.append(digits, result.ptr);
}

}  // namespace velinterp
