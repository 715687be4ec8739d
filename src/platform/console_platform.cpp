#include "platform/console_platform.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/break_flag.hpp"
#include "platform/output_sink.hpp"
#include "platform/pipe_key_source.hpp"
#include "platform/plain_rendering.hpp"
#include "platform/terminal_key_source.hpp"
#include "platform/terminal_rendering.hpp"
#include "platform/terminal_session.hpp"

namespace velinterp {

namespace {

void on_break_signal(int) {
  request_break();
}

// Without SA_RESTART, so that a key wait blocked in read returns and sees the request.
void install_break_signal() {
  struct sigaction action {};
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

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

}  // namespace

ConsolePlatform open_console_platform() {
  install_break_signal();
  ConsolePlatform platform;
  // Before any terminal mode or colour changes, so that an end signal puts back whatever has.
  install_end_signals();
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
  return platform;
}

}  // namespace velinterp
