#include "driver/input_check_run.hpp"

#include <optional>
#include <string>

#include "channels/program_end.hpp"
#include "check/input_check.hpp"
#include "driver/program_flow.hpp"
#include "driver/quiet_screen.hpp"
#include "driver/typed_answers.hpp"
#include "input/prompt_input.hpp"
#include "output/console.hpp"
#include "platform/break_flag.hpp"
#include "platform/diagnostic_line.hpp"

namespace velinterp {

namespace {

constexpr std::string_view NOTHING_TO_CHECK =
    "the answer n reads no file: there is nothing to check";

// How the question for the stations was answered.
struct StationsAnswer {
  std::optional<std::string> text;  // none when the input ended first
  bool broken = false;              // the break key ended the question
};

// The first question, asked and answered as in a run: its answer is the first text item of
// the typed line, and a given answer is typed unseen.
StationsAnswer ask_for_stations(ScreenRendering& screen, KeySource& keys,
                                const RunOptions& options) {
  std::optional<QuietScreen> quiet_screen;
  if (options.quiet || !options.answers.empty())
    quiet_screen.emplace(screen);
  Console console(quiet_screen ? *quiet_screen : screen);
  AnswerKeySource answered_keys(keys);
  StationsAnswer answer;
  try {
    answered_keys.type_ahead(options.answers);
    PromptInput prompts(console, answered_keys);
    if (prompts.read_typed_line(SOURCE_QUESTION, QUESTION_STYLE) == TypedLineEnd::entered)
      answer.text = prompts.next_typed_text_item();
  } catch (const ProgramEnd&) {
    answered_keys.discard_typed_ahead();
    answer.broken = true;
  }
  console.end_on_fresh_line();
  console.flush();
  console.restore();
  console.flush();
  return answer;
}

}  // namespace

int run_input_check(FileSystem& file_system, ScreenRendering& screen, KeySource& keys,
                    const RunSettings& settings) {
  clear_break();
  const RunOptions& options = settings.options;
  const StationsAnswer answer = ask_for_stations(screen, keys, options);
  if (answer.broken)
    return EXIT_STATUS_DONE;
  if (!answer.text) {
    write_diagnostic_line(settings.diagnostics, answers_ended_text(SOURCE_QUESTION));
    return EXIT_STATUS_ANSWERS_ENDED;
  }
  if (*answer.text == STOP_ANSWER) {
    write_diagnostic_line(settings.diagnostics, NOTHING_TO_CHECK);
    return EXIT_STATUS_NOTHING_FOUND;
  }
  std::optional<std::string_view> coordinates_name;
  if (*answer.text != KEYBOARD_ANSWER)
    coordinates_name = *answer.text;
  const std::string grid_name =
      options.grid ? text_as_typed(*options.grid) : std::string(GRID_FILE_NAME);
  const InputCheckResult result = check_input_files(file_system, coordinates_name, grid_name);
  if (settings.diagnostics)
    settings.diagnostics->write_all(result.diagnostics);
  return result.exit_status;
}

}  // namespace velinterp
