#include "driver/program_run.hpp"

#include <new>
#include <optional>

#include "channels/channel_table.hpp"
#include "channels/failure_locations.hpp"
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

namespace velinterp {

namespace {

// The console as the SCRN: device writes on it.
class ConsoleScreen final : public ScreenWriter {
 public:
  explicit ConsoleScreen(Console& console) : console_(console) {}
  void print_text(std::string_view text) override { console_.print_text(text); }
  void end_line() override { console_.end_line(); }
  void flush() override { console_.flush(); }

 private:
  Console& console_;
};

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
  if (asks_for_result_files(settings.options))
    result_files.emplace(channels, reader, settings.options,
                         settings.options.grid.value_or(std::string(GRID_FILE_NAME)));
  ProgramFlow flow(ProgramServices{channels, reader, prompts, printer, console, grid,
                                   result_files ? &*result_files : nullptr},
                   deg_to_rad);

  int status = EXIT_STATUS_DONE;
  try {
    flow.run_program();
  } catch (const ProgramEnd& end) {
    if (end.reason == EndReason::break_key)
      keys.discard_typed_ahead();
  } catch (const RunError& error) {
    show_failure(console, error);
    status = EXIT_STATUS_FAILURE_REPORTED;
  } catch (const std::bad_alloc&) {
    show_failure(console, RunError{FAILURE_NO_MEMORY, flow.last_location()});
    status = EXIT_STATUS_FAILURE_REPORTED;
  }
  close_channels_quietly(channels);
  console.flush();
  console.restore();
  console.flush();
  return status;
}

}  // namespace velinterp
