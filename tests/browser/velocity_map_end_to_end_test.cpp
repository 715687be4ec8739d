// The map of a whole run, as a user makes it: the built program with --map, on the sample
// grid, the stations from the sample file or typed at the keyboard; the picture drawn in
// headless Chromium and probed where the report's values put the stations and arrow tips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_screenshot.hpp"
#include "browser/map_probes.hpp"
#include "output/velocity_map.hpp"
#include "support/program_runner.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::PngImage;
using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

const std::filesystem::path EXAMPLES = VELINTERP_EXAMPLES_DIR;

// The coordinates stay text, so that the program's input and the expected values come from the
// same digits.
struct TypedStation {
  std::string typed_name;  // UTF-8, as typed
  std::string cp437_name;  // as the program keeps it
  std::string latitude;
  std::string longitude;
};

// The second name holds a letter outside ASCII and the characters & < >, so it tests both the
// change of character set and the escaping in the SVG.
const std::vector<TypedStation> TYPED_STATIONS = {
    {"WTZR", "WTZR", "49.144", "12.879"},
    {"Z\u00fcrich & <Co>", "Z\x81rich & <Co>", "47.37", "8.54"},
    {"ONSA", "ONSA", "57.395", "11.926"},
    {"FAR", "FAR", "20.0", "-30.0"},  // no grid point within 1 degree
};
constexpr std::string_view TYPED_HEADING = "Typed stations";

// Without a comma or line end the search gives npos, and substr then returns the whole text.
std::string first_item_of(const std::string& text) {
  return text.substr(0, text.find_first_of(",\r\n"));
}

// Binary mode keeps the bytes as they are, so a copy written from this text has the same line ends
// as the sample.
std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stations of the sample coordinates file: name, latitude, longitude.
std::vector<TypedStation> sample_stations(const std::string& file) {
  std::vector<TypedStation> stations;
  std::istringstream lines(file);
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    // getline splits at the line feed and leaves a carriage return behind, which would otherwise
    // end up in the last field.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::istringstream fields(line);
    TypedStation s;
    std::getline(fields, s.typed_name, ',');
    std::getline(fields, s.latitude, ',');
    std::getline(fields, s.longitude, ',');
    // One text can serve as both names as long as it is ASCII, whose bytes are the same in UTF-8
    // and code page 437.
    s.cp437_name = s.typed_name;
    stations.push_back(s);
  }
  return stations;
}

// The stations as the report gives them: north and east from their columns (four decimals,
// a small fraction of a pixel on the map), the count of grid points from the last column.
std::vector<MapStation> stations_from_report(const std::string& report,
                                             const std::vector<TypedStation>& typed) {
  std::vector<MapStation> stations;
  std::istringstream lines(report);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The first ten lines and the lines starting with "Useless" after eight blanks give no
    // station. They must not advance the index into the typed stations, which is why that index is
    // the count of stations collected and not the line number.
    if (number <= 10 || line.rfind("        Useless", 0) == 0)
      continue;
    // at() throws when the report has more station lines than were typed, so a surplus line cannot
    // read past the end.
    const TypedStation& t = typed.at(stations.size());
    // The offsets are 0-based: north is taken from 30 to 36, east from 39 to 45, and the count is
    // the single character at 75. A line that is too short or has no number there throws and fails
    // the test.
    stations.push_back({t.cp437_name, std::stod(t.latitude), std::stod(t.longitude),
                        std::stod(line.substr(30, 7)), std::stod(line.substr(39, 7)),
                        std::stoi(line.substr(75, 1))});
  }
  return stations;
}

// Python exits with a nonzero status when the parser raises an error, and the shell does so when
// python3 cannot be run. The quotes keep a path with a blank, such as "run map.svg", one argument.
bool is_well_formed_xml(const std::filesystem::path& file) {
  const std::string command =
      "python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' '" +
      file.string() + "'";
  return std::system(command.c_str()) == 0;
}

// The parameter is true for stations typed at the keyboard and false for the coordinates file.
class VelocityMapOfARun : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    chromium_ = test_support::find_chromium();
    if (!chromium_)
      GTEST_SKIP() << "Chromium not found (/usr/bin/chromium, or VELINTERP_CHROMIUM): the "
                      "browser test of the velocity map is skipped";
  }

  bool keyboard() const { return GetParam(); }

  std::optional<std::filesystem::path> chromium_;
  TempDir dir_;
};

TEST_P(VelocityMapOfARun, StationsAndArrowsStandWhereTheReportPutsThem) {
  const std::string grid = file_text(EXAMPLES / "velogrid.txt");
  // No argument or answer names the grid; it is put under this name into the directory in which
  // the program runs.
  dir_.write_file("velogrid.txt", grid);
  ProgramRunSettings settings;
  settings.directory = dir_.path();
  settings.arguments = {"--map", "run map.svg"};
  MapContent expected;
  expected.title = first_item_of(grid);
  std::vector<TypedStation> typed;
  if (keyboard()) {
    typed = TYPED_STATIONS;
    expected.heading = TYPED_HEADING;
    // The lines answer in the order of the run: k for the keyboard, the report's name, the
    // heading, one line for each station, and END. The other branch gives the coordinates file's
    // name in place of k and needs just the report's name after it.
    settings.input = "k\nreport.txt\n" + std::string(TYPED_HEADING) + "\n";
    for (const TypedStation& s : typed)
      settings.input += s.typed_name + ", " + s.latitude + ", " + s.longitude + "\n";
    settings.input += "END\n";
  } else {
    const std::string stations = file_text(EXAMPLES / "stations.txt");
    dir_.write_file("stations.txt", stations);
    typed = sample_stations(stations);
    expected.heading = first_item_of(stations);
    settings.input = "stations.txt\nreport.txt\n";
  }
  const ProgramRun run = test_support::run_built_program(settings);
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  expected.stations = stations_from_report(dir_.read_file("report.txt"), typed);
  // Equal sizes are needed before expected.stations[3] is read further down.
  ASSERT_EQ(expected.stations.size(), typed.size());

  const std::string svg = dir_.read_file("run map.svg");
  EXPECT_TRUE(is_well_formed_xml(dir_ / "run map.svg"));
  EXPECT_NE(svg.find("Interpolated from Eurasian plate rotation"), std::string::npos);
  if (keyboard()) {
    // The byte 0x81 of the kept name must come out as UTF-8, and the three markup characters as
    // entities.
    EXPECT_NE(svg.find(">Z\u00fcrich &amp; &lt;Co&gt;</text>"), std::string::npos);
    EXPECT_EQ(expected.stations[3].grid_points, 0);
  }

  // This layout is computed from the report's values, not taken from the program. The size written
  // in the SVG must agree with it before any probe, or the projected places would not belong to
  // this picture.
  const VelocityMapLayout layout = layout_velocity_map(expected);
  const std::string size = "width=\"" + std::to_string(int(layout.picture_width)) + "\" height=\"" +
                           std::to_string(int(layout.picture_height)) + "\"";
  ASSERT_NE(svg.find(size), std::string::npos) << size;
  const PngImage image =
      test_support::draw_in_browser(*chromium_, dir_ / "run map.svg", layout, dir_.path());
  test_support::expect_stations_where_projected(image, expected, layout);
  EXPECT_GE(
      test_support::pixels_of_colour(image, MAP_COASTLINE_COLOUR, test_support::SOLID_TOLERANCE),
      300);
  EXPECT_GE(
      test_support::pixels_of_colour(image, MAP_GRID_ARROW_COLOUR, test_support::EXACT_TOLERANCE),
      100);
}

// Bool() runs the test with false and then true; the lambda turns these into readable suffixes of
// the test's name.
INSTANTIATE_TEST_SUITE_P(FileAndKeyboard, VelocityMapOfARun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Keyboard" : "CoordinatesFile";
                         });

}  // namespace
}  // namespace velinterp
