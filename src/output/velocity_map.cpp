/*
 * Turns stations and grid nodes into a complete SVG map in two passes. The first settles the
 * layout: it projects an extent around the stations, sets one scale for station and grid arrows,
 * widens the extent while station arrows reach out of the frame, then fixes picture size and line
 * spacing. The second writes layer after layer into one string and only reads that layout. Both
 * passes share the small tests for what lies on the earth, moves or shows, so the scale fits what
 * is drawn. Positions are pixels with y growing downwards.
 */
#include "output/velocity_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "output/land_outlines.hpp"
#include "output/map_clipping.hpp"
#include "output/map_extent.hpp"
#include "output/map_graticule.hpp"
#include "output/map_labels.hpp"
#include "output/map_style.hpp"
#include "output/map_thinning.hpp"
#include "output/svg_writer.hpp"

namespace velinterp {

namespace {

// The picture: the map in a plot area of at most this size, with room around it for the
// titles above, the degree labels at the sides and the legend below.
constexpr double PLOT_MAX_WIDTH = 960.0;
constexpr double PLOT_MAX_HEIGHT = 680.0;
constexpr double PLOT_LEFT = 72.0;
constexpr double PLOT_RIGHT = 40.0;
constexpr double PLOT_TOP = 72.0;
constexpr double PLOT_BOTTOM = 88.0;
// A narrower map keeps its own size and is centred in a picture this wide.
constexpr double SMALLEST_PICTURE_WIDTH = 720.0;
constexpr double TITLE_BASELINE = 30.0;
constexpr double SUBTITLE_BASELINE = 52.0;

// The longest station arrow: a tenth of the plot's smaller side, within these bounds.
constexpr double LONGEST_ARROW_PART = 0.1;
constexpr double LONGEST_ARROW_MIN = 40.0;  // px
constexpr double LONGEST_ARROW_MAX = 80.0;  // px
// Arrow scale when no station or grid node moves at all.
constexpr double RESTING_SPEED = 0.001;  // m/a
constexpr double MM_PER_M = 1000.0;
// Room kept between an arrow's tip and the frame.
constexpr double ARROW_ROOM = 8.0;  // px
// At most this many widenings, so the layout is tried up to four times. Each widening changes the
// projection and with it the arrows, which is why one correction may not be enough.
constexpr int EXTENT_WIDENINGS = 3;

// Grid nodes stand at least this far apart, and as far as their longest arrow.
constexpr double GRID_CELL_MIN = 26.0;   // px
// Upper bound for the cell, so that one very fast node does not thin the whole grid down to a few
// arrows.
constexpr double GRID_CELL_MAX = 120.0;  // px
constexpr double GRID_NODE_RADIUS = 1.3;
constexpr double GRID_ARROW_HEAD_LENGTH = 6.0;
constexpr double GRID_ARROW_HEAD_HALF_WIDTH = 2.5;

constexpr double LATITUDE_LINE_SPACING = 50.0;   // px at least
constexpr double LONGITUDE_LINE_SPACING = 90.0;  // px at least
constexpr double GRATICULE_WIDTH = 0.7;
constexpr double GRATICULE_LABEL_FONT_SIZE = 11.0;
// The land outlines are generalised to some ten kilometres: on a smaller map they would
// put the coast visibly in the wrong place, so such a map shows none.
constexpr double SMALLEST_MAP_WITH_COASTLINES_DEG = 1.0;
// Outlines are cut a little outside the frame, so no cut edge shows.
constexpr double CLIP_ROOM = 2.0;

// Text widths are estimated, the font being the viewer's: an average character this many em.
constexpr double CHARACTER_WIDTH_EM = 0.64;
// Titles are mostly small letters, narrower.
constexpr double TITLE_CHARACTER_WIDTH_EM = 0.56;
constexpr double LABEL_HEIGHT_EM = 1.1;
// Counts the ellipsis: a name of 30 characters is drawn as its first 23 and the ellipsis.
constexpr std::size_t LONGEST_NAME_SHOWN = 24;  // characters
// Beyond this many stations on the map, names would only crowd it.
constexpr std::size_t MOST_NAMED_STATIONS = 400;
// This and the degree sign are UTF-8 already and must be written with raw(). text() would take
// each of their bytes for a code page 437 character.
constexpr std::string_view ELLIPSIS = "\u2026";
constexpr std::string_view DEGREE_SIGN = "\u00b0";

constexpr double LEGEND_OFFSET = 54.0;  // px below the frame
constexpr double LEGEND_GAP = 22.0;     // px between legend entries
constexpr double CREDIT_FONT_SIZE = 10.0;

// A velocity with a NaN or infinite part counts as speed 0. It then gets no arrow and cannot spoil
// the maximum from which the arrow scale is derived.
double speed_of(double north, double east) {
  const double speed = std::hypot(north, east);
  return std::isfinite(speed) ? speed : 0.0;
}

// Longitude needs only to be finite, since it may be given in any turn, while a latitude beyond a
// pole has no place on the map.
bool on_earth(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0;
}

bool on_earth(const MapStation& station) {
  return on_earth(station.latitude, station.longitude);
}

// The scale, the overflow and the drawing all ask this one test, so a station that is skipped in
// one is skipped in the others. Its speed is finite and above zero, which keeps the arrow's offset
// usable.
bool has_arrow(const MapStation& station) {
  return on_earth(station) && station.grid_points > 0 &&
         speed_of(station.north, station.east) > 0.0;
}

GeoPoint place_of(const MapStation& station) {
  return {station.latitude, station.longitude};
}

std::vector<GeoPoint> station_places(const MapContent& content) {
  std::vector<GeoPoint> places;
  for (const MapStation& station : content.stations)
    if (on_earth(station))
      places.push_back(place_of(station));
  return places;
}

// Returns 0 when no station has an arrow, which layout_velocity_map takes as the sign to look at
// the grid instead.
double fastest_station(const MapContent& content) {
  double fastest = 0.0;
  for (const MapStation& station : content.stations)
    if (has_arrow(station))
      fastest = std::max(fastest, speed_of(station.north, station.east));
  return fastest;
}

// The position is checked before the projection sees it. write_grid_velocities uses the same test,
// so the nodes that can set the scale are the nodes that can be drawn.
bool grid_node_shown(const MapGridNode& node, const MapProjection& projection) {
  return on_earth(node.latitude, node.longitude) &&
         projection.shows({node.latitude, node.longitude});
}

double fastest_grid_node(const MapContent& content, const MapProjection& projection) {
  double fastest = 0.0;
  for (const MapGridNode& node : content.grid_nodes)
    if (grid_node_shown(node, projection))
      fastest = std::max(fastest, speed_of(node.north, node.east));
  return fastest;
}

// The largest of 1, 2 and 5 times a power of ten not above the value.
double round_speed_below(double value) {
  // For 37 the power is 10: 50 is too large, 20 fits, so the result is 20. The steps must run from
  // large to small, and the value must be above zero for the logarithm.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= value)
      return step * power;
  return power;
}

// North is negated because pixel y grows downwards. At 2000 px per m/a, 0.01 north and 0.02 east
// give the offset (40, -20), right and up.
MapPixel arrow_offset(double north, double east, double pixels_per_metre_per_year) {
  return {east * pixels_per_metre_per_year, -north * pixels_per_metre_per_year};
}

// The projection's origin is the top left corner of the plot, so width and height are added to
// reach the right and bottom edges.
PixelBox frame_of(const MapProjection& projection) {
  const MapPixel origin = projection.origin();
  return {origin.x, origin.y, origin.x + projection.width(), origin.y + projection.height()};
}

// How far, in px, the stations' arrows reach out of the frame on each side.
PixelBox arrow_overflow(const MapContent& content, const MapProjection& projection,
                        double pixels_per_metre_per_year) {
  const PixelBox frame = frame_of(projection);
  PixelBox overflow;
  for (const MapStation& station : content.stations) {
    if (!has_arrow(station))
      continue;
    const MapPixel at = projection.project(place_of(station));
    const MapPixel offset = arrow_offset(station.north, station.east, pixels_per_metre_per_year);
    const MapPixel tip{at.x + offset.x, at.y + offset.y};
    // A tip closer to the frame than ARROW_ROOM already counts as outside: 5 px short of the right
    // edge gives an overflow of 3. The maximum over the stations keeps the worst arrow on each
    // side.
    overflow.left = std::max(overflow.left, frame.left + ARROW_ROOM - tip.x);
    overflow.right = std::max(overflow.right, tip.x + ARROW_ROOM - frame.right);
    overflow.top = std::max(overflow.top, frame.top + ARROW_ROOM - tip.y);
    overflow.bottom = std::max(overflow.bottom, tip.y + ARROW_ROOM - frame.bottom);
  }
  return overflow;
}

// Converts the overflow in px to degrees and moves each side of the extent outwards by it. With 20
// px per degree and a longitude factor of 0.5, a degree of longitude is 10 px wide, so 30 px on
// the left move the west side by 3 degrees.
MapExtent widened(const MapProjection& projection, const PixelBox& overflow) {
  const double per_degree = projection.pixels_per_degree();
  const double per_degree_of_longitude = per_degree * projection.longitude_factor();
  MapExtent extent = projection.extent();
  extent.south = std::max(extent.south - overflow.bottom / per_degree, -90.0);
  extent.north = std::min(extent.north + overflow.top / per_degree, 90.0);
  const double west = extent.west - overflow.left / per_degree_of_longitude;
  const double east = extent.east + overflow.right / per_degree_of_longitude;
  // A full turn or more would show places twice, so the extent becomes exactly one turn. Below
  // that, west and east may pass 180 degrees, which turns_shown allows for with its shifts.
  if (east - west >= 360.0) {
    extent.west = -180.0;
    extent.east = 180.0;
  } else {
    extent.west = west;
    extent.east = east;
  }
  return extent;
}

// Text estimated width, px.
double text_width(std::size_t characters, double font_size) {
  return static_cast<double>(characters) * CHARACTER_WIDTH_EM * font_size;
}

double title_width(std::size_t characters, double font_size) {
  return static_cast<double>(characters) * TITLE_CHARACTER_WIDTH_EM * font_size;
}

// The width is raised to zero first, because converting a negative double to an unsigned type is
// undefined. The fraction is dropped, so a character that fits only in part is not counted.
std::size_t title_characters_fitting(double width, double font_size) {
  return static_cast<std::size_t>(std::max(width, 0.0) / (TITLE_CHARACTER_WIDTH_EM * font_size));
}

constexpr std::string_view INTERPOLATED_FROM = "Interpolated from ";

// A text that is too long loses one character more than needed, which leaves room for the ellipsis
// the caller adds. Bytes are characters here, so no character is split. The result points into the
// argument, and a limit of 0 gives an empty text.
std::string_view cut_text(std::string_view cp437_text, std::size_t most) {
  return cp437_text.size() <= most ? cp437_text : cp437_text.substr(0, most > 0 ? most - 1 : 0);
}

// The map drawn layer after layer, each over the ones before.
class MapDrawing {
 public:
  // The content and the layout are kept by reference, and the projection is a part of the layout,
  // so all of them must outlive the drawing.
  MapDrawing(std::string& out, const MapContent& content, const VelocityMapLayout& layout)
      : svg_(out),
        content_(content),
        layout_(layout),
        projection_(layout.projection),
        frame_(frame_of(layout.projection)) {}

  // The order is the stacking order, as later elements cover earlier ones: the sea must come
  // before the land and the graticule. write_legend also relies on write_grid_velocities having
  // set grid_shown_.
  void draw() {
    write_document_start();
    write_land_and_sea();
    write_graticule();
    write_grid_velocities();
    write_frame_and_degree_labels();
    write_stations();
    write_titles();
    write_legend();
    svg_.raw("</svg>\n");
  }

 private:
  void write_document_start();
  void write_land_and_sea();
  void write_land(const std::vector<LandOutline>& outlines);
  void write_coastlines(const std::vector<LandOutline>& outlines);
  void write_graticule();
  void write_grid_velocities();
  void write_frame_and_degree_labels();
  void write_stations();
  void write_station_names(const std::vector<MapSegment>& arrows);
  void write_titles();
  void write_legend();
  double write_legend_entry_text(double x, double y, std::string_view text);
  void write_arrow(MapPixel from, MapPixel offset, MapColour colour, double shaft_width,
                   double head_length, double head_half_width);
  void write_station_marker(MapPixel at);
  void write_no_grid_marker(MapPixel at);
  // Leaves the start tag open, so that callers can add an anchor or a stroke; each must then write
  // the closing bracket before its text.
  void start_text(double x, double y, double font_size, MapColour colour);

  // The longitudes by which an outline of these bounds is moved to show on the map.
  std::vector<double> turns_shown(const MapExtent& bounds) const;
  std::vector<MapPixel> projected(const std::vector<GeoPoint>& points, double shift) const;
  PixelBox clip_box() const {
    return {frame_.left - CLIP_ROOM, frame_.top - CLIP_ROOM, frame_.right + CLIP_ROOM,
            frame_.bottom + CLIP_ROOM};
  }

  SvgWriter svg_;
  const MapContent& content_;
  const VelocityMapLayout& layout_;
  const MapProjection& projection_;
  const PixelBox frame_;
  // Set once a grid node is drawn; the legend explains the grid arrow only then.
  bool grid_shown_ = false;
};

void MapDrawing::write_document_start() {
  svg_.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"");
  svg_.attribute("width", layout_.picture_width);
  svg_.attribute("height", layout_.picture_height);
  // The view box repeats width and height, so one unit of the drawing is one px of the picture and
  // layout values can be written unchanged. Its quote is closed by the raw text after the second
  // number.
  svg_.raw(" viewBox=\"0 0 ");
  svg_.number(layout_.picture_width);
  svg_.raw(" ");
  svg_.number(layout_.picture_height);
  svg_.raw("\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\">\n<title>");
  svg_.text(content_.heading);
  svg_.raw(" - ");
  svg_.text(content_.title);
  svg_.raw("</title>\n<rect x=\"0\" y=\"0\"");
  svg_.attribute("width", layout_.picture_width);
  svg_.attribute("height", layout_.picture_height);
  svg_.attribute("fill", MAP_PAPER_COLOUR);
  // write_grid_velocities refers to this clip path by its id, so the two names must stay equal.
  svg_.raw("/>\n<defs><clipPath id=\"frame\"><rect");
  svg_.attribute("x", frame_.left);
  svg_.attribute("y", frame_.top);
  svg_.attribute("width", projection_.width());
  svg_.attribute("height", projection_.height());
  svg_.raw("/></clipPath></defs>\n");
}

std::vector<double> MapDrawing::turns_shown(const MapExtent& bounds) const {
  std::vector<double> shifts;
  const MapExtent& extent = projection_.extent();
  if (bounds.north < extent.south || bounds.south > extent.north)
    return shifts;
  // The extent may pass 180 degrees while an outline keeps its own longitudes. For a map from 170
  // to 190, an outline from -180 to -170 shows only when shifted by 360, as 180 to 190. On a wide
  // map more than one shift can apply, and the outline is drawn once for each.
  for (const double shift : {-360.0, 0.0, 360.0})
    if (bounds.west + shift <= extent.east && bounds.east + shift >= extent.west)
      shifts.push_back(shift);
  return shifts;
}

std::vector<MapPixel> MapDrawing::projected(const std::vector<GeoPoint>& points,
                                            double shift) const {
  std::vector<MapPixel> pixels;
  // Two places more than the points, for the corners at the pole that write_land adds.
  pixels.reserve(points.size() + 2);
  for (const GeoPoint& point : points)
    pixels.push_back(projection_.project_as_is({point.latitude, point.longitude + shift}));
  return pixels;
}

// Both sides are compared in degrees of latitude, hence the longitude factor: 1.5 degrees of
// longitude at a factor of 0.5 count as 0.75, so such a map has no coast. The credit in
// write_legend asks this test too and so agrees with the picture.
bool coastlines_shown(const MapProjection& projection) {
  const MapExtent& extent = projection.extent();
  const double ground_height = extent.north - extent.south;
  const double ground_width = (extent.east - extent.west) * projection.longitude_factor();
  return std::min(ground_height, ground_width) >= SMALLEST_MAP_WITH_COASTLINES_DEG;
}

void MapDrawing::write_land_and_sea() {
  const bool coastlines = coastlines_shown(projection_);
  svg_.raw("<rect");
  svg_.attribute("x", frame_.left);
  svg_.attribute("y", frame_.top);
  svg_.attribute("width", projection_.width());
  svg_.attribute("height", projection_.height());
  // Without coastlines the ground has a neutral colour, since a sea colour would claim water where
  // land may lie.
  svg_.attribute("fill", coastlines ? MAP_SEA_COLOUR : MAP_PLAIN_COLOUR);
  svg_.raw("/>\n");
  if (!coastlines)
    return;
  const std::vector<LandOutline> outlines = land_outlines();
  write_land(outlines);
  write_coastlines(outlines);
}

void MapDrawing::write_land(const std::vector<LandOutline>& outlines) {
  // All outlines go into one path, so that with the even-odd rule an outline inside another leaves
  // a hole instead of being filled over.
  svg_.raw("<path fill-rule=\"evenodd\"");
  svg_.attribute("fill", MAP_LAND_COLOUR);
  svg_.raw(" d=\"");
  for (const LandOutline& outline : outlines) {
    for (const double shift : turns_shown(outline.bounds)) {
      std::vector<MapPixel> polygon = projected(outline.points, shift);
      if (outline.round_south_pole) {
        // An outline round the pole is open at the map's edge. It is closed down to latitude -90
        // under its last point, then along the bottom to under its first; in the other order the
        // polygon would cross itself.
        polygon.push_back(
            projection_.project_as_is({-90.0, outline.points.back().longitude + shift}));
        polygon.push_back(
            projection_.project_as_is({-90.0, outline.points.front().longitude + shift}));
      }
      const std::vector<MapPixel> inside = clip_polygon(polygon, clip_box());
      if (!inside.empty())
        svg_.path_points(inside, true);
    }
  }
  svg_.raw("\"/>\n");
}

// The lines are clipped as open polylines, without the corners at the pole, so the edges that only
// close the fill are never stroked as coast. An outline that leaves the frame and returns gives
// several pieces, each with its own start.
void MapDrawing::write_coastlines(const std::vector<LandOutline>& outlines) {
  svg_.raw("<path fill=\"none\" stroke-linejoin=\"round\"");
  svg_.attribute("stroke", MAP_COASTLINE_COLOUR);
  svg_.attribute("stroke-width", MAP_COASTLINE_WIDTH);
  svg_.raw(" d=\"");
  for (const LandOutline& outline : outlines)
    for (const double shift : turns_shown(outline.bounds))
      for (const std::vector<MapPixel>& piece :
           clip_polyline(projected(outline.points, shift), clip_box()))
        svg_.path_points(piece, false);
  svg_.raw("\"/>\n");
}

void MapDrawing::write_graticule() {
  const MapExtent& extent = projection_.extent();
  svg_.raw("<path fill=\"none\"");
  svg_.attribute("stroke", MAP_GRATICULE_COLOUR);
  svg_.attribute("stroke-width", GRATICULE_WIDTH);
  svg_.raw(" d=\"");
  for (const double latitude :
       graticule_values(extent.south, extent.north, layout_.latitude_step)) {
    // Only y is used, so the longitude passed in does not matter; for the meridians below it is
    // the latitude that is ignored. Lines run from frame edge to frame edge and need no clipping.
    const double y = projection_.project_as_is({latitude, extent.west}).y;
    const MapPixel line[] = {{frame_.left, y}, {frame_.right, y}};
    svg_.path_points(line, false);
  }
  for (const double longitude :
       graticule_values(extent.west, extent.east, layout_.longitude_step)) {
    const double x = projection_.project_as_is({extent.south, longitude}).x;
    const MapPixel line[] = {{x, frame_.top}, {x, frame_.bottom}};
    svg_.path_points(line, false);
  }
  svg_.raw("\"/>\n");
}

void MapDrawing::write_grid_velocities() {
  std::vector<MapPixel> pixels;
  // Runs in step with pixels: an index from thin_to_cells picks the node and its place in both, so
  // the two must be filled together.
  std::vector<const MapGridNode*> nodes;
  double fastest = 0.0;
  for (const MapGridNode& node : content_.grid_nodes) {
    if (!grid_node_shown(node, projection_))
      continue;
    nodes.push_back(&node);
    pixels.push_back(projection_.project({node.latitude, node.longitude}));
    fastest = std::max(fastest, speed_of(node.north, node.east));
  }
  if (nodes.empty())
    return;
  grid_shown_ = true;
  // The cell is as wide as the longest grid arrow, within the bounds: 50 px of arrow give cells of
  // 50, 10 px give 26 and 300 px give 120. The fastest node counts even if thinning then drops it.
  const double cell =
      std::clamp(fastest * layout_.pixels_per_metre_per_year, GRID_CELL_MIN, GRID_CELL_MAX);
  // The layout makes room for station arrows only, so grid arrows may cross the frame and are cut
  // there.
  svg_.raw("<g clip-path=\"url(#frame)\">\n");
  for (const std::size_t kept : thin_to_cells(pixels, projection_.origin(), cell)) {
    const MapGridNode& node = *nodes[kept];
    svg_.raw("<circle");
    svg_.attribute("cx", pixels[kept].x);
    svg_.attribute("cy", pixels[kept].y);
    svg_.attribute("r", GRID_NODE_RADIUS);
    svg_.attribute("fill", MAP_GRID_ARROW_COLOUR);
    svg_.raw("/>");
    // write_arrow ends the line itself, even for an arrow too short to draw; a resting node needs
    // the line end from here.
    if (speed_of(node.north, node.east) > 0.0)
      write_arrow(pixels[kept],
                  arrow_offset(node.north, node.east, layout_.pixels_per_metre_per_year),
                  MAP_GRID_ARROW_COLOUR, MAP_GRID_ARROW_WIDTH, GRID_ARROW_HEAD_LENGTH,
                  GRID_ARROW_HEAD_HALF_WIDTH);
    else
      svg_.raw("\n");
  }
  svg_.raw("</g>\n");
}

void MapDrawing::start_text(double x, double y, double font_size, MapColour colour) {
  svg_.raw("<text");
  svg_.attribute("x", x);
  svg_.attribute("y", y);
  svg_.attribute("font-size", font_size);
  svg_.attribute("fill", colour);
}

void MapDrawing::write_frame_and_degree_labels() {
  svg_.raw("<rect fill=\"none\" stroke-width=\"1\"");
  svg_.attribute("x", frame_.left);
  svg_.attribute("y", frame_.top);
  svg_.attribute("width", projection_.width());
  svg_.attribute("height", projection_.height());
  svg_.attribute("stroke", MAP_FRAME_COLOUR);
  svg_.raw("/>\n");
  const MapExtent& extent = projection_.extent();
  // The same range and step as in write_graticule give the same values, so each line gets its
  // label. The 4 px lower the baseline, which brings the middle of the digits to the line.
  for (const double latitude :
       graticule_values(extent.south, extent.north, layout_.latitude_step)) {
    const double y = projection_.project_as_is({latitude, extent.west}).y;
    start_text(frame_.left - 6.0, y + 4.0, GRATICULE_LABEL_FONT_SIZE, MAP_TEXT_COLOUR);
    svg_.raw(" text-anchor=\"end\">");
    svg_.raw(latitude_label(latitude, layout_.latitude_step));
    svg_.raw("</text>\n");
  }
  for (const double longitude :
       graticule_values(extent.west, extent.east, layout_.longitude_step)) {
    const double x = projection_.project_as_is({extent.south, longitude}).x;
    start_text(x, frame_.bottom + 16.0, GRATICULE_LABEL_FONT_SIZE, MAP_TEXT_COLOUR);
    svg_.raw(" text-anchor=\"middle\">");
    svg_.raw(longitude_label(longitude, layout_.longitude_step));
    svg_.raw("</text>\n");
  }
}

// An arrow from a point along a pixel offset: a shaft and a filled head whose tip is the
// arrow's end.
void MapDrawing::write_arrow(MapPixel from, MapPixel offset, MapColour colour, double shaft_width,
                             double head_length, double head_half_width) {
  const double length = std::hypot(offset.x, offset.y);
  // Below half a pixel there is nothing to see, and the direction would come from a division by
  // almost zero. Written as a negation, the test also catches NaN.
  if (!(length > 0.5)) {
    svg_.raw("\n");
    return;
  }
  // A short arrow gets a smaller head, so some shaft stays visible: 5 px of length allow a head of
  // 3 px. The half width shrinks with it and keeps the head's shape.
  head_length = std::min(head_length, 0.6 * length);
  head_half_width = std::min(head_half_width, 0.45 * head_length + 0.5 * shaft_width);
  // The unit vector along the arrow; (-uy, ux) is square to it and gives the head's corners. For
  // the offset (30, -40) it is (0.6, -0.8), so a head 6 px long has its base 3.6 px left of the
  // tip and 4.8 px below it.
  const double ux = offset.x / length;
  const double uy = offset.y / length;
  const MapPixel tip{from.x + offset.x, from.y + offset.y};
  const MapPixel base{tip.x - ux * head_length, tip.y - uy * head_length};
  svg_.raw("<line");
  svg_.attribute("x1", from.x);
  svg_.attribute("y1", from.y);
  // The shaft reaches half a pixel into the head, so no seam shows between them.
  svg_.attribute("x2", base.x + ux * 0.5);
  svg_.attribute("y2", base.y + uy * 0.5);
  svg_.attribute("stroke", colour);
  svg_.attribute("stroke-width", shaft_width);
  svg_.raw("/><path");
  svg_.attribute("fill", colour);
  svg_.raw(" d=\"");
  const MapPixel head[] = {tip,
                           {base.x - uy * head_half_width, base.y + ux * head_half_width},
                           {base.x + uy * head_half_width, base.y - ux * head_half_width}};
  svg_.path_points(head, true);
  svg_.raw("\"/>\n");
}

void MapDrawing::write_station_marker(MapPixel at) {
  svg_.raw("<circle");
  svg_.attribute("cx", at.x);
  svg_.attribute("cy", at.y);
  svg_.attribute("r", MAP_STATION_RADIUS);
  svg_.attribute("fill", MAP_STATION_COLOUR);
  svg_.attribute("stroke", MAP_PAPER_COLOUR);
  svg_.raw(" stroke-width=\"1\"/>\n");
}

// A ring with a cross: a station without grid point, so without velocity.
void MapDrawing::write_no_grid_marker(MapPixel at) {
  const double r = MAP_NO_GRID_RADIUS;
  // The factor is one over the square root of two, so the ends of the diagonal cross lie exactly
  // on the ring.
  const double arm = r * 0.7071067811865476;
  svg_.raw("<g fill=\"none\" stroke-width=\"2\"");
  svg_.attribute("stroke", MAP_NO_GRID_COLOUR);
  svg_.raw("><circle");
  svg_.attribute("cx", at.x);
  svg_.attribute("cy", at.y);
  svg_.attribute("r", r);
  svg_.raw("/><path d=\"");
  const MapPixel first[] = {{at.x - arm, at.y - arm}, {at.x + arm, at.y + arm}};
  const MapPixel second[] = {{at.x - arm, at.y + arm}, {at.x + arm, at.y - arm}};
  svg_.path_points(first, false);
  svg_.path_points(second, false);
  svg_.raw("\"/></g>\n");
}

void MapDrawing::write_stations() {
  // Shafts and tips of the arrows, handed on so that the names can be placed with regard to them.
  std::vector<MapSegment> arrows;
  for (const MapStation& station : content_.stations) {
    if (!has_arrow(station))
      continue;
    const MapPixel at = projection_.project(place_of(station));
    const MapPixel offset =
        arrow_offset(station.north, station.east, layout_.pixels_per_metre_per_year);
    write_arrow(at, offset, MAP_STATION_ARROW_COLOUR, MAP_ARROW_WIDTH, MAP_ARROW_HEAD_LENGTH,
                MAP_ARROW_HEAD_HALF_WIDTH);
    arrows.push_back({at, {at.x + offset.x, at.y + offset.y}});
  }
  // A second pass, so that every marker lies over all arrows, also those of neighbouring stations.
  // It takes in stations without an arrow too.
  for (const MapStation& station : content_.stations) {
    if (!on_earth(station))
      continue;
    const MapPixel at = projection_.project(place_of(station));
    if (station.grid_points > 0)
      write_station_marker(at);
    else
      write_no_grid_marker(at);
  }
  write_station_names(arrows);
}

void MapDrawing::write_station_names(const std::vector<MapSegment>& arrows) {
  std::vector<const MapStation*> named;
  std::vector<LabelRequest> requests;
  std::vector<PixelBox> markers;
  for (const MapStation& station : content_.stations) {
    if (!on_earth(station))
      continue;
    const MapPixel at = projection_.project(place_of(station));
    const double r = MAP_NO_GRID_RADIUS;
    // Both kinds of marker get a box with the ring's radius here, so the names are placed alike
    // for both.
    markers.push_back({at.x - r, at.y - r, at.x + r, at.y + r});
    const std::size_t characters = std::min(station.name.size(), LONGEST_NAME_SHOWN);
    // The scale of 1 leaves the offset in m/a: only its direction means something here, not its
    // length. A station without an arrow passes an empty offset.
    const MapPixel away =
        has_arrow(station) ? arrow_offset(station.north, station.east, 1.0) : MapPixel{};
    requests.push_back({at, text_width(characters, MAP_LABEL_FONT_SIZE),
                        LABEL_HEIGHT_EM * MAP_LABEL_FONT_SIZE, away});
    named.push_back(&station);
  }
  // Only stations on the earth count towards the limit: 400 are still named, 401 leave the map
  // without names. The return comes before the placing, which saves that work.
  if (named.size() > MOST_NAMED_STATIONS)
    return;
  // The labels come in the order of the requests, so index i is the same station in named. An
  // empty entry means that no place was found, and the name is left out.
  const std::vector<std::optional<PlacedLabel>> labels =
      place_labels(requests, markers, arrows, frame_);
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (!labels[i])
      continue;
    const PixelBox& box = labels[i]->box;
    const double baseline = box.bottom - 0.25 * MAP_LABEL_FONT_SIZE;
    // Box widths are estimates, so the text is anchored at the edge next to the station. A wider
    // or narrower font then moves the far end, not the gap to the marker.
    switch (labels[i]->side) {
      case LabelSide::right:
        start_text(box.left, baseline, MAP_LABEL_FONT_SIZE, MAP_TEXT_COLOUR);
        break;
      case LabelSide::left:
        start_text(box.right, baseline, MAP_LABEL_FONT_SIZE, MAP_TEXT_COLOUR);
        svg_.raw(" text-anchor=\"end\"");
        break;
      case LabelSide::above:
      case LabelSide::below:
        start_text(0.5 * (box.left + box.right), baseline, MAP_LABEL_FONT_SIZE, MAP_TEXT_COLOUR);
        svg_.raw(" text-anchor=\"middle\"");
        break;
    }
    svg_.attribute("stroke", MAP_PAPER_COLOUR);
    // The paper-coloured stroke is painted before the fill and makes a halo, which keeps the name
    // readable over lines; without paint-order it would cover the letters.
    svg_.raw(" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\">");
    const std::string_view name = named[i]->name;
    svg_.text(cut_text(name, LONGEST_NAME_SHOWN));
    if (name.size() > LONGEST_NAME_SHOWN)
      svg_.raw(ELLIPSIS);
    svg_.raw("</text>\n");
  }
}

void MapDrawing::write_titles() {
  const double room = layout_.picture_width - PLOT_LEFT - PLOT_RIGHT;
  const double middle = 0.5 * layout_.picture_width;
  start_text(middle, TITLE_BASELINE, MAP_TITLE_FONT_SIZE, MAP_TEXT_COLOUR);
  svg_.raw(" text-anchor=\"middle\" font-weight=\"bold\">");
  const std::size_t title_room = title_characters_fitting(room, MAP_TITLE_FONT_SIZE);
  svg_.text(cut_text(content_.heading, title_room));
  if (content_.heading.size() > title_room)
    svg_.raw(ELLIPSIS);
  svg_.raw("</text>\n");
  start_text(middle, SUBTITLE_BASELINE, MAP_SUBTITLE_FONT_SIZE, MAP_TEXT_COLOUR);
  svg_.raw(" text-anchor=\"middle\">");
  svg_.raw(INTERPOLATED_FROM);
  // The fixed words use up part of the line: if 100 characters fit, 82 are left for the title. The
  // maximum keeps the unsigned difference from wrapping round when not even those words fit.
  const std::size_t subtitle_room =
      std::max(title_characters_fitting(room, MAP_SUBTITLE_FONT_SIZE), INTERPOLATED_FROM.size()) -
      INTERPOLATED_FROM.size();
  svg_.text(cut_text(content_.title, subtitle_room));
  if (content_.title.size() > subtitle_room)
    svg_.raw(ELLIPSIS);
  svg_.raw("</text>\n");
}

// Returns where the next entry starts, so entries follow one another by estimated width. The text
// goes out unescaped and must hold no character with a meaning in XML.
double MapDrawing::write_legend_entry_text(double x, double y, std::string_view text) {
  start_text(x, y + 4.0, MAP_LABEL_FONT_SIZE, MAP_TEXT_COLOUR);
  svg_.raw(">");
  svg_.raw(text);
  svg_.raw("</text>\n");
  return x + text_width(text.size(), MAP_LABEL_FONT_SIZE) + LEGEND_GAP;
}

void MapDrawing::write_legend() {
  const double y = frame_.bottom + LEGEND_OFFSET;
  double x = frame_.left;
  // The sample arrow uses the map's own scale and can be compared with the stations: 20 mm/a at
  // 2000 px per m/a is 40 px long.
  const double length =
      layout_.scale_arrow_mm_per_year / MM_PER_M * layout_.pixels_per_metre_per_year;
  write_arrow({x, y}, {length, 0.0}, MAP_STATION_ARROW_COLOUR, MAP_ARROW_WIDTH,
              MAP_ARROW_HEAD_LENGTH, MAP_ARROW_HEAD_HALF_WIDTH);
  char speed[64];
  std::snprintf(speed, sizeof speed, "%g mm/a", layout_.scale_arrow_mm_per_year);
  x = write_legend_entry_text(x + length + 8.0, y, speed);

  write_station_marker({x + MAP_STATION_RADIUS, y});
  x = write_legend_entry_text(x + 2.0 * MAP_STATION_RADIUS + 6.0, y, "station");
  const bool any_without_grid =
      std::any_of(content_.stations.begin(), content_.stations.end(),
                  [](const MapStation& s) { return on_earth(s) && s.grid_points <= 0; });
  if (any_without_grid) {
    write_no_grid_marker({x + MAP_NO_GRID_RADIUS, y});
    std::string text = "no grid point within 1";
    text += DEGREE_SIGN;
    x = write_legend_entry_text(x + 2.0 * MAP_NO_GRID_RADIUS + 6.0, y, text);
  }
  if (grid_shown_) {
    // This arrow is only a sign with a fixed length of 24 px; its speed is not given.
    write_arrow({x, y}, {24.0, 0.0}, MAP_GRID_ARROW_COLOUR, MAP_GRID_ARROW_WIDTH,
                GRID_ARROW_HEAD_LENGTH, GRID_ARROW_HEAD_HALF_WIDTH);
    x = write_legend_entry_text(x + 30.0, y, "grid velocity");
  }
  // Stations without a usable position appear nowhere on the map, so their number is told here
  // instead of dropping them silently.
  const std::size_t off_map = std::count_if(content_.stations.begin(), content_.stations.end(),
                                            [](const MapStation& s) { return !on_earth(s); });
  if (off_map > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%zu station%s off the earth, not shown", off_map,
                  off_map == 1 ? "" : "s");
    write_legend_entry_text(x, y, text);
  }
  start_text(layout_.picture_width - 8.0, layout_.picture_height - 8.0, CREDIT_FONT_SIZE,
             MAP_GRID_ARROW_COLOUR);
  svg_.raw(coastlines_shown(projection_)
               ? " text-anchor=\"end\">Land: Natural Earth</text>\n"
               : " text-anchor=\"end\">No coastlines: Natural Earth 1:110m is too coarse for a "
                 "map this small</text>\n");
}

}  // namespace

VelocityMapLayout layout_velocity_map(const MapContent& content) {
  const std::vector<GeoPoint> places = station_places(content);
  VelocityMapLayout layout;
  MapExtent extent = extent_around(places);
  const double fastest_at_stations = fastest_station(content);
  // Each round projects the extent, derives the scale from it and checks the arrows. The loop
  // leaves before widening again, so projection and scale belong together; after the last round
  // arrows may still reach out.
  for (int widening = 0;; ++widening) {
    layout.projection =
        MapProjection(extent, {PLOT_LEFT, PLOT_TOP}, PLOT_MAX_WIDTH, PLOT_MAX_HEIGHT);
    const MapProjection& projection = layout.projection;
    // The stations set the scale; the grid does so only when no station moves, and RESTING_SPEED
    // when nothing does, so the division below has no zero divisor. The grid is searched anew in
    // each round, as a wider extent can show more nodes.
    double fastest = fastest_at_stations;
    if (fastest == 0.0)
      fastest = fastest_grid_node(content, projection);
    if (fastest == 0.0)
      fastest = RESTING_SPEED;
    const double longest_arrow =
        std::clamp(LONGEST_ARROW_PART * std::min(projection.width(), projection.height()),
                   LONGEST_ARROW_MIN, LONGEST_ARROW_MAX);
    // With a smaller side of 680 px the longest arrow is 68 px; at 0.034 m/a this gives 2000 px
    // per m/a and a scale arrow of 20 mm/a.
    layout.pixels_per_metre_per_year = longest_arrow / fastest;
    layout.scale_arrow_mm_per_year = round_speed_below(fastest * MM_PER_M);
    const PixelBox overflow = arrow_overflow(content, projection, layout.pixels_per_metre_per_year);
    const bool inside = overflow.left <= 0.0 && overflow.right <= 0.0 && overflow.top <= 0.0 &&
                        overflow.bottom <= 0.0;
    if (inside || widening == EXTENT_WIDENINGS)
      break;
    extent = widened(projection, overflow);
  }
  // Wide enough for the titles, if the page allows, the map in the middle; whole pixels, so
  // that the picture shows at its size without scaling.
  const double map_width = PLOT_LEFT + layout.projection.width() + PLOT_RIGHT;
  const double titles_width = PLOT_LEFT + PLOT_RIGHT +
                              std::max(title_width(content.heading.size(), MAP_TITLE_FONT_SIZE),
                                       title_width(INTERPOLATED_FROM.size() + content.title.size(),
                                                   MAP_SUBTITLE_FONT_SIZE));
  // The upper limit is 72 + 960 + 40 = 1072 px; titles that need more are cut in write_titles.
  layout.picture_width =
      std::ceil(std::clamp(std::max(map_width, titles_width), SMALLEST_PICTURE_WIDTH,
                           PLOT_LEFT + PLOT_MAX_WIDTH + PLOT_RIGHT));
  // The picture never gets narrower than the map with its margins, so the shift below cannot be
  // negative.
  layout.picture_width = std::max(layout.picture_width, std::ceil(map_width));
  if (layout.picture_width > map_width)
    layout.projection =
        MapProjection(layout.projection.extent(),
                      {PLOT_LEFT + 0.5 * (layout.picture_width - map_width), PLOT_TOP},
                      PLOT_MAX_WIDTH, PLOT_MAX_HEIGHT);
  const MapProjection& projection = layout.projection;
  layout.picture_height = std::ceil(PLOT_TOP + projection.height() + PLOT_BOTTOM);
  // The steps need the final projection. At 20 px per degree and a longitude factor of 0.5,
  // parallels need at least 2.5 degrees between them and meridians 9.
  layout.latitude_step = graticule_step(projection.pixels_per_degree(), LATITUDE_LINE_SPACING);
  layout.longitude_step = graticule_step(
      projection.pixels_per_degree() * projection.longitude_factor(), LONGITUDE_LINE_SPACING);
  return layout;
}

std::string render_velocity_map(const MapContent& content) {
  // The drawing keeps references to this layout and to the string, so both are locals that live
  // until it is done.
  const VelocityMapLayout layout = layout_velocity_map(content);
  std::string out;
  MapDrawing(out, content, layout).draw();
  return out;
}

}  // namespace velinterp
