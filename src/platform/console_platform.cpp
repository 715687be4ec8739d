#include "platform/console_platform.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/output_sink.hpp"
#include "platform/pipe_key_source.hpp"
#include "platform/plain_rendering.hpp"
#include "platform/run_signals.hpp"
#include "platform/terminal_key_source.hpp"
#include "platform/terminal_rendering.hpp"
#include "platform/terminal_session.hpp"

namespace velinterp {

namespace {

// A terminal whose type is unknown or "dumb" gets the plain transcript: it may not understand
// the control sequences.
bool screen_is_capable_terminal() {
  const char* type = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && type != nullptr && *type != '\0' &&
         std::strcmp(type, "dumb") != 0;
}

std::unique_ptr<ScreenRendering> open_terminal_screen() {
  const bool colours = colours_wanted(std::getenv("NO_COLOR"));
  register_screen_reset(STDOUT_FILENO, terminal_screen_reset(colours));
  return std::make_unique<TerminalRendering>(std::make_unique<FileDescriptorSink>(STDOUT_FILENO),
                                             colours);
}

bool is_regular_file(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

ConsolePlatform open_console_platform() {
  // Before any terminal mode or colour changes, so that an end signal puts back whatever has.
  install_run_signals();
  ConsolePlatform platform;
  if (screen_is_capable_terminal())
    platform.screen = open_terminal_screen();
  else
    platform.screen =
        std::make_unique<PlainRendering>(std::make_unique<FileDescriptorSink>(STDOUT_FILENO));
  if (::isatty(STDIN_FILENO) == 1)
    platform.keys = std::make_unique<TerminalKeySource>(STDIN_FILENO);
  else {
    platform.keys = std::make_unique<PipeKeySource>(STDIN_FILENO);
    platform.key_file = STDIN_FILENO;
  }
  for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
    if (is_regular_file(descriptor))
      platform.console_files.push_back(descriptor);
  }
  return platform;
}

}  // namespace velinterp
