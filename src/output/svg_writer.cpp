/*
 * Appends markup piece by piece to the caller's string, which must outlive the writer. Nothing is
 * buffered or checked, so calls must come in document order. Numbers and run texts pass through
 * the svg_text helpers.
 */
#include "output/svg_writer.hpp"

#include "output/svg_text.hpp"

namespace velinterp {

void SvgWriter::text(std::string_view cp437_text) {
  append_svg_text(out_, cp437_text);
}

void SvgWriter::number(double value) {
  append_svg_number(out_, value);
}

void SvgWriter::colour(MapColour colour) {
  static constexpr char HEX_DIGITS[] = "0123456789abcdef";
  out_ += '#';
  for (const std::uint8_t part : {colour.red, colour.green, colour.blue}) {
    out_ += HEX_DIGITS[part >> 4];
    out_ += HEX_DIGITS[part & 0xF];
  }
}

void SvgWriter::attribute(std::string_view name, double value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  number(value);
  out_ += '"';
}

void SvgWriter::attribute(std::string_view name, MapColour value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  colour(value);
  out_ += '"';
}

// The value is written unescaped, so it must already be valid inside quotes.
void SvgWriter::attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  out_ += value;
  out_ += '"';
}

void SvgWriter::path_points(std::span<const MapPixel> points, bool closed) {
  // Starting with M lets several calls share one path.
  char command = 'M';
  for (const MapPixel& point : points) {
    out_ += command;
    number(point.x);
    out_ += ',';
    number(point.y);
    command = 'L';
  }
  if (closed)
    out_ += 'Z';
}

}  // namespace velinterp
