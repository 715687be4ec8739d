#include "driver/program_run.hpp"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "channels/channel_table.hpp"
#include "channels/exhausted_memory.hpp"
#include "channels/failure_locations.hpp"
#include "channels/file_failure.hpp"
#include "channels/program_end.hpp"
#include "driver/failure_explanation.hpp"
#include "driver/input_check_run.hpp"
#include "driver/last_data_line.hpp"
#include "driver/program_flow.hpp"
#include "driver/quiet_screen.hpp"
#include "driver/result_files.hpp"
#include "driver/typed_answers.hpp"
#include "input/field_reader.hpp"
#include "input/prompt_input.hpp"
#include "interpolation/grid_scan.hpp"
#include "interpolation/station_angles.hpp"
#include "output/console.hpp"
#include "output/failure_report.hpp"
#include "output/line_printing.hpp"
#include "platform/diagnostic_line.hpp"

namespace velinterp {

namespace {

// The console as the SCRN: device writes on it; a quiet run shows what it writes.
class ConsoleScreen final : public ScreenWriter {
 public:
  ConsoleScreen(Console& console, QuietScreen* quiet) : console_(console), quiet_(quiet) {}
  void print_text(std::string_view text) override {
    const ShownWhileWriting shown(quiet_);
    console_.print_text(text);
  }
  void end_line() override {
    const ShownWhileWriting shown(quiet_);
    console_.end_line();
  }
  void flush() override { console_.flush(); }
  FileCondition output_refusal() const override { return console_.output_refusal(); }

 private:
  class ShownWhileWriting {
   public:
    explicit ShownWhileWriting(QuietScreen* quiet) : quiet_(quiet) {
      if (quiet_)
        quiet_->open_for_report(true);
    }
    ~ShownWhileWriting() {
      if (quiet_)
        quiet_->open_for_report(false);
    }
    ShownWhileWriting(const ShownWhileWriting&) = delete;
    ShownWhileWriting& operator=(const ShownWhileWriting&) = delete;

   private:
    QuietScreen* quiet_;
  };

  Console& console_;
  QuietScreen* quiet_;
};

// The options with their file names as the same names typed at a question: code page 437.
RunOptions with_typed_names(const RunOptions& given) {
  RunOptions options = given;
  for (std::optional<std::string>* name :
       {&options.grid, &options.csv, &options.geojson, &options.velo, &options.map}) {
    if (*name)
      **name = text_as_typed(**name);
  }
  return options;
}

ResultFileNames result_file_names(const RunOptions& options) {
  return {options.csv.value_or(""), options.geojson.value_or(""), options.velo.value_or(""),
          options.map.value_or("")};
}

// The failure in words, while the file it concerns is still open (a file that ended inside a
// record is read again for its last line). Without memory for the words, none.
std::string explain_quietly(const RunError& failure, const ProgramFlow* flow,
                            const RunOptions& options, ChannelTable& channels,
                            FileSystem& file_system) {
  try {
    FailureCircumstances circumstances{flow ? flow->files() : RunFiles{}, std::nullopt,
                                       result_file_names(options)};
    const std::optional<ChannelNumber> channel = channel_read_at(failure.location);
    if (failure.number == FAILURE_READ_PAST_END && channel)
      circumstances.last_line = last_data_line(channels, file_system, *channel);
    return explain_failure(failure, circumstances);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::string console_lost_text(FileCondition refusal) {
  return "standard output refused the console's text (error " +
         std::to_string(file_system_failure_number(refusal)) +
         "); the run went on without showing it";
}

// A line on standard error, when there is memory for its words.
template <class Words>
void tell_quietly(OutputSink* diagnostics, Words words) {
  try {
    write_diagnostic_line(diagnostics, words());
  } catch (const std::bad_alloc&) {
  }
}

// Once a failure is being shown nothing else may be: a break key pressed now changes nothing.
void show_failure(Console& console, const RunError& error) {
  clear_break();
  try {
    report_run_error(console, error);
  } catch (const ProgramEnd&) {
  }
}

// The closing at the end of every run. A failure here is not reported: the closing stops at
// that channel and the operating system closes the rest when the process ends.
void close_channels_quietly(ChannelTable& channels) {
  try {
    channels.close_all_channels(AT_CLOSE_ALL_AT_END);
  } catch (const RunError&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

std::string answers_ended_text(std::string_view question) {
  while (!question.empty() && question.back() == ' ')
    question.remove_suffix(1);
  return "the input ended before the answer to \"" + std::string(question) + "\"";
}

int run_velinterp(FileSystem& file_system, ScreenRendering& screen, KeySource& keys,
                  const RunSettings& settings) {
  if (settings.options.check)
    return run_input_check(file_system, screen, keys, settings);
  clear_break();
  std::optional<QuietScreen> quiet_screen;
  if (settings.options.quiet)
    quiet_screen.emplace(screen);
  Console console(quiet_screen ? *quiet_screen : screen);
  ConsoleScreen console_screen(console, quiet_screen ? &*quiet_screen : nullptr);
  AnswerKeySource answered_keys(keys);
  ChannelTable channels(file_system,
                        DeviceAccess{&console_screen, &answered_keys, settings.devices});
  if (settings.key_file)
    channels.protect_open_file_from_output(*settings.key_file);
  for (const FileHandle handle : settings.console_files)
    channels.protect_written_file(handle);
  FieldReader reader(channels);
  PromptInput prompts(console, answered_keys);
  LinePrinter printer(console, channels, settings.line_writing);
  const double deg_to_rad = compute_deg_to_rad();
  RunOptions options;
  std::string grid_name;
  std::optional<GridScan> grid;
  // Only a run that names result files has them: any other makes not one call more.
  std::optional<ResultFiles> result_files;
  std::optional<ProgramFlow> flow;

  std::optional<RunError> failure;
  std::string_view unanswered_question;
  try {
    // Memory that runs out as the run is set up from its options fails the run at its start.
    fail_at_on_exhausted_memory(AT_WELCOME_SCREEN, [&] {
      options = with_typed_names(settings.options);
      answered_keys.type_ahead(options.answers);
      grid_name = options.grid.value_or(std::string(GRID_FILE_NAME));
      grid.emplace(channels, reader, settings.grid_keeping, grid_name);
      if (asks_for_result_files(options))
        result_files.emplace(channels, reader, options, grid_name);
      flow.emplace(ProgramServices{channels, reader, prompts, printer, console, *grid,
                                   result_files ? &*result_files : nullptr},
                   deg_to_rad, grid_name);
    });
    flow->run_program();
  } catch (const ProgramEnd& end) {
    if (end.reason == EndReason::break_key)
      answered_keys.discard_typed_ahead();
    if (end.reason == EndReason::input_ended)
      unanswered_question = end.question;
  } catch (const RunError& error) {
    failure = error;
  } catch (const std::bad_alloc&) {
    // Every fallible place turns exhausted memory into failure 7 at itself; this is the net
    // under a place that would not.
    failure = RunError{FAILURE_NO_MEMORY, AT_PLACE_UNNAMED};
  }
  std::string explanation;
  if (failure) {
    show_failure(console, *failure);
    explanation =
        explain_quietly(*failure, flow ? &*flow : nullptr, options, channels, file_system);
  }
  close_channels_quietly(channels);
  console.end_on_fresh_line();
  console.flush();
  console.restore();
  console.flush();
  // After the console is put back, so that on a terminal the lines stand below it.
  if (!explanation.empty())
    tell_quietly(settings.diagnostics, [&] { return explanation; });
  int status = failure ? EXIT_STATUS_FAILURE_REPORTED : EXIT_STATUS_DONE;
  if (!unanswered_question.empty()) {
    tell_quietly(settings.diagnostics, [&] { return answers_ended_text(unanswered_question); });
    status = EXIT_STATUS_ANSWERS_ENDED;
  }
  // Console text that standard output refused is lost; the run went on, but not as it should.
  if (const FileCondition refusal = console.output_refusal(); refusal != FileCondition::none) {
    tell_quietly(settings.diagnostics, [&] { return console_lost_text(refusal); });
    if (status == EXIT_STATUS_DONE)
      status = EXIT_STATUS_CONSOLE_LOST;
  }
  return status;
}

}  // namespace velinterp
