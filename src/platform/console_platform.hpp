// The screen rendering and the key source of this run, chosen from what standard output and
// standard input are: a terminal gets the terminal forms, a pipe or a file the plain ones.
#pragma once

#include <memory>

#include "platform/key_source.hpp"
#include "platform/screen_rendering.hpp"

namespace velinterp {

struct ConsolePlatform {
  std::unique_ptr<ScreenRendering> screen;
  std::unique_ptr<KeySource> keys;
};

// Also installs what the break key and the end signals need.
ConsolePlatform open_console_platform();

}  // namespace velinterp
