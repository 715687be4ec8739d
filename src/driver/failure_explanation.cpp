/*
 * Builds the words for a failed run from two numbers: what went wrong and where. place_of turns
 * the location into an operation, a file role and sometimes a detail; condition_of words the
 * failure number, for two numbers with the help of that place; what_failed joins both with the
 * file's name from the circumstances. Data that ends too early takes its own path through
 * explain_data_end. The functions keep no state between calls. channel_read_at stands apart and
 * maps a location to the input channel being read.
 */
#include "driver/failure_explanation.hpp"

#include <cstdint>
#include <string_view>

#include "channels/device_names.hpp"
#include "channels/failure_locations.hpp"
#include "platform/cp437.hpp"
#include "platform/name_resolution.hpp"

namespace velinterp {

namespace {

// Role none goes with places that name no file; what_failed returns for those before a name or a
// role word is asked for.
enum class FileRole { none, coordinates, report, grid, csv, geojson, velo, map };
enum class Operation { console, keyboard, open_input, create_output, read, write, close, unknown };

// What the program was doing at a calling place.
struct Place {
  // These defaults describe a location without words: what_failed then gives the condition alone.
  Operation operation = Operation::unknown;
  FileRole role = FileRole::none;
  // What was shown or typed; for a read, the first line of the file ("heading", "header")
  // when that was read, nothing when a record was.
  std::string_view detail;
};

// The report's lines are tested as two ranges, so the result depends on the numeric order of the
// location constants. A new location numbered inside a range, and without its own case in
// place_of, would be worded as a write to the report.
bool writes_report_line(FailureLocation at) {
  return (at >= AT_HEADER_LINE_1_TEXT && at <= AT_HEADER_LINE_10_END) ||
         (at >= AT_STATION_LINE_PIECES[0] && at <= AT_WARNING_LINE_END);
}

// The details are string literals, so the view in Place stays valid after the return. Several
// locations may share one wording, because the location number at the end of the text still tells
// them apart.
Place place_of(FailureLocation at) {
  switch (at) {
    case AT_WELCOME_SCREEN:
    case AT_BEFORE_FIRST_QUESTION:
      return {Operation::console, FileRole::none, "the welcome screen"};
    case AT_TYPED_SOURCE_ANSWER:
      return {Operation::keyboard, FileRole::none, "the answer to the first question"};
    case AT_TYPED_ACKNOWLEDGEMENT:
      return {Operation::keyboard, FileRole::none, "the answer after n"};
    case AT_OPEN_COORDINATES:
      return {Operation::open_input, FileRole::coordinates, {}};
    case AT_TYPED_REPORT_NAME:
      return {Operation::keyboard, FileRole::none, "the name of the report file"};
    case AT_OPEN_REPORT:
      return {Operation::create_output, FileRole::report, {}};
    case AT_READ_COORDINATES_HEADER:
      return {Operation::read, FileRole::coordinates, "heading"};
    case AT_TYPED_HEADING:
      return {Operation::keyboard, FileRole::none, "the heading text"};
    case AT_OPEN_GRID_FOR_HEADER:
    case AT_OPEN_GRID_FOR_SCAN:
      return {Operation::open_input, FileRole::grid, {}};
    case AT_READ_GRID_HEADER_FOR_REPORT:
    case AT_READ_GRID_HEADER_IN_SCAN:
      return {Operation::read, FileRole::grid, "header"};
    case AT_CLOSE_GRID_AFTER_HEADER:
    case AT_CLOSE_GRID_AFTER_SCAN:
      return {Operation::close, FileRole::grid, {}};
    case AT_COORDINATES_END_TEST:
    case AT_READ_STATION_NAME:
    case AT_READ_STATION_LATITUDE:
    case AT_READ_STATION_LONGITUDE:
      return {Operation::read, FileRole::coordinates, {}};
    case AT_TYPED_STATION:
      return {Operation::keyboard, FileRole::none, "the typed station"};
    case AT_GRID_END_TEST:
    case AT_READ_GRID_LATITUDE:
    case AT_READ_GRID_LONGITUDE:
    case AT_READ_GRID_NORTH_VELOCITY:
    case AT_READ_GRID_EAST_VELOCITY:
      return {Operation::read, FileRole::grid, {}};
    case AT_SCREEN_STATION_LINE:
    case AT_SCREEN_WARNING_LINE:
      return {Operation::console, FileRole::none, "a station's line on the screen"};
    case AT_END_LINE:
      return {Operation::console, FileRole::none, "END"};
    case AT_OPEN_CSV:
      return {Operation::create_output, FileRole::csv, {}};
    case AT_WRITE_CSV_HEADER:
    case AT_WRITE_CSV_ROW:
      return {Operation::write, FileRole::csv, {}};
    case AT_CLOSE_CSV:
      return {Operation::close, FileRole::csv, {}};
    case AT_OPEN_GEOJSON:
      return {Operation::create_output, FileRole::geojson, {}};
    case AT_WRITE_GEOJSON_START:
    case AT_WRITE_GEOJSON_FEATURE:
    case AT_WRITE_GEOJSON_END:
      return {Operation::write, FileRole::geojson, {}};
    case AT_CLOSE_GEOJSON:
      return {Operation::close, FileRole::geojson, {}};
    case AT_OPEN_VELO:
      return {Operation::create_output, FileRole::velo, {}};
    case AT_WRITE_VELO_HEADER:
    case AT_WRITE_VELO_LINE:
      return {Operation::write, FileRole::velo, {}};
    case AT_CLOSE_VELO:
      return {Operation::close, FileRole::velo, {}};
    case AT_OPEN_MAP:
      return {Operation::create_output, FileRole::map, {}};
    case AT_WRITE_MAP:
      return {Operation::write, FileRole::map, {}};
    case AT_CLOSE_MAP:
      return {Operation::close, FileRole::map, {}};
    case AT_OPEN_GRID_FOR_MAP:
      return {Operation::open_input, FileRole::grid, {}};
    case AT_READ_GRID_FOR_MAP:
      return {Operation::read, FileRole::grid, {}};
    case AT_CLOSE_GRID_FOR_MAP:
      return {Operation::close, FileRole::grid, {}};
    // A failure while closing everything at the end is put down to the report.
    case AT_CLOSE_ALL_AT_END:
      return {Operation::close, FileRole::report, {}};
    default:
      break;
  }
  // Reached only by locations without a case above, so a case wins over the ranges.
  if (writes_report_line(at))
    return {Operation::write, FileRole::report, {}};
  return {};
}

// Returns a reference into the circumstances, which must outlive its use. A new result file needs
// a case here and in role_word, or its failures would be blamed on the report.
const std::string& name_in_role(const FailureCircumstances& circumstances, FileRole role) {
  const RunFiles& files = circumstances.files;
  const ResultFileNames& results = circumstances.results;
  switch (role) {
    case FileRole::coordinates:
      return files.coordinates;
    case FileRole::grid:
      return files.grid;
    case FileRole::csv:
      return results.csv;
    case FileRole::geojson:
      return results.geojson;
    case FileRole::velo:
      return results.velo;
    case FileRole::map:
      return results.map;
    case FileRole::report:
    case FileRole::none:
      break;
  }
  return files.report;
}

std::string_view role_word(FileRole role) {
  switch (role) {
    case FileRole::coordinates:
      return "coordinates";
    case FileRole::grid:
      return "grid";
    case FileRole::csv:
      return "CSV";
    case FileRole::geojson:
      return "GeoJSON";
    case FileRole::velo:
      return "velo";
    case FileRole::map:
      return "map";
    case FileRole::report:
    case FileRole::none:
      break;
  }
  return "report";
}

bool names_a_device(std::string_view name) {
  // Only the start of the name counts, in upper case: "lpt1:" is a device, and settings after a
  // serial port's name do not hinder the match. A name shorter than DEVICE_NAME_LENGTH is compared
  // whole.
  return match_device_name(upper_case_letters(name.substr(0, DEVICE_NAME_LENGTH))).has_value();
}

// A name as the screen shows it: code page 437 in UTF-8, control bytes as their glyphs.
std::string shown_name(std::string_view name) {
  std::string shown;
  for (const char byte : name)
    append_cp437_glyph(shown, static_cast<std::uint8_t>(byte));
  return shown;
}

// "the grid file "velogrid.txt"", "the report device "LPT1:"".
std::string file_phrase(const FailureCircumstances& circumstances, FileRole role) {
  const std::string& name = name_in_role(circumstances, role);
  std::string phrase = "the ";
  phrase += role_word(role);
  phrase += names_a_device(name) ? " device \"" : " file \"";
  phrase += shown_name(name);
  phrase += '"';
  return phrase;
}

// The verbs end in a space because the file phrase follows directly. A device is there already, so
// it is opened where a file would be created. Operations with an empty verb are answered by
// what_failed before it asks for one.
std::string_view verb_of(Operation operation, bool device) {
  switch (operation) {
    case Operation::open_input:
      return "cannot open ";
    case Operation::create_output:
      return device ? "cannot open " : "cannot create ";
    case Operation::read:
      return "cannot read ";
    case Operation::write:
      return "cannot write ";
    case Operation::close:
      return "cannot close ";
    case Operation::console:
    case Operation::keyboard:
    case Operation::unknown:
      break;
  }
  return "";
}

bool is_reading(Operation operation) {
  return operation == Operation::open_input || operation == Operation::read ||
         operation == Operation::keyboard;
}

bool is_result_file(FileRole role) {
  return role == FileRole::csv || role == FileRole::geojson || role == FileRole::velo ||
         role == FileRole::map;
}

// An empty name means that the result file was not asked for; one name that is not empty is
// enough.
bool names_result_files(const ResultFileNames& results) {
  return !results.csv.empty() || !results.geojson.empty() || !results.velo.empty() ||
         !results.map.empty();
}

// with_result_files: the run writes result files besides the report.
std::string condition_of(FailureNumber number, const Place& place, bool with_result_files) {
  // Only FAILURE_WRONG_CHANNEL_USE and FAILURE_PERMISSION_DENIED depend on the place, and
  // with_result_files matters only to a refused input open.
  const Operation operation = place.operation;
  switch (number) {
    case FAILURE_NO_MEMORY:
      return "out of memory";
    case FAILURE_TEXT_TOO_LONG:
      return "a text is longer than 32,750 characters";
    case FAILURE_DEVICE_TIMEOUT:
      return "the device did not respond in time";
    case FAILURE_OUT_OF_PAPER:
      return "the printer is out of paper";
    case FAILURE_UNEXPECTED_SYSTEM_CODE:
      return "the system reported an unexpected error";
    case FAILURE_CHANNEL_NOT_OPEN:
      return "the file is not open";
    case FAILURE_FILE_NOT_FOUND:
      return "no such file";
    case FAILURE_WRONG_CHANNEL_USE:
      return is_reading(operation) ? "this device cannot be read from"
                                   : "this device cannot be written to";
    case FAILURE_CHANNEL_ALREADY_OPEN:
      return "the serial port is already in use";
    case FAILURE_DEVICE_FAULT:
      return "input/output error";
    case FAILURE_DISK_FULL:
      return "the disk is full";
    case FAILURE_READ_PAST_END:
      return "the file ends inside a record";
    case FAILURE_BAD_FILE_NAME:
      return "not a usable file name (empty, too long, or with * or ?), or serial port "
             "settings that cannot be read";
    case FAILURE_TOO_MANY_FILES:
      return "too many files are open";
    case FAILURE_DEVICE_UNAVAILABLE:
      return "the device is not available";
    case FAILURE_RECEIVE_OVERFLOW:
      return "the serial port received more than it could hold";
    // The narrower tests must come first. A result file's create stands before the general create,
    // which is then left for the report; the input open of a run with result files stands before
    // the plain one. Reads, writes and closes pass them all and get the short wording.
    case FAILURE_PERMISSION_DENIED:
      // A result file is opened after the report, and after the result files before it.
      if (operation == Operation::create_output && is_result_file(place.role))
        return "refused: the file is write-protected or busy, or it is one of this run's "
               "input files, its report or another of its result files";
      if (operation == Operation::create_output)
        return "refused: the file is write-protected or busy, or it is one of this run's "
               "input files";
      // An input open finds a file that this run writes: the report, or a result file that
      // took the name of a grid that was not there.
      if (operation == Operation::open_input && with_result_files)
        return "refused: the file is busy, or it is this run's report or one of its result "
               "files";
      if (operation == Operation::open_input)
        return "refused: the file is busy, or it is this run's report";
      return "refused: write-protected or busy";
    case FAILURE_ACCESS_REFUSED:
      return "access refused (no permission, or it is a folder)";
    case FAILURE_PATH_NOT_FOUND:
      return "a folder on the path does not exist";
    default:
      break;
  }
  return "failure " + std::to_string(number);
}

// Only reads ask for a layout, and place_of gives those the grid or the coordinates role, so
// whatever is not the grid is a list of stations.
std::string_view record_layout(FileRole role) {
  return role == FileRole::grid
             ? "a grid point is a latitude, a longitude, a S-N and a W-E velocity"
             : "a station is a name, a latitude and a longitude";
}

// Reading past the end of the data: an empty file, or a record cut short.
std::string explain_data_end(const Place& place, const FailureCircumstances& circumstances) {
  // A detail marks the read of a first line, so data that ends there is worded as an empty file:
  // the grid file "velogrid.txt" is empty: a header line comes first, then one line per grid
  // point.
  if (!place.detail.empty()) {
    return file_phrase(circumstances, place.role) + " is empty: a " + std::string(place.detail) +
           " line comes first, then " +
           (place.role == FileRole::grid ? "one line per grid point" : "one line per station");
  }
  // Without a known last line the text still names the file and the record's layout, but no line
  // number.
  if (!circumstances.last_line) {
    return file_phrase(circumstances, place.role) +
           " ends inside a record: " + std::string(record_layout(place.role));
  }
  const DataLine& line = *circumstances.last_line;
  std::string text = shown_name(name_in_role(circumstances, place.role));
  text += ", line " + std::to_string(line.number) + ": the file ends inside a record";
  if (line.blank) {
    text += "; is there an empty line after the last one?";
  } else {
    text += ": ";
    text += record_layout(place.role);
  }
  return text;
}

std::string what_failed(const RunError& error, const FailureCircumstances& circumstances) {
  // The place comes first because the wording of the condition can depend on it.
  const Place place = place_of(error.location);
  const std::string condition =
      condition_of(error.number, place, names_result_files(circumstances.results));
  // Console, keyboard and unknown places must return here: further down, file_phrase would name
  // the report for them.
  switch (place.operation) {
    case Operation::console:
      return condition + " while showing " + std::string(place.detail);
    case Operation::keyboard:
      return condition + " while reading " + std::string(place.detail);
    case Operation::unknown:
      return condition;
    default:
      break;
  }
  // The words for ended data replace the condition and the verb, so this must stand before the
  // general sentence.
  if (error.number == FAILURE_READ_PAST_END && place.operation == Operation::read)
    return explain_data_end(place, circumstances);
  // A full disk at AT_OPEN_REPORT gives: cannot create the report file "out.txt": the disk is
  // full. With the name "LPT1:" it would begin: cannot open the report device "LPT1:".
  const bool device = names_a_device(name_in_role(circumstances, place.role));
  return std::string(verb_of(place.operation, device)) + file_phrase(circumstances, place.role) +
         ": " + condition;
}

}  // namespace

std::string explain_failure(const RunError& error, const FailureCircumstances& circumstances) {
  // The number and the location are added in every case. When neither has words, a number N at a
  // location L gives "failure N (error N at L)".
  return what_failed(error, circumstances) + " (error " + std::to_string(error.number) + " at " +
         std::to_string(error.location) + ")";
}

std::optional<ChannelNumber> channel_read_at(FailureLocation location) {
  // Openings, closings and typed input give no channel. AT_READ_GRID_FOR_MAP gives none either,
  // although place_of counts it as a read of the grid.
  switch (location) {
    case AT_READ_COORDINATES_HEADER:
    case AT_COORDINATES_END_TEST:
    case AT_READ_STATION_NAME:
    case AT_READ_STATION_LATITUDE:
    case AT_READ_STATION_LONGITUDE:
      return COORDINATES_CHANNEL;
    case AT_READ_GRID_HEADER_FOR_REPORT:
    case AT_READ_GRID_HEADER_IN_SCAN:
    case AT_GRID_END_TEST:
    case AT_READ_GRID_LATITUDE:
    case AT_READ_GRID_LONGITUDE:
    case AT_READ_GRID_NORTH_VELOCITY:
    case AT_READ_GRID_EAST_VELOCITY:
      return GRID_CHANNEL;
    default:
      return std::nullopt;
  }
}

}  // namespace velinterp
