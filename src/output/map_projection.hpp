// Where a place on the earth stands on the map: plate carrée (equidistant cylindrical) true
// to scale along the meridians and along the map's middle parallel, so that a degree of
// longitude counts cos(middle latitude) degrees of latitude. Over a regional extent distances
// then read alike in every direction.
#pragma once

namespace velinterp {

// Decimal degrees, positive north and east.
struct GeoPoint {
  double latitude = 0.0;
  double longitude = 0.0;
};

// The part of the earth a map shows, in degrees. west < east; a map across the date line has
// its east edge beyond 180 (170 to 190 for ten degrees either side).
struct MapExtent {
  double south = 0.0;
  double north = 0.0;
  double west = 0.0;
  double east = 0.0;
};

// px from the top left of the picture, y downwards.
struct MapPixel {
  double x = 0.0;
  double y = 0.0;
};

class MapProjection {
 public:
  MapProjection() = default;
  // The extent drawn as large as fits into max_width by max_height px, its top left corner
  // at origin.
  MapProjection(const MapExtent& extent, MapPixel origin, double max_width, double max_height);

  MapPixel project(GeoPoint place) const;
  // The same without moving the longitude by whole turns: for outlines whose longitudes run
  // on past 180, drawn once more a turn east or west where the map needs them.
  MapPixel project_as_is(GeoPoint place) const;
  // The longitude moved by whole turns to lie in [west, west + 360).
  double longitude_on_map(double longitude) const;
  bool shows(GeoPoint place) const;

  const MapExtent& extent() const { return extent_; }
  MapPixel origin() const { return origin_; }
  double width() const { return width_; }                          // px
  double height() const { return height_; }                        // px
  double pixels_per_degree() const { return pixels_per_degree_; }  // along a meridian
  double longitude_factor() const { return longitude_factor_; }    // cos(middle latitude)

 private:
  MapExtent extent_;
  MapPixel origin_;
  double longitude_factor_ = 1.0;
  double pixels_per_degree_ = 1.0;
  double width_ = 0.0;
  double height_ = 0.0;
};

// cos(middle latitude) of an extent, kept above a floor so that a map near a pole stays a map.
double longitude_factor_of(const MapExtent& extent);

}  // namespace velinterp
