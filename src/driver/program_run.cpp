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
#include "driver/program_flow.hpp"
#include "driver/result_files.hpp"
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

// The console as the SCRN: device writes on it.
class ConsoleScreen final : public ScreenWriter {
 public:
  explicit ConsoleScreen(Console& console) : console_(console) {}
  void print_text(std::string_view text) override { console_.print_text(text); }
  void end_line() override { console_.end_line(); }
  void flush() override { console_.flush(); }
  FileCondition output_refusal() const override { return console_.output_refusal(); }

 private:
  Console& console_;
};

// The question without the blank after its colon, in quotes.
std::string answers_ended_text(std::string_view question) {
  while (!question.empty() && question.back() == ' ')
    question.remove_suffix(1);
  return "the input ended before the answer to \"" + std::string(question) + "\"";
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

int run_velinterp(FileSystem& file_system, ScreenRendering& screen, KeySource& keys,
                  const RunSettings& settings) {
  clear_break();
  Console console(screen);
  ConsoleScreen console_screen(console);
  ChannelTable channels(file_system, DeviceAccess{&console_screen, &keys, settings.devices});
  if (settings.key_file)
    channels.protect_open_file_from_output(*settings.key_file);
  FieldReader reader(channels);
  PromptInput prompts(console, keys);
  LinePrinter printer(console, channels, settings.line_writing);
  GridScan grid(channels, reader, settings.grid_keeping);
  const double deg_to_rad = compute_deg_to_rad();
  // Only a run that names result files has them: any other makes not one call more.
  std::optional<ResultFiles> result_files;

  int status = EXIT_STATUS_DONE;
  std::string_view unanswered_question;
  try {
    // Memory that runs out as the result files are set up fails the run at its start.
    if (asks_for_result_files(settings.options)) {
      fail_at_on_exhausted_memory(AT_WELCOME_SCREEN, [&] {
        result_files.emplace(channels, reader, settings.options,
                             settings.options.grid.value_or(std::string(GRID_FILE_NAME)));
      });
    }
    ProgramFlow flow(ProgramServices{channels, reader, prompts, printer, console, grid,
                                     result_files ? &*result_files : nullptr},
                     deg_to_rad);
    flow.run_program();
  } catch (const ProgramEnd& end) {
    if (end.reason == EndReason::break_key)
      keys.discard_typed_ahead();
    if (end.reason == EndReason::input_ended) {
      status = EXIT_STATUS_ANSWERS_ENDED;
      unanswered_question = end.question;
    }
  } catch (const RunError& error) {
    show_failure(console, error);
    status = EXIT_STATUS_FAILURE_REPORTED;
  } catch (const std::bad_alloc&) {
    // Every fallible place turns exhausted memory into failure 7 at itself; this is the net
    // under a place that would not.
    show_failure(console, RunError{FAILURE_NO_MEMORY, AT_PLACE_UNNAMED});
    status = EXIT_STATUS_FAILURE_REPORTED;
  }
  close_channels_quietly(channels);
  console.flush();
  console.restore();
  console.flush();
  // After the console is put back, so that on a terminal the lines stand below it.
  if (!unanswered_question.empty())
    tell_quietly(settings.diagnostics, [&] { return answers_ended_text(unanswered_question); });
  // Console text that standard output refused is lost; the run went on, but not as it should.
  if (const FileCondition refusal = console.output_refusal(); refusal != FileCondition::none) {
    tell_quietly(settings.diagnostics, [&] { return console_lost_text(refusal); });
    if (status == EXIT_STATUS_DONE)
      status = EXIT_STATUS_CONSOLE_LOST;
  }
  return status;
}

}  // namespace velinterp
