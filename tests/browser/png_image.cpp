/*
 * Decodes a PNG with libpng's simplified API into one packed RGB buffer that at() indexes row by
 * row. The begin call must come first, as it fills in the width and height that size the buffer.
 */
#include "browser/png_image.hpp"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace velinterp::test_support {

PngImage::PngImage(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0)
    throw std::runtime_error("cannot read " + file.string() + ": " + image.message);
  // The format is set before the size is computed, since PNG_IMAGE_SIZE counts bytes by it: three
  // a pixel.
  image.format = PNG_FORMAT_RGB;
  rgb_.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb_.data(), 0, nullptr) == 0)
    throw std::runtime_error("cannot decode " + file.string() + ": " + image.message);
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
}

MapColour PngImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return MAP_PAPER_COLOUR;
  // In a picture 100 wide, pixel (2, 1) starts at byte (1 * 100 + 2) * 3 = 306.
  const std::size_t offset = (static_cast<std::size_t>(y) * width_ + x) * 3;
  return {rgb_[offset], rgb_[offset + 1], rgb_[offset + 2]};
}

int colour_distance(MapColour a, MapColour b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

}  // namespace velinterp::test_support
