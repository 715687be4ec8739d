// The result files of the built program, read back by the tools a user reads them with:
// Python's csv and json modules and, where it is installed, GMT. Every value must be, to the
// last bit, what the program's own functions compute for the station, and agree with the
// report's rounded fields.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"
#include "support/program_runner.hpp"
#include "support/station_velocity.hpp"
#include "support/temp_dir.hpp"

namespace velinterp {
namespace {

using test_support::ProgramRun;
using test_support::ProgramRunSettings;
using test_support::TempDir;

// North and east vary with both coordinates, by amounts that no rounding hides.
std::string test_grid() {
  // The read-back script searches the map for this header line, so the two texts must change
  // together. The 30 points cover latitudes 45 to 49 and longitudes 5 to 10. The factors have six
  // decimals, as the printed values do, so nothing is lost in printing: at 47, 7 north is 0.0151 +
  // 0.006439 - 0.000497 = 0.021042 and east is 0.015640.
  std::string text = "Test grid for the result files\r\n";
  for (int latitude = 45; latitude <= 49; ++latitude) {
    for (int longitude = 5; longitude <= 10; ++longitude) {
      char line[80];
      std::snprintf(line, sizeof line, "%d, %d, %.6f, %.6f\r\n", latitude, longitude,
                    0.0151 + 0.000137 * latitude - 0.000071 * longitude,
                    0.0203 - 0.000113 * latitude + 0.000093 * longitude);
      text += line;
    }
  }
  return text;
}

struct StationLine {
  std::string name;        // code page 437 bytes, as read
  std::string typed_name;  // the same as the file gives it and as UTF-8 keys type it
  // Both coordinates stay text, so the program and the test's own station_as_read start from the
  // same characters and can arrive at the same double.
  std::string latitude;
  std::string longitude;
};

// The order is the link between the outputs: the tests compare entry i with line i of the CSV,
// GeoJSON and velo files and of the report. The first name has 22 characters, more than the ten
// columns the report has before its latitude. The name with a comma has to be typed in quotes,
// while quotes inside a name are typed as they stand.
const std::vector<StationLine> STATIONS = {
    {"Zimmerwald-Observatory", "Zimmerwald-Observatory", "47.3", "7.6"},
    {"M\x81nchen", "M\x81nchen", "47.9", "7.1"},
    {"Bern, CH", "\"Bern, CH\"", "46.9", "7.4"},
    {"Say\"x\"", "Say\"x\"", "47.1", "8.2"},
    {"FAR", "FAR", "-10", "170"},       // no grid point, and a negative zero X velocity
    {"WRAP", "WRAP", "47.5", "367.2"},  // normalised to 7.2
};

// First line of the coordinates file in file mode, and the answer after the report name in
// keyboard mode.
constexpr std::string_view HEADING = "Heading for the results";

// Gives the form in which the result files hold a name and in which the keys type it. The cast to
// an unsigned byte matters for values above 127, which are negative where char is signed. Byte
// 0x81 is u with diaeresis, so it becomes the two bytes c3 bc.
std::string utf8_of(std::string_view cp437) {
  std::string text;
  for (const char byte : cp437)
    append_cp437_glyph(text, static_cast<std::uint8_t>(byte));
  return text;
}

// Names are compared as hex because the script's output is split at blanks: "Bern, CH" would
// otherwise fall into two words and shift the fields after it. The Python side makes the same form
// with encode().hex(), two lower-case digits a byte.
std::string hex_of(std::string_view bytes) {
  std::string text;
  char digits[3];
  for (const char byte : bytes) {
    // Without the mask a negative char would be widened to ffffff81, and the three-byte buffer
    // would keep "ff" instead of "81".
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte & 0xff));
    text += digits;
  }
  return text;
}

// Reads the files as a user's script does and prints one line per station and file: the
// file's tag, the name's UTF-8 as hex, then every number as float.hex() and the flags. The map
// must be a well-formed SVG document with the grid's header line in it.
constexpr std::string_view READ_BACK_SCRIPT = R"(
import csv, json, sys
import xml.etree.ElementTree as ElementTree

NUMBER_KEYS = ['latitude_deg', 'longitude_deg', 'north_m_per_a', 'east_m_per_a',
               'x_m_per_a', 'y_m_per_a', 'z_m_per_a']

def h(value):
    if not isinstance(value, (int, float)) or isinstance(value, bool):
        sys.exit('not a number: %r' % (value,))
    return float(value).hex()

with open('out.csv', newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, strict=True))
if rows[0] != ['name'] + NUMBER_KEYS + ['grid_points', 'no_grid_point']:
    sys.exit('csv header %r' % rows[0])
for row in rows[1:]:
    print('csv', row[0].encode().hex(), *[float(v).hex() for v in row[1:8]],
          int(row[8]), row[9])

with open('out.geojson', encoding='utf-8') as f:
    doc = json.load(f)
if doc['type'] != 'FeatureCollection':
    sys.exit('not a collection')
for feature in doc['features']:
    if feature['type'] != 'Feature' or feature['geometry']['type'] != 'Point':
        sys.exit('not a point feature')
    p = feature['properties']
    if sorted(p) != sorted(['name'] + NUMBER_KEYS + ['grid_points', 'no_grid_point']):
        sys.exit('properties %r' % sorted(p))
    if not isinstance(p['grid_points'], int) or not isinstance(p['no_grid_point'], bool):
        sys.exit('types of the count and the flag')
    lon, lat = feature['geometry']['coordinates']
    print('json', p['name'].encode().hex(), *[h(p[k]) for k in NUMBER_KEYS],
          p['grid_points'], 'true' if p['no_grid_point'] else 'false', h(lon), h(lat))

svg = ElementTree.parse('out.svg').getroot()
if svg.tag != '{http://www.w3.org/2000/svg}svg':
    sys.exit('not an SVG picture: %s' % svg.tag)
if 'Test grid for the result files' not in ''.join(svg.itertext()):
    sys.exit('the map has not the grid header')

with open('out.velo', encoding='utf-8') as f:
    for line in f:
        if not line.startswith('#'):
            fields = line.rstrip('\n').split(' ', 7)
            print('velo', fields[7].encode().hex(), *[float(v).hex() for v in fields[:7]])
)";

// What the script printed, by file tag: the station lines split into words.
using ReadBack = std::map<std::string, std::vector<std::vector<std::string>>>;

// Takes the tag off the front of a line, so the name is field 0 and the numbers start at field 1.
// Lines keep their printed order within a tag, which lets the test use the station's index.
ReadBack parse_read_back(const std::string& printed) {
  ReadBack read;
  std::istringstream lines(printed);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    std::string word;
    while (words >> word)
      fields.push_back(word);
    // A blank line gives no words, and front() on an empty vector is undefined.
    if (fields.empty())
      continue;
    const std::string tag = fields.front();
    fields.erase(fields.begin());
    read[tag].push_back(fields);
  }
  return read;
}

// strtod reads the hexadecimal form of Python's float.hex() exactly, so no decimal rounding comes
// between the file's value and the comparison: 0x1.8p+1 is 3.
double from_hex(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// The same double, the sign of a zero included.
void expect_same_double(const std::string& read, double want, const char* what) {
  const double got = from_hex(read);
  // The == alone would take -0.0 for 0.0, so the sign bits are compared too. A NaN fails here, as
  // it equals nothing.
  EXPECT_TRUE(got == want && std::signbit(got) == std::signbit(want))
      << what << ": read " << read << " (" << got << "), computed " << want;
}

// A report field (1-based columns) agrees with the value rounded to the field's decimals.
void expect_report_field(const std::string& line, std::size_t first, std::size_t last, int decimals,
                         double value, const char* what) {
  // A failed ASSERT leaves this helper but not the test that called it, so the other fields are
  // still checked. It also keeps substr from starting past the end of a short line.
  ASSERT_GE(line.size(), last) << line;
  const double field = std::strtod(line.substr(first - 1, last - first + 1).c_str(), nullptr);
  // With four decimals the printed field may be off by 0.00005. The factor just above 1 leaves
  // room for the binary rounding of the field and of the difference, so a value that lies halfway
  // does not fail by chance.
  const double half_unit = 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
  EXPECT_LE(std::fabs(field - value), half_unit) << what << " in " << line;
}

// Tries the imports and not just the interpreter, and throws the output away. A false result makes
// the test skip rather than fail.
bool python_available() {
  return std::system("python3 -c 'import csv, json' >/dev/null 2>&1") == 0;
}

bool gmt_available() {
  return std::system("gmt --version >/dev/null 2>&1") == 0;
}

// Returns standard output alone. The reason the script gives to sys.exit goes to standard error,
// so it appears in the test's own output and not in the returned text, while status becomes 1.
std::string run_shell(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t got;
  // The pipe is read to its end before pclose, so a command that prints more than one buffer can
  // finish writing.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  const int waited = pclose(pipe);
  // A command ended by a signal has no exit status. It is reported as -1, which the callers' check
  // for 0 turns into a failure.
  status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  return output;
}

enum class Mode { file, keyboard };

class ResultFilesEndToEnd : public testing::TestWithParam<Mode> {
 protected:
  // The old directory is saved before the body changes it. The current directory belongs to the
  // whole process, so a test that did not restore it would affect those that run after it.
  ResultFilesEndToEnd() : previous_directory_(std::filesystem::current_path()) {
    dir_.write_file("velogrid.txt", test_grid());
    // The program's own functions read the grid of the current directory.
    std::filesystem::current_path(dir_.path());
  }
  // The body runs before the members are destroyed, so the process has left the temporary
  // directory by the time dir_ goes.
  ~ResultFilesEndToEnd() override { std::filesystem::current_path(previous_directory_); }

  // Feeds the same stations through the mode of the test parameter, so one set of expected values
  // serves both. File mode writes the names as code page 437 bytes and ends with the file.
  // Keyboard mode types them as UTF-8 and needs the closing END.
  ProgramRun run_with_result_files() {
    ProgramRunSettings settings;
    settings.directory = dir_.path();
    settings.arguments = {"--csv",  "out.csv",  "--geojson", "out.geojson",
                          "--velo", "out.velo", "--map",     "out.svg"};
    if (GetParam() == Mode::file) {
      std::string stations = std::string(HEADING) + "\r\n";
      for (const StationLine& s : STATIONS)
        stations += s.typed_name + ", " + s.latitude + ", " + s.longitude + "\r\n";
      dir_.write_file("stations.txt", stations);
      settings.input = "stations.txt\nreport.txt\n";
    } else {
      settings.input = "k\nreport.txt\n" + std::string(HEADING) + "\n";
      for (const StationLine& s : STATIONS)
        settings.input += utf8_of(s.typed_name) + ", " + s.latitude + ", " + s.longitude + "\n";
      settings.input += "END\n";
    }
    return test_support::run_built_program(settings);
  }

  // The report's line of each station, in order.
  std::vector<std::string> report_station_lines() const {
    std::vector<std::string> lines;
    std::istringstream report(dir_.read_file("report.txt"));
    std::string line;
    int number = 0;
    while (std::getline(report, line)) {
      // The first ten lines are the header block. A station without a grid point, such as FAR,
      // brings an extra "Useless" line, and keeping it would shift the stations after it by one.
      // The count goes up for each line read because the left side of the || is evaluated first.
      if (++number <= 10 || line.rfind("        Useless", 0) == 0)
        continue;
      // getline removes the line feed but leaves the carriage return of the report's line ends.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  TempDir dir_;

 private:
  std::filesystem::path previous_directory_;
};

TEST_P(ResultFilesEndToEnd, CsvGeojsonAndVeloReadBackAsTheValuesComputed) {
  if (!python_available())
    GTEST_SKIP() << "python3 with its csv and json modules is not installed";
  const ProgramRun run = run_with_result_files();
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  // The script opens the result files by relative names, so it is put beside them and started from
  // that folder.
  dir_.write_file("read_back.py", READ_BACK_SCRIPT);
  int status = 0;
  const std::string printed =
      run_shell("cd '" + dir_.path().string() + "' && python3 read_back.py", status);
  ASSERT_EQ(status, 0) << printed;
  ReadBack read = parse_read_back(printed);
  // These sizes are asserted before the loop, which then indexes the lists with the station's
  // number unchecked.
  ASSERT_EQ(read["csv"].size(), STATIONS.size()) << printed;
  ASSERT_EQ(read["json"].size(), STATIONS.size()) << printed;
  ASSERT_EQ(read["velo"].size(), STATIONS.size()) << printed;
  const std::vector<std::string> report_lines = report_station_lines();
  ASSERT_EQ(report_lines.size(), STATIONS.size());

  for (std::size_t i = 0; i < STATIONS.size(); ++i) {
    const StationLine& s = STATIONS[i];
    SCOPED_TRACE(s.name);
    const StationRecord station = test_support::station_as_read(s.name, s.latitude, s.longitude);
    const StationVelocity v = test_support::velocity_by_program(station);
    // The order is that of NUMBER_KEYS in the script, so values[k] belongs to field k + 1 of both
    // the CSV and the GeoJSON lines.
    const double values[] = {station.latitude, station.longitude, v.north, v.east, v.x, v.y, v.z};
    const char* const names[] = {"latitude", "longitude", "north", "east", "x", "y", "z"};
    const std::string no_grid_point = v.count == 0 ? "true" : "false";

    for (const char* tag : {"csv", "json"}) {
      SCOPED_TRACE(tag);
      const std::vector<std::string>& fields = read[tag][i];
      // Name, seven numbers, count and flag make 10 fields. The GeoJSON line adds the point's
      // longitude and latitude, at 10 and 11, which makes 12.
      ASSERT_EQ(fields.size(), tag == std::string("csv") ? 10u : 12u);
      EXPECT_EQ(fields[0], hex_of(utf8_of(s.name)));
      for (std::size_t k = 0; k < 7; ++k)
        expect_same_double(fields[1 + k], values[k], names[k]);
      EXPECT_EQ(fields[8], std::to_string(v.count));
      EXPECT_EQ(fields[9], no_grid_point);
    }
    // The point: the longitude within half a turn, then the latitude.
    const std::vector<std::string>& json = read["json"][i];
    // remainder takes off the nearest multiple of 360 and is exact, so a bit-for-bit comparison is
    // fair. It would turn 200 into -160, while 170 and 7.2 stay as they are.
    expect_same_double(json[10], std::remainder(station.longitude, 360.0), "point longitude");
    expect_same_double(json[11], station.latitude, "point latitude");

    // The file has the name last, and the script splits at no more than seven blanks so that a
    // name with blanks stays whole. It prints the name first, so file column k is field k here,
    // counted from 1.
    const std::vector<std::string>& velo = read["velo"][i];
    ASSERT_EQ(velo.size(), 8u);
    EXPECT_EQ(velo[0], hex_of(utf8_of(s.name)));
    expect_same_double(velo[1], station.longitude, "velo longitude");
    expect_same_double(velo[2], station.latitude, "velo latitude");
    // Metres become millimetres per year, 0.01564 giving 15.64. The test has to do the same single
    // multiplication as the program, since another way of scaling could differ in the last bit.
    expect_same_double(velo[3], v.east * 1000.0, "velo east");
    expect_same_double(velo[4], v.north * 1000.0, "velo north");
    for (std::size_t k = 5; k < 8; ++k)
      expect_same_double(velo[k], 0.0, "velo uncertainty or correlation");

    // The report's rounded fields agree with the full values.
    const std::string& line = report_lines[i];
    expect_report_field(line, 11, 17, 3, station.latitude, "latitude");
    expect_report_field(line, 20, 27, 3, station.longitude, "longitude");
    expect_report_field(line, 31, 37, 4, v.north, "north");
    expect_report_field(line, 40, 46, 4, v.east, "east");
    expect_report_field(line, 49, 55, 4, v.x, "x");
    expect_report_field(line, 58, 64, 4, v.y, "y");
    expect_report_field(line, 67, 73, 4, v.z, "z");
  }
  // The stations the test meant to have: one without grid point, whose X is a negative zero.
  const StationVelocity far =
      test_support::velocity_by_program(test_support::station_as_read("FAR", "-10", "170"));
  EXPECT_EQ(far.count, 0);
  EXPECT_TRUE(far.x == 0.0 && std::signbit(far.x));
}

TEST_P(ResultFilesEndToEnd, VeloFileIsReadByGmtWithItsColumnsAndRanges) {
  if (!gmt_available())
    GTEST_SKIP() << "gmt is not installed: the velo file was not read by GMT";
  const ProgramRun run = run_with_result_files();
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  int status = 0;
  // With -C the minima and maxima come as plain columns. Seventeen significant digits are enough
  // to give back the same double, which is why the ranges can be compared with EXPECT_EQ below.
  const std::string info = run_shell(
      "cd '" + dir_.path().string() + "' && gmt info -C --FORMAT_FLOAT_OUT=%.17g out.velo", status);
  ASSERT_EQ(status, 0) << info;
  std::istringstream words(info);
  std::vector<double> ranges;
  double value;
  // Stops at the first word that is not a number, so unexpected text shows up as a wrong count in
  // the check for 14 values.
  while (words >> value)
    ranges.push_back(value);
  // Seven columns, each as its minimum and maximum.
  ASSERT_EQ(ranges.size(), 14u) << info;
  // Starting from the infinities lets the first station set both ends. Over these stations the
  // longitude column should run from 7.1 to 170 and the latitude column from -10 to 47.9.
  std::vector<double> low(7, INFINITY), high(7, -INFINITY);
  for (const StationLine& s : STATIONS) {
    const StationRecord station = test_support::station_as_read(s.name, s.latitude, s.longitude);
    const StationVelocity v = test_support::velocity_by_program(station);
    const double columns[] = {
        station.longitude, station.latitude, v.east * 1000.0, v.north * 1000.0, 0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < 7; ++k) {
      low[k] = std::fmin(low[k], columns[k]);
      high[k] = std::fmax(high[k], columns[k]);
    }
  }
  for (std::size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(ranges[2 * k], low[k]) << "column " << k + 1;
    EXPECT_EQ(ranges[2 * k + 1], high[k]) << "column " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ResultFilesEndToEnd,
                         testing::Values(Mode::file, Mode::keyboard),
                         [](const testing::TestParamInfo<Mode>& info) {
                           return info.param == Mode::file ? "FileMode" : "KeyboardMode";
                         });

// A result file that would overwrite an input, the report or another result file is refused
// with 70 before anything is cut; one that cannot be created or written fails with its number.
TEST(ResultFilesRefused, EachFailsWithItsNumberAtItsOpenAndLeavesTheInputsWhole) {
  // The failure is looked for in standard output, which holds the console's text, and the words in
  // standard error, so a case checks both ways the program tells of it.
  struct RefusalCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string_view failure;
    std::string_view words;       // on standard error
    bool keys_from_file = false;  // keyboard mode, the answers in answers.txt on standard input
  };
  // The location tells which file failed: opening gives 766 for the CSV file, 769 for GeoJSON, 772
  // for velo and 775 for the map. /dev/full can be opened but refuses what is written, so that
  // case fails at 773, after the open.
  const RefusalCase CASES[] = {
      {"the report",
       {"--csv", "report.txt"},
       "Error 70 at pgm-ctr: 766",
       "cannot create the CSV file \"report.txt\": refused"},
      {"the coordinates file",
       {"--csv", "stations.txt"},
       "Error 70 at pgm-ctr: 766",
       "cannot create the CSV file \"stations.txt\": refused"},
      {"the grid",
       {"--geojson", "velogrid.txt"},
       "Error 70 at pgm-ctr: 769",
       "cannot create the GeoJSON file \"velogrid.txt\": refused"},
      {"the CSV file under another spelling",
       {"--csv", "out.csv", "--velo", "./OUT.CSV"},
       "Error 70 at pgm-ctr: 772",
       "cannot create the velo file \"./OUT.CSV\": refused"},
      {"the CSV file as the map",
       {"--csv", "out.csv", "--map", "out.csv"},
       "Error 70 at pgm-ctr: 775",
       "cannot create the map file \"out.csv\": refused"},
      {"a folder that does not exist",
       {"--csv", "missing/out.csv"},
       "Error 76 at pgm-ctr: 766",
       "cannot create the CSV file \"missing/out.csv\": a folder on the path does not exist"},
      {"a full device",
       {"--velo", "/dev/full"},
       "Error 61 at pgm-ctr: 773",
       "cannot write the velo file \"/dev/full\": the disk is full"},
      {"the file the keys come from",
       {"--map", "answers.txt"},
       "Error 70 at pgm-ctr: 775",
       "cannot create the map file \"answers.txt\": refused",
       true},
  };
  const std::string answers = "k\nreport.txt\nTyped\nZIMM, 46.877, 7.465\nEND\n";
  const std::string stations = "Stations\r\nZIMM, 46.877, 7.465\r\n";
  for (const RefusalCase& c : CASES) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so that no report or result file of an earlier case is there
    // to change the outcome.
    TempDir dir;
    dir.write_file("velogrid.txt", test_grid());
    dir.write_file("stations.txt", stations);
    dir.write_file("answers.txt", answers);
    ProgramRunSettings settings;
    settings.directory = dir.path();
    settings.arguments = c.arguments;
    if (c.keys_from_file)
      settings.input_file = dir / "answers.txt";
    else
      settings.input = "stations.txt\nreport.txt\n";
    const ProgramRun run = test_support::run_built_program(settings);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.out.find(c.failure), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    // END would show that the run had gone on to its normal close.
    EXPECT_EQ(run.out.find("END"), std::string::npos);
    // The inputs are compared whole, so a file cut at the open or partly overwritten is noticed
    // even when the refusal was reported correctly.
    EXPECT_EQ(dir.read_file("stations.txt"), stations);
    EXPECT_EQ(dir.read_file("velogrid.txt"), test_grid());
    EXPECT_EQ(dir.read_file("answers.txt"), answers);
  }
}

}  // namespace
}  // namespace velinterp
