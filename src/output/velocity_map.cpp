#include "output/velocity_map.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "output/map_extent.hpp"
#include "output/map_style.hpp"
#include "output/svg_text.hpp"

namespace velinterp {

namespace {

// The picture: the map in a plot area of at most this size, with room around it for the
// titles above, the degree labels at the sides and the legend below.
constexpr double PLOT_MAX_WIDTH = 960.0;
constexpr double PLOT_MAX_HEIGHT = 680.0;
constexpr double PLOT_LEFT = 64.0;
constexpr double PLOT_RIGHT = 36.0;
constexpr double PLOT_TOP = 72.0;
constexpr double PLOT_BOTTOM = 84.0;
constexpr double SMALLEST_PICTURE_WIDTH = 640.0;

// The longest station arrow: a tenth of the plot's smaller side, within these bounds.
constexpr double LONGEST_ARROW_PART = 0.1;
constexpr double LONGEST_ARROW_MIN = 36.0;  // px
constexpr double LONGEST_ARROW_MAX = 80.0;  // px
// Arrow scale when no station or grid node moves at all.
constexpr double RESTING_SPEED = 0.001;  // m/a
constexpr double MM_PER_M = 1000.0;

double speed_of(double north, double east) {
  const double speed = std::hypot(north, east);
  return std::isfinite(speed) ? speed : 0.0;
}

bool on_earth(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0;
}

std::vector<GeoPoint> station_places(const MapContent& content) {
  std::vector<GeoPoint> places;
  for (const MapStation& station : content.stations)
    if (on_earth(station.latitude, station.longitude))
      places.push_back({station.latitude, station.longitude});
  return places;
}

double fastest_station(const MapContent& content) {
  double fastest = 0.0;
  for (const MapStation& station : content.stations)
    if (station.grid_points > 0)
      fastest = std::max(fastest, speed_of(station.north, station.east));
  return fastest;
}

double fastest_grid_node(const MapContent& content, const MapProjection& projection) {
  double fastest = 0.0;
  for (const MapGridNode& node : content.grid_nodes)
    if (on_earth(node.latitude, node.longitude) &&
        projection.shows({node.latitude, node.longitude}))
      fastest = std::max(fastest, speed_of(node.north, node.east));
  return fastest;
}

// The largest of 1, 2 and 5 times a power of ten not above the value.
double round_speed_below(double value) {
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= value)
      return step * power;
  return power;
}

class SvgWriter {
 public:
  explicit SvgWriter(std::string& out) : out_(out) {}

  void number(double value) { append_svg_number(out_, value); }
  void text(std::string_view cp437) { append_svg_text(out_, cp437); }
  void raw(std::string_view markup) { out_ += markup; }
  void colour(MapColour c) {
    static constexpr char HEX[] = "0123456789abcdef";
    out_ += '#';
    for (const std::uint8_t part : {c.red, c.green, c.blue}) {
      out_ += HEX[part >> 4];
      out_ += HEX[part & 0xF];
    }
  }
  void attribute(std::string_view name, double value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    number(value);
    out_ += '"';
  }
  void attribute(std::string_view name, MapColour value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    colour(value);
    out_ += '"';
  }
  void point(MapPixel p) {
    number(p.x);
    out_ += ',';
    number(p.y);
  }

 private:
  std::string& out_;
};

void write_document_start(SvgWriter& svg, const VelocityMapLayout& layout) {
  svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"");
  svg.attribute("width", layout.picture_width);
  svg.attribute("height", layout.picture_height);
  svg.raw(" viewBox=\"0 0 ");
  svg.number(layout.picture_width);
  svg.raw(" ");
  svg.number(layout.picture_height);
  svg.raw("\" font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\">\n");
}

void write_document_title(SvgWriter& svg, const MapContent& content) {
  svg.raw("<title>");
  svg.text(content.heading);
  svg.raw(" - ");
  svg.text(content.title);
  svg.raw("</title>\n");
}

void write_paper(SvgWriter& svg, const VelocityMapLayout& layout) {
  svg.raw("<rect x=\"0\" y=\"0\"");
  svg.attribute("width", layout.picture_width);
  svg.attribute("height", layout.picture_height);
  svg.attribute("fill", MAP_PAPER_COLOUR);
  svg.raw("/>\n");
  const MapProjection& projection = layout.projection;
  svg.raw("<rect");
  svg.attribute("x", projection.origin().x);
  svg.attribute("y", projection.origin().y);
  svg.attribute("width", projection.width());
  svg.attribute("height", projection.height());
  svg.attribute("fill", MAP_SEA_COLOUR);
  svg.attribute("stroke", MAP_FRAME_COLOUR);
  svg.raw(" stroke-width=\"1\"/>\n");
}

void write_titles(SvgWriter& svg, const MapContent& content, const VelocityMapLayout& layout) {
  const double x = layout.projection.origin().x;
  svg.raw("<text");
  svg.attribute("x", x);
  svg.attribute("y", 30.0);
  svg.attribute("font-size", MAP_TITLE_FONT_SIZE);
  svg.attribute("fill", MAP_TEXT_COLOUR);
  svg.raw(" font-weight=\"bold\">");
  svg.text(content.heading);
  svg.raw("</text>\n<text");
  svg.attribute("x", x);
  svg.attribute("y", 52.0);
  svg.attribute("font-size", MAP_SUBTITLE_FONT_SIZE);
  svg.attribute("fill", MAP_TEXT_COLOUR);
  svg.raw(">Interpolated from ");
  svg.text(content.title);
  svg.raw("</text>\n");
}

// An arrow from a point along a pixel offset: a shaft and a filled head whose tip is the
// arrow's end.
void write_arrow(SvgWriter& svg, MapPixel from, double dx, double dy, MapColour colour,
                 double shaft_width, double head_length, double head_half_width) {
  const double length = std::hypot(dx, dy);
  if (!(length > 0.5))
    return;
  head_length = std::min(head_length, 0.6 * length);
  head_half_width = std::min(head_half_width, 0.45 * head_length + 0.5 * shaft_width);
  const double ux = dx / length;
  const double uy = dy / length;
  const MapPixel tip{from.x + dx, from.y + dy};
  const MapPixel base{tip.x - ux * head_length, tip.y - uy * head_length};
  svg.raw("<line");
  svg.attribute("x1", from.x);
  svg.attribute("y1", from.y);
  svg.attribute("x2", base.x + ux * 0.5);
  svg.attribute("y2", base.y + uy * 0.5);
  svg.attribute("stroke", colour);
  svg.attribute("stroke-width", shaft_width);
  svg.raw("/><polygon points=\"");
  svg.point(tip);
  svg.raw(" ");
  svg.point({base.x - uy * head_half_width, base.y + ux * head_half_width});
  svg.raw(" ");
  svg.point({base.x + uy * head_half_width, base.y - ux * head_half_width});
  svg.raw("\"");
  svg.attribute("fill", colour);
  svg.raw("/>\n");
}

void write_stations(SvgWriter& svg, const MapContent& content, const VelocityMapLayout& layout) {
  for (const MapStation& station : content.stations) {
    if (!on_earth(station.latitude, station.longitude) || station.grid_points <= 0 ||
        speed_of(station.north, station.east) == 0.0)
      continue;
    const MapPixel at = layout.projection.project({station.latitude, station.longitude});
    write_arrow(svg, at, station.east * layout.pixels_per_metre_per_year,
                -station.north * layout.pixels_per_metre_per_year, MAP_STATION_ARROW_COLOUR,
                MAP_ARROW_WIDTH, MAP_ARROW_HEAD_LENGTH, MAP_ARROW_HEAD_HALF_WIDTH);
  }
  for (const MapStation& station : content.stations) {
    if (!on_earth(station.latitude, station.longitude))
      continue;
    const MapPixel at = layout.projection.project({station.latitude, station.longitude});
    svg.raw("<circle");
    svg.attribute("cx", at.x);
    svg.attribute("cy", at.y);
    if (station.grid_points > 0) {
      svg.attribute("r", MAP_STATION_RADIUS);
      svg.attribute("fill", MAP_STATION_COLOUR);
      svg.raw(" stroke=\"#ffffff\" stroke-width=\"1\"/>\n");
    } else {
      svg.attribute("r", MAP_NO_GRID_RADIUS);
      svg.raw(" fill=\"none\"");
      svg.attribute("stroke", MAP_NO_GRID_COLOUR);
      svg.raw(" stroke-width=\"2\"/>\n");
    }
  }
}

}  // namespace

VelocityMapLayout layout_velocity_map(const MapContent& content) {
  const std::vector<GeoPoint> places = station_places(content);
  VelocityMapLayout layout;
  layout.projection =
      MapProjection(extent_around(places), {PLOT_LEFT, PLOT_TOP}, PLOT_MAX_WIDTH, PLOT_MAX_HEIGHT);
  const MapProjection& projection = layout.projection;
  // Whole pixels, so that the picture shows at its size without scaling.
  layout.picture_width =
      std::ceil(std::max(PLOT_LEFT + projection.width() + PLOT_RIGHT, SMALLEST_PICTURE_WIDTH));
  layout.picture_height = std::ceil(PLOT_TOP + projection.height() + PLOT_BOTTOM);

  double fastest = fastest_station(content);
  if (fastest == 0.0)
    fastest = fastest_grid_node(content, projection);
  if (fastest == 0.0)
    fastest = RESTING_SPEED;
  const double longest_arrow =
      std::clamp(LONGEST_ARROW_PART * std::min(projection.width(), projection.height()),
                 LONGEST_ARROW_MIN, LONGEST_ARROW_MAX);
  layout.pixels_per_metre_per_year = longest_arrow / fastest;
  layout.scale_arrow_mm_per_year = round_speed_below(fastest * MM_PER_M);
  return layout;
}

std::string render_velocity_map(const MapContent& content) {
  const VelocityMapLayout layout = layout_velocity_map(content);
  std::string out;
  SvgWriter svg(out);
  write_document_start(svg, layout);
  write_document_title(svg, content);
  write_paper(svg, layout);
  write_titles(svg, content, layout);
  write_stations(svg, content, layout);
  svg.raw("</svg>\n");
  return out;
}

}  // namespace velinterp
