#include "channels/program_end.hpp"

#include <csignal>

namespace velinterp {

namespace {
// The only global of the program: a signal handler may set it at any moment.
volatile std::sig_atomic_t break_flag = 0;
}  // namespace

void end_program() {
  throw ProgramEnd{EndReason::normal};
}

void request_break() noexcept {
  break_flag = 1;
}

bool break_requested() noexcept {
  return break_flag != 0;
}

void clear_break() noexcept {
  break_flag = 0;
}

void check_break() {
  if (break_flag != 0) {
    break_flag = 0;
    throw ProgramEnd{EndReason::break_key};
  }
}

}  // namespace velinterp
