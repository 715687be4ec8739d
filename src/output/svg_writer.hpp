// Markup of an SVG document written into a string: elements with numeric and colour
// attributes, and texts of the run (code page 437 bytes) escaped as XML.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "output/map_projection.hpp"
#include "output/map_style.hpp"

namespace velinterp {

class SvgWriter {
 public:
  explicit SvgWriter(std::string& out) : out_(out) {}

  void raw(std::string_view markup) { out_ += markup; }
  void text(std::string_view cp437_text);
  void number(double value);
  void colour(MapColour colour);
  // ` name="value"`
  void attribute(std::string_view name, double value);
  void attribute(std::string_view name, MapColour value);
  void attribute(std::string_view name, std::string_view value);
  // Path data: "M x,y L x,y ..." and, for a closed shape, "Z".
  void path_points(std::span<const MapPixel> points, bool closed);

 private:
  std::string& out_;
};

}  // namespace velinterp
