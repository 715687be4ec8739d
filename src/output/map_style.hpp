// The colours and sizes of the velocity map. Each kind of mark has a colour of its own, so
// that a reader (and a test probing a rendered picture) tells them apart at a glance.
#pragma once

#include <cstdint>

namespace velinterp {

struct MapColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

inline constexpr MapColour MAP_PAPER_COLOUR{255, 255, 255};
inline constexpr MapColour MAP_SEA_COLOUR{234, 242, 248};
inline constexpr MapColour MAP_LAND_COLOUR{243, 239, 228};
// The ground of a map too small for the coastlines: neither land nor sea.
inline constexpr MapColour MAP_PLAIN_COLOUR{247, 247, 245};
inline constexpr MapColour MAP_COASTLINE_COLOUR{70, 110, 140};
inline constexpr MapColour MAP_GRATICULE_COLOUR{196, 208, 218};
inline constexpr MapColour MAP_FRAME_COLOUR{60, 60, 60};
inline constexpr MapColour MAP_TEXT_COLOUR{20, 20, 20};
inline constexpr MapColour MAP_GRID_ARROW_COLOUR{150, 150, 150};
inline constexpr MapColour MAP_STATION_COLOUR{215, 25, 28};
inline constexpr MapColour MAP_STATION_ARROW_COLOUR{16, 64, 160};
inline constexpr MapColour MAP_NO_GRID_COLOUR{240, 140, 0};

inline constexpr double MAP_STATION_RADIUS = 4.5;         // px
inline constexpr double MAP_NO_GRID_RADIUS = 5.5;         // px, a ring with a cross
inline constexpr double MAP_ARROW_WIDTH = 2.0;            // px, the shaft
inline constexpr double MAP_ARROW_HEAD_LENGTH = 11.0;     // px
inline constexpr double MAP_ARROW_HEAD_HALF_WIDTH = 4.5;  // px
inline constexpr double MAP_GRID_ARROW_WIDTH = 1.0;       // px
inline constexpr double MAP_COASTLINE_WIDTH = 1.2;        // px
inline constexpr double MAP_TITLE_FONT_SIZE = 17.0;       // px
inline constexpr double MAP_SUBTITLE_FONT_SIZE = 13.0;    // px
inline constexpr double MAP_LABEL_FONT_SIZE = 11.0;       // px

}  // namespace velinterp
