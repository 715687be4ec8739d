// The screen rendering and the key source of this run, chosen from what standard output and
// standard input are: a terminal gets the terminal forms, a pipe or a file the plain ones.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/key_source.hpp"
#include "platform/screen_rendering.hpp"

namespace velinterp {

struct ConsolePlatform {
  std::unique_ptr<ScreenRendering> screen;
  std::unique_ptr<KeySource> keys;
  // Standard input, when the keys come from it as bytes (a file or a pipe), not a terminal.
  std::optional<int> key_file;
  // Standard output and standard error, where they are regular files ("> file"): the run
  // writes them without a channel.
  std::vector<int> console_files;
};

// Also installs the run's handling of signals (run_signals.hpp).
ConsolePlatform open_console_platform();

}  // namespace velinterp
