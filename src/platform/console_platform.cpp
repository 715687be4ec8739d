#include "platform/console_platform.hpp"

#include <unistd.h>

#include <csignal>

#include "channels/program_end.hpp"
#include "platform/output_sink.hpp"
#include "platform/pipe_key_source.hpp"
#include "platform/plain_rendering.hpp"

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

}  // namespace

ConsolePlatform open_console_platform() {
  install_break_signal();
  ConsolePlatform platform;
  // The terminal forms, for a terminal on standard output or standard input, are chosen here
  // ahead of the plain ones.
  platform.screen =
      std::make_unique<PlainRendering>(std::make_unique<FileDescriptorSink>(STDOUT_FILENO));
  platform.keys = std::make_unique<PipeKeySource>(STDIN_FILENO);
  return platform;
}

}  // namespace velinterp
