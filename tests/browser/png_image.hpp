// A PNG picture read back into pixels, to probe the colours a browser drew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "output/map_style.hpp"

namespace velinterp::test_support {

class PngImage {
 public:
  // Throws std::runtime_error when the file is no readable PNG.
  explicit PngImage(const std::filesystem::path& file);

  int width() const { return width_; }
  int height() const { return height_; }
  // The colour of the pixel at column x, row y (0-based); paper white outside the picture.
  MapColour at(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

// The largest difference in any of red, green and blue.
int colour_distance(MapColour a, MapColour b);

}  // namespace velinterp::test_support
