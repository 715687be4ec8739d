/*
 * Runs the dialogue from the welcome screen to "END": the answers choose the station source and
 * the report, the header block is written, then each station is read, computed and written in
 * turn. The first station is handled on this thread; after it, a file of stations may be handed to
 * workers that compute and render ahead, while this thread still reads and writes. Both ways end
 * in write_station_result, so the report has one form. The coordinates channel is shared by the
 * header and the station loop, and the heading must be read from it before the first station.
 */
#include "driver/program_flow.hpp"

#include <array>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "channels/exhausted_memory.hpp"
#include "channels/failure_locations.hpp"
#include "channels/program_end.hpp"
#include "driver/welcome_screen.hpp"
#include "interpolation/geocentric_rotation.hpp"
#include "interpolation/station_angles.hpp"

namespace velinterp {

namespace {

constexpr PrintTarget CONSOLE = PrintTarget::console();
constexpr PrintTarget REPORT = PrintTarget::channel_number(REPORT_CHANNEL);

}  // namespace

StationOutcome station_outcome(const StationRecord& station, const StationVelocity& velocity) {
  return StationOutcome{station.name,   station.latitude, station.longitude,
                        velocity.north, velocity.east,    velocity.x,
                        velocity.y,     velocity.z,       velocity.count};
}

// Piece 0 is the name and piece i is numbers[i - 1], so the order of the array must follow the
// fields of both templates. The count goes up after a piece is complete: when rendering throws, it
// is also the index of the piece that failed.
void render_station_line(TemplateCursor& cursor, OutputTemplate line_template,
                         const StationRecord& station, const StationVelocity& velocity,
                         RenderedLine& pieces, std::size_t& rendered_count) {
  const std::array<double, 8> numbers = {
      station.latitude, station.longitude, velocity.north, velocity.east,
      velocity.x,       velocity.y,        velocity.z,     static_cast<double>(velocity.count)};
  // Set before the template is begun, so that a failure there or in the name leaves a count of 0
  // and not a value from the caller.
  rendered_count = 0;
  cursor.begin_template(line_template);
  cursor.render_text_field(station.name, pieces[0]);
  for (rendered_count = 1; rendered_count < pieces.size(); ++rendered_count) {
    cursor.render_number_field(numbers[rendered_count - 1], pieces[rendered_count]);
  }
}

void ProgramFlow::run_program() {
  fail_at_on_exhausted_memory(AT_WELCOME_SCREEN,
                              [&] { show_welcome_screen(services_.console, services_.printer); });
  end_line(CONSOLE, AT_BEFORE_FIRST_QUESTION);

  // The answers are kept where a failure's words find them; moved there, not copied.
  files_.coordinates = ask_for_text(SOURCE_QUESTION, QUESTION_STYLE, AT_TYPED_SOURCE_ANSWER);
  const std::string& source_answer = files_.coordinates;
  // The stop does not return, so from here on the answer is k or a file name. The comparison is
  // exact: "N" would be taken as a file name.
  if (source_answer == STOP_ANSWER)
    stop_without_computation();

  // The coordinates file is opened before the report is asked for, so a name that cannot be opened
  // ends the run before a report is created or cut off.
  StationSource source = StationSource::keyboard;
  if (source_answer != KEYBOARD_ANSWER) {
    source = StationSource::file;
    services_.channels.open_channel(source_answer, COORDINATES_CHANNEL, ChannelDirection::input,
                                    AT_OPEN_COORDINATES);
  }

  files_.report = ask_for_text(REPORT_QUESTION, QUESTION_STYLE, AT_TYPED_REPORT_NAME);
  const std::string& report_name = files_.report;
  // A report name that resolves to the grid file must not cut it off before it is read.
  fail_at_on_exhausted_memory(AT_OPEN_REPORT,
                              [&] { services_.channels.protect_from_output(files_.grid); });
  services_.channels.open_channel(report_name, REPORT_CHANNEL, ChannelDirection::output,
                                  AT_OPEN_REPORT);
  if (services_.outcomes != nullptr)
    services_.outcomes->report_opened();

  // In file mode this also takes the heading off the coordinates channel, which leaves the channel
  // at the first station.
  write_report_header(source);
  // When run_stations_ahead returns true it has read and written the remaining stations, so the
  // loop must end. When it returns false it has read nothing, and the loop goes on with the next
  // station and tries again after it.
  while (std::optional<StationRecord> station = read_next_station(source)) {
    // Done before computing and writing, so that the angles, the report and the result files share
    // one longitude. read_station_ahead does the same for the stations it reads.
    station->longitude = normalise_longitude(station->longitude);
    const StationVelocity velocity = compute_station_velocity(*station);
    write_station_result(*station, velocity, source);
    if (services_.outcomes != nullptr)
      services_.outcomes->station_written(station_outcome(*station, velocity));
    if (run_stations_ahead(source))
      break;
  }
  if (services_.outcomes != nullptr)
    services_.outcomes->stations_ended();

  print(CONSOLE, END_LINE, AT_END_LINE);
  end_line(CONSOLE, AT_END_LINE);
  end_program();
}

// The text typed at the acknowledgement is not used. If the input ends there, ask_for_text throws
// first and "END" is not printed.
void ProgramFlow::stop_without_computation() {
  ask_for_text(STOP_ACKNOWLEDGEMENT, ACKNOWLEDGEMENT_STYLE, AT_TYPED_ACKNOWLEDGEMENT);
  print(CONSOLE, END_LINE, AT_END_LINE);
  end_line(CONSOLE, AT_END_LINE);
  end_program();
}

void ProgramFlow::write_report_header(StationSource source) {
  print_report_line(REPORT_TITLE_LINE, AT_HEADER_LINE_1_TEXT, AT_HEADER_LINE_1_END);
  print_report_line(REPORT_RULE_LINE, AT_HEADER_LINE_2_TEXT, AT_HEADER_LINE_2_END);
  print_report_line(REPORT_SUBJECT_LINE, AT_HEADER_LINE_3_TEXT, AT_HEADER_LINE_3_END);
  print_report_line("", AT_HEADER_LINE_4_TEXT, AT_HEADER_LINE_4_END);

  // The heading is the first text item of the coordinates file. Reading it later would make it the
  // name of the first station.
  const std::string heading =
      source == StationSource::file
          ? read_coordinates_text(AT_READ_COORDINATES_HEADER)
          : ask_for_text(HEADING_QUESTION, QUESTION_STYLE, AT_TYPED_HEADING);
  print_report_line(heading, AT_HEADER_LINE_5_TEXT, AT_HEADER_LINE_5_END);

  // The grid is opened here for its first text item alone and closed before the stations begin.
  // Five report lines have been printed by now, so a grid that cannot be opened leaves a report
  // with those lines.
  services_.channels.open_channel(files_.grid, GRID_CHANNEL, ChannelDirection::input,
                                  AT_OPEN_GRID_FOR_HEADER);
  const std::string grid_header =
      services_.reader.read_text_item(GRID_CHANNEL, AT_READ_GRID_HEADER_FOR_REPORT);
  const LinePrinter::LinePiece line_6[] = {{GRID_SOURCE_LABEL, AT_HEADER_LINE_6_LABEL},
                                           {grid_header, AT_HEADER_LINE_6_GRID_HEADER}};
  print_line(REPORT, line_6, AT_HEADER_LINE_6_END);
  services_.channels.close_channel(GRID_CHANNEL, AT_CLOSE_GRID_AFTER_HEADER);

  print_report_line("", AT_HEADER_LINE_7_TEXT, AT_HEADER_LINE_7_END);
  print_report_line(REPORT_COLUMNS_LINE, AT_HEADER_LINE_8_TEXT, AT_HEADER_LINE_8_END);
  print_report_line(REPORT_RULE_LINE, AT_HEADER_LINE_9_TEXT, AT_HEADER_LINE_9_END);
  print_report_line("", AT_HEADER_LINE_10_TEXT, AT_HEADER_LINE_10_END);
  if (services_.outcomes != nullptr)
    services_.outcomes->headings_written(heading, grid_header);
}

std::optional<StationRecord> ProgramFlow::read_next_station(StationSource source) {
  StationRecord station;
  if (source == StationSource::file) {
    // The end is tested before the name, where a file may properly stop. A file that stops between
    // the name and the longitude is left to the read that finds no item, which then names its own
    // place.
    if (services_.reader.at_end_of_file(COORDINATES_CHANNEL, AT_COORDINATES_END_TEST)) {
      return std::nullopt;
    }
    station.name = read_coordinates_text(AT_READ_STATION_NAME);
    station.latitude = read_coordinates_number(AT_READ_STATION_LATITUDE);
    station.longitude = read_coordinates_number(AT_READ_STATION_LONGITUDE);
  } else {
    // A script whose input ends at this question has given all its stations.
    const bool typed = fail_at_on_exhausted_memory(AT_TYPED_STATION, [&] {
      // The three items come from one typed line, and memory running out on any of them is
      // reported at the same place.
      if (services_.prompts.read_typed_line(STATION_QUESTION, QUESTION_STYLE) ==
          TypedLineEnd::input_ended) {
        return false;
      }
      station.name = services_.prompts.next_typed_text_item();
      station.latitude = services_.prompts.next_typed_number_item();
      station.longitude = services_.prompts.next_typed_number_item();
      return true;
    });
    if (!typed)
      return std::nullopt;
  }
  // Tested after the whole record has been read: in a file, the end station's latitude and
  // longitude are read as well before its name ends the loop.
  if (is_end_station_name(station.name))
    return std::nullopt;
  return station;
}

// The angles are computed once and serve both the interpolation and the step from its horizontal
// result to the full velocity, so the two cannot differ in position.
StationVelocity ProgramFlow::compute_station_velocity(const StationRecord& station) {
  const StationAngles angles =
      compute_station_angles(station.latitude, station.longitude, deg_to_rad_);
  return station_velocity(angles, services_.grid.interpolate_station(station, angles));
}

// The cheap tests come first and the threads last, so each refusal happens before the coordinates
// channel is read, and the caller can go on station by station.
bool ProgramFlow::run_stations_ahead(StationSource source) {
  GridScan& grid = services_.grid;
  if (source != StationSource::file || grid.station_threads() <= 1 || !grid.holds_grid())
    return false;
  const std::optional<FileStamp> coordinates =
      services_.channels.channel_stamp(COORDINATES_CHANNEL, AT_COORDINATES_END_TEST);
  if (!coordinates || coordinates->size == 0)
    return false;
  // This thread counts as one of those asked for, since it reads and writes while the workers
  // compute: 4 threads give 3 workers. The test above leaves at least 1.
  const std::size_t workers = grid.station_threads() - 1;
  // A cursor for each worker, which renders the report lines of the stations it computes.
  // Declared first, so that the workers have stopped before it goes, also when a failure
  // ends the run while they compute.
  std::vector<TemplateCursor> cursors;
  std::unique_ptr<StationsAhead> ahead;
  try {
    // Sized before the workers exist and not changed afterwards: they index this vector without a
    // lock, each using the cursor of its own number, and a resize would move the cursors under
    // them.
    cursors.resize(workers);
    ahead = std::make_unique<StationsAhead>(
        grid, workers, deg_to_rad_,
        [&cursors](const StationRecord& station, const StationVelocity& velocity,
                   std::size_t worker, RenderedLine& line) {
          std::size_t rendered_count = 0;
          render_station_line(cursors[worker], REPORT_LINE_TEMPLATE, station, velocity, line,
                              rendered_count);
        });
  } catch (const std::system_error&) {
    // The standard library throws this when a thread cannot be started. It costs speed and not the
    // run: the stations are then computed on this thread.
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Outside the try block on purpose: a failure while stations are read or written must end the
  // run. Caught above, it would return false after stations had been consumed, and the caller
  // would go on as if none had been.
  ahead->run([this, source] { return read_station_ahead(source); },
             [this, source](const StationRecord& station, const VelocityAhead* computed) {
               finish_station_ahead(station, computed, source);
             });
  return true;
}

std::optional<StationRecord> ProgramFlow::read_station_ahead(StationSource source) {
  std::optional<StationRecord> station = read_next_station(source);
  if (station)
    station->longitude = normalise_longitude(station->longitude);
  return station;
}

// Settles where the velocity comes from, then writes. There are three cases: nothing computed
// ahead, so all is computed here; computed from a grid that no longer matches, so the
// interpolation is new; or computed from the matching grid, so the result is taken over.
void ProgramFlow::finish_station_ahead(const StationRecord& station, const VelocityAhead* computed,
                                       StationSource source) {
  StationVelocity velocity;
  const RenderedLine* report_line = nullptr;
  if (computed == nullptr) {
    velocity = compute_station_velocity(station);
  } else {
    // A value here means the work done ahead does not hold for the grid now found, and none means
    // it does. The angles are reused either way, as they depend on the station and not on the
    // grid.
    const std::optional<InterpolatedVelocity> horizontal =
        services_.grid.interpolate_unless_computed_ahead(station, computed->angles,
                                                         computed->computed_from);
    // report_line stays null in this branch: the line rendered ahead shows the old velocity, and
    // write_station_line must render a new one.
    if (horizontal) {
      velocity = station_velocity(computed->angles, *horizontal);
    } else {
      velocity = computed->velocity;
      // A velocity can be good without a rendered line; the line is then rendered on this thread.
      if (computed->line_rendered)
        report_line = &computed->line;
    }
  }
  write_station_result(station, velocity, source, report_line);
  if (services_.outcomes != nullptr)
    services_.outcomes->station_written(station_outcome(station, velocity));
}

void ProgramFlow::write_station_result(const StationRecord& station,
                                       const StationVelocity& velocity, StationSource source,
                                       const RenderedLine* report_line) {
  write_station_line(REPORT, REPORT_LINE_TEMPLATE, station, velocity, report_line);
  // A count of 0 does not suppress the station's line: the line is printed with its numbers, and
  // the warning follows it.
  if (velocity.count == 0) {
    print_report_line(REPORT_WARNING_LINE, AT_WARNING_LINE_TEXT, AT_WARNING_LINE_END);
  }
  if (source != StationSource::keyboard)
    return;
  // No line rendered ahead is passed, because such a line is made with the report template, whose
  // spacing differs from the screen's.
  write_station_line(CONSOLE, SCREEN_LINE_TEMPLATE, station, velocity, nullptr);
  if (velocity.count == 0) {
    print(CONSOLE, SCREEN_WARNING_LINE, AT_SCREEN_WARNING_LINE);
    end_line(CONSOLE, AT_SCREEN_WARNING_LINE);
  }
}

void ProgramFlow::write_station_line(PrintTarget target, OutputTemplate line_template,
                                     const StationRecord& station, const StationVelocity& velocity,
                                     const RenderedLine* rendered_ahead) {
  const bool on_console = target.to_console();
  // A failure on the screen has one place for the whole line, while in the report each of the
  // pieces has its own.
  const auto piece_at = [on_console](std::size_t piece) {
    return on_console ? AT_SCREEN_STATION_LINE : AT_STATION_LINE_PIECES[piece];
  };
  // The whole line is rendered first, then printed as one statement; a failure still leaves
  // the line as far as its pieces got. Rendering fails only when memory runs out: the pieces
  // rendered before are printed then, as a statement printed piece by piece leaves them, and
  // the failure is the piece's whose rendering ran out. A line rendered ahead is printed as
  // it is.
  const RenderedLine* rendered = rendered_ahead;
  if (rendered == nullptr) {
    // One cursor for each template: sharing one would make it parse again whenever a typed station
    // goes from the report to the screen.
    TemplateCursor& cursor = on_console ? screen_line_cursor_ : report_line_cursor_;
    std::size_t rendered_count = 0;
    try {
      render_station_line(cursor, line_template, station, velocity, station_line_pieces_,
                          rendered_count);
    } catch (const std::bad_alloc&) {
      // If memory runs out on the longitude, the count is 2: the name and the latitude are
      // printed, and the failure is raised at piece 2. The count cannot pass the last piece here,
      // since nothing is rendered after it.
      for (std::size_t i = 0; i < rendered_count; ++i) {
        print(target, station_line_pieces_[i], piece_at(i));
      }
      raise_run_error(FAILURE_NO_MEMORY, piece_at(rendered_count));
    }
    rendered = &station_line_pieces_;
  }
  std::array<LinePrinter::LinePiece, STATION_LINE_PIECE_COUNT> pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i] = {(*rendered)[i], piece_at(i)};
  }
  // The line end has a place of its own in the report, so a failure there can be told from one in
  // the last piece.
  print_line(target, pieces, on_console ? AT_SCREEN_STATION_LINE : AT_STATION_LINE_END);
}

std::string ProgramFlow::ask_for_text(std::string_view question, PromptStyle style,
                                      FailureLocation at) {
  return fail_at_on_exhausted_memory(at, [&] {
    // The end of piped input at a question that cannot be skipped ends the run quietly, as
    // the break key does: no message, nothing more written (the top of the program tells it
    // on standard error and ends with status 1).
    if (services_.prompts.read_typed_line(question, style) == TypedLineEnd::input_ended) {
      throw ProgramEnd{EndReason::input_ended, question};
    }
    return services_.prompts.next_typed_text_item();
  });
}

std::string ProgramFlow::read_coordinates_text(FailureLocation at) {
  return services_.reader.read_text_item(COORDINATES_CHANNEL, at);
}

double ProgramFlow::read_coordinates_number(FailureLocation at) {
  return services_.reader.read_number_item(COORDINATES_CHANNEL, at);
}

// An empty text still makes a line, which is how the header gets its blank ones.
void ProgramFlow::print_report_line(std::string_view text, FailureLocation text_at,
                                    FailureLocation end_at) {
  const LinePrinter::LinePiece line[] = {{text, text_at}};
  print_line(REPORT, line, end_at);
}

// Not wrapped for exhausted memory as print and end_line are: each piece carries its own place,
// and one place around the whole call could not tell which piece was in progress.
void ProgramFlow::print_line(PrintTarget target, std::span<const LinePrinter::LinePiece> pieces,
                             FailureLocation end_at) {
  services_.printer.print_line(target, pieces, end_at);
}

// Prints text without ending the line, so a caller that wants a full line must call end_line after
// it.
void ProgramFlow::print(PrintTarget target, std::string_view text, FailureLocation at) {
  fail_at_on_exhausted_memory(at, [&] { services_.printer.print_text(target, text, at); });
}

void ProgramFlow::end_line(PrintTarget target, FailureLocation at) {
  fail_at_on_exhausted_memory(at, [&] { services_.printer.end_line(target, at); });
}

}  // namespace velinterp
