// The top of the program: builds the run's objects on the platform it is given, runs the
// dialogue, and turns the way the run ended into the exit status.
//
// This is the one place that catches: a failure is reported on the console as its numbered
// line, the channels are closed (a failure while closing is not reported), the display is put
// back, and then the failure is told in plain words on standard error. Exit status 0 after a
// normal end or the break key; 1 after a failure report, so that a script can tell a failed run
// from a good one, and also when the answers ended before a question other than the station
// question, or when standard output refused console text (the run goes on without it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.hpp"
#include "interpolation/grid_scan.hpp"
#include "output/line_printing.hpp"
#include "platform/character_devices.hpp"
#include "platform/file_system.hpp"
#include "platform/key_source.hpp"
#include "platform/output_sink.hpp"
#include "platform/screen_rendering.hpp"

namespace velinterp {

inline constexpr int EXIT_STATUS_DONE = 0;
inline constexpr int EXIT_STATUS_FAILURE_REPORTED = 1;
inline constexpr int EXIT_STATUS_ANSWERS_ENDED = 1;
inline constexpr int EXIT_STATUS_CONSOLE_LOST = 1;

// What a run takes from its surroundings beyond the file system, the screen and the keys.
struct RunSettings {
  // Without character devices the device names CONS:, LPT1: to LPT3: and COM1: to COM4:
  // cannot be opened (68).
  CharacterDevices* devices = nullptr;
  // How report lines reach the file (the bytes and failures are the same either way).
  LineWriting line_writing = {};
  // Whether the grid may be kept in memory between stations.
  GridKeeping grid_keeping = {};
  // What the command line asked for.
  RunOptions options = {};
  // The file the keys are read from, when they come from a file rather than a terminal: the
  // report may not be opened on it (70).
  std::optional<FileHandle> key_file = {};
  // Where a failure is told in plain words, one line (standard error); none: nowhere.
  OutputSink* diagnostics = nullptr;
  // Where the console's text and the lines on standard error go into files: the report may
  // not be opened on them, nor the grid read from them (70).
  std::vector<FileHandle> console_files = {};
};

// The line on standard error when the answers end at a question: the question named.
std::string answers_ended_text(std::string_view question);

// One whole run of the dialogue; returns the exit status. With --check, the check of the
// input files in its place (input_check_run.hpp).
int run_velinterp(FileSystem& file_system, ScreenRendering& screen, KeySource& keys,
                  const RunSettings& settings = {});

}  // namespace velinterp
