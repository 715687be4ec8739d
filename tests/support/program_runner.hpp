// Runs the built program as a user's script does: in a given directory, with the answers on a
// pipe as standard input, and with standard output and standard error captured.
//
// A run that does not finish within its time limit is killed and fails the calling test, so
// a program waiting for input that never comes cannot hang the suite.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velinterp::test_support {

struct ProgramRunSettings {
  std::filesystem::path directory;  // the current directory of the run
  std::string input;                // the bytes on standard input; the pipe closes after them
  // When set, standard input is this file, opened for reading, in place of the pipe.
  std::filesystem::path input_file;
  // When set, standard output is this file, created or cut to nothing as by ">", in place of
  // the pipe; the transcript is then in the file, and ProgramRun::out stays empty.
  std::filesystem::path output_file;
  std::vector<std::string> arguments;
  // Standard descriptors (0, 1, 2) closed when the program starts, as by "<&-" or ">&-".
  std::vector<int> closed_descriptors;
  // Standard output is read up to this many bytes, then closed, as by a reader that has gone
  // ("| head -c N"); none to read it all.
  std::optional<std::size_t> output_read_limit;
  // The largest file the program may write, in bytes, as by "ulimit -f"; none for no limit.
  std::optional<std::uint64_t> file_size_limit;
  // Added to (or replacing in) the test's own environment.
  std::vector<std::pair<std::string, std::string>> environment;
  std::chrono::seconds time_limit{60};
  // Asked every few milliseconds while the program runs; when it says yes, the program is
  // killed with SIGKILL on the spot (a crash or a power cut in the middle of the run).
  std::function<bool()> kill_when;
};

struct ProgramRun {
  std::string out;       // standard output: the console transcript
  std::string err;       // standard error
  int exit_status = -1;  // -1 when the program did not exit by itself
  bool timed_out = false;
  bool killed = false;       // by kill_when
  long peak_memory_kib = 0;  // the largest resident set the program had
};

// The built program, VELINTERP_PROGRAM_PATH.
std::filesystem::path program_path();

ProgramRun run_built_program(const ProgramRunSettings& settings);

// What follows the last line feed of a transcript: the failure message, which ends no line.
std::string last_line(const std::string& transcript);

}  // namespace velinterp::test_support
