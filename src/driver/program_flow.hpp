// The program's dialogue and its station loop: where the stations come from, the report
// file, the report's header block, one result line per station, and the final "END".
//
// The flow owns no resource of its own: it drives the channels, the readers, the console and
// the grid scan handed to it. Every fallible call names its calling place, so a failure tells
// how far the run came; memory that runs out is failure 7 at the place in progress. The run
// ends by throwing: ProgramEnd for the normal end (and for the end of piped input or the break
// key at a question), RunError for a failure.
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "channels/channel_table.hpp"
#include "channels/failure_locations.hpp"
#include "input/field_reader.hpp"
#include "input/prompt_input.hpp"
#include "interpolation/grid_scan.hpp"
#include "interpolation/stations_ahead.hpp"
#include "interpolation/velocity_records.hpp"
#include "output/console.hpp"
#include "output/line_printing.hpp"
#include "output/output_template.hpp"
#include "output/station_outcome.hpp"

namespace velinterp {

enum class StationSource { file, keyboard };

// The station lines: name, latitude, longitude, north, east, X, Y and Z velocity, count.
inline constexpr OutputTemplate REPORT_LINE_TEMPLATE{
    "\\      \\  ###.###  ####.###   ##.####  ##.####  ##.####  ##.####  ##.####  #"};
inline constexpr OutputTemplate SCREEN_LINE_TEMPLATE{
    "\\      \\ ###.###  ####.###  ##.####  ##.####  ##.####  ##.####  ##.####  #"};
// A station line: the name and eight numbers.
inline constexpr std::size_t STATION_LINE_PIECE_COUNT = std::size(AT_STATION_LINE_PIECES);

// The report's header block.
inline constexpr std::string_view REPORT_TITLE_LINE =
    "Interpolated Station Velocities From 1 Degree * 1 Degree Velocity Field Grid";
inline constexpr std::string_view REPORT_RULE_LINE =
    "----------------------------------------------------------------------------";
inline constexpr std::string_view REPORT_SUBJECT_LINE =
    "Geographic v(Lat), v(Long)  and geocentric v(X), v(Y), v(Z) velocities [m/a]";
inline constexpr std::string_view GRID_SOURCE_LABEL = "Interpolated from ";
inline constexpr std::string_view REPORT_COLUMNS_LINE =
    "Station  Latitude Longitude    v(Lat)  v(Long)    v(X)     v(Y)     v(Z)  no";

// The line that follows a station for which no grid point was near enough.
inline constexpr std::string_view REPORT_WARNING_LINE =
    "        Useless extrapolation: No adjacent point of the grid has been found!";
inline constexpr std::string_view SCREEN_WARNING_LINE =
    "  Useless extrapolation: No adjacent point of the grid has been found!";

// The questions, and the answers that are not file names.
inline constexpr std::string_view SOURCE_QUESTION =
    "Enter coordinates file name for interpolation or k for keyboard: ";
inline constexpr std::string_view REPORT_QUESTION =
    "Enter file name for output of the interpolated point velocities: ";
inline constexpr std::string_view HEADING_QUESTION = "Enter heading text: ";
inline constexpr std::string_view STATION_QUESTION =
    "Enter station, phi lambda (stop with station=END): ";
inline constexpr std::string_view STOP_ACKNOWLEDGEMENT =
    "- File name 'n' stops the program without any computation, o.k.";
inline constexpr std::string_view STOP_ANSWER = "n";
inline constexpr std::string_view KEYBOARD_ANSWER = "k";

inline constexpr std::string_view END_LINE = "END";

inline constexpr PromptStyle QUESTION_STYLE{.question_mark = false, .new_line = true};
inline constexpr PromptStyle ACKNOWLEDGEMENT_STYLE{.question_mark = true, .new_line = true};

// A station line's pieces under a template, as the report or the screen shows them;
// rendered_count: the pieces done, also when memory runs out while one is rendered.
void render_station_line(TemplateCursor& cursor, OutputTemplate line_template,
                         const StationRecord& station, const StationVelocity& velocity,
                         RenderedLine& pieces, std::size_t& rendered_count);

// The names of the run's files as typed (code page 437 bytes); empty until answered.
struct RunFiles {
  std::string coordinates;  // the answer to the first question (k in keyboard mode)
  std::string report;
  std::string grid;
};

// The outcome handed to the result files: a view of the station's name, valid while the
// station is.
StationOutcome station_outcome(const StationRecord& station, const StationVelocity& velocity);

// The services the flow drives; all of them outlive it.
struct ProgramServices {
  ChannelTable& channels;
  FieldReader& reader;
  PromptInput& prompts;
  LinePrinter& printer;
  Console& console;
  GridScan& grid;
  // The run's extra result files; none when the run writes only the report.
  StationOutcomeSink* outcomes = nullptr;
};

class ProgramFlow {
 public:
  // deg_to_rad: degrees to radians, computed once at the start of the run; grid_name: the
  // grid file, as a user would type its name.
  ProgramFlow(const ProgramServices& services, double deg_to_rad,
              std::string grid_name = std::string(GRID_FILE_NAME))
      : services_(services), deg_to_rad_(deg_to_rad) {
    files_.grid = std::move(grid_name);
  }

  // The whole run, from the welcome screen to "END"; ends by throwing ProgramEnd or RunError.
  [[noreturn]] void run_program();

  // Report lines 1 to 10, with the heading from the coordinates file or typed.
  void write_report_header(StationSource source);
  // The next station, or none at the end of the stations.
  std::optional<StationRecord> read_next_station(StationSource source);
  // The report line and its warning; in keyboard mode the same on the screen.
  // report_line: the report line's pieces when they were rendered ahead.
  void write_station_result(const StationRecord& station, const StationVelocity& velocity,
                            StationSource source, const RenderedLine* report_line = nullptr);

  // The files of the run, under the names given to them so far.
  const RunFiles& files() const { return files_; }

 private:
  StationVelocity compute_station_velocity(const StationRecord& station);
  // A station read ahead: what was computed ahead for it (null for nothing), when its grid
  // open finds the grid it was computed from, then its lines.
  void finish_station_ahead(const StationRecord& station, const VelocityAhead* computed,
                            StationSource source);
  // The stations after the first, computed ahead on worker threads; false, with nothing read,
  // when they cannot be: stations typed, one thread asked for, no grid kept, a coordinates
  // file that is no plain file (a pipe gives its bytes when its writer sends them), or no
  // thread to be had.
  bool run_stations_ahead(StationSource source);
  std::optional<StationRecord> read_station_ahead(StationSource source);
  [[noreturn]] void stop_without_computation();
  void write_station_line(PrintTarget target, OutputTemplate line_template,
                          const StationRecord& station, const StationVelocity& velocity,
                          const RenderedLine* rendered_ahead);

  // A question whose only answer is one text item; the end of piped input ends the run.
  std::string ask_for_text(std::string_view question, PromptStyle style, FailureLocation at);
  std::string read_coordinates_text(FailureLocation at);
  double read_coordinates_number(FailureLocation at);
  void print_report_line(std::string_view text, FailureLocation text_at, FailureLocation end_at);
  void print_line(PrintTarget target, std::span<const LinePrinter::LinePiece> pieces,
                  FailureLocation end_at);
  void print(PrintTarget target, std::string_view text, FailureLocation at);
  void end_line(PrintTarget target, FailureLocation at);

  ProgramServices services_;
  double deg_to_rad_;
  RunFiles files_;
  // The rendered pieces of the last station line, kept so that their memory serves the next;
  // a cursor for each template, which it parses once.
  RenderedLine station_line_pieces_;
  TemplateCursor report_line_cursor_;
  TemplateCursor screen_line_cursor_;
};

}  // namespace velinterp
