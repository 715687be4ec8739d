// The program's entry: command-line options, then the dialogue on this process's console and
// file system.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "driver/command_line.hpp"
#include "driver/program_run.hpp"
#include "platform/console_platform.hpp"
#include "platform/output_sink.hpp"
#include "platform/posix_character_devices.hpp"
#include "platform/posix_file_system.hpp"
#include "platform/standard_descriptors.hpp"

int main(int argc, char** argv) {
  using namespace velinterp;
  // Comes before anything is opened: POSIX hands out the lowest free descriptor, so with
  // descriptor 1 closed a file opened later could become standard output and receive its text.
  open_closed_standard_descriptors();
  // argc may be 0; without the test, argc - 1 would become a huge unsigned count.
  const std::size_t argument_count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  const CommandLine command_line =
      read_command_line(std::span<const char* const>(argv + 1, argument_count));
  switch (command_line.action) {
    case CommandLineAction::show_help:
      std::fwrite(USAGE_TEXT.data(), 1, USAGE_TEXT.size(), stdout);
      // stdout may hold the text in its buffer, so a full disk can show itself first at the flush;
      // the exit status reports it.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::show_version:
      std::printf("%s\n", version_text().c_str());
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::refuse:
      std::fprintf(stderr, "%s\n", command_line.refusal.c_str());
      return EXIT_STATUS_BAD_ARGUMENT;
    case CommandLineAction::run_dialogue:
      break;
  }
  ConsolePlatform platform = open_console_platform();
  PosixFileSystem file_system;
  PosixCharacterDevices devices(device_paths_from_environment(std::getenv));
  const GridKeeping keeping = grid_keeping_from_environment(std::getenv(GRID_CACHE_VARIABLE));
  FileDescriptorSink standard_error(STDERR_FILENO);
  // The settings hold the addresses of devices and standard_error, which therefore must stay alive
  // until the run returns.
  RunSettings settings =
      RunSettings{&devices, {}, keeping, command_line.options, platform.key_file, &standard_error};
  settings.console_files = platform.console_files;
  return run_velinterp(file_system, *platform.screen, *platform.keys, settings);
}
