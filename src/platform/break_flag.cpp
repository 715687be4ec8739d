#include "platform/break_flag.hpp"

#include <csignal>

namespace velinterp {

namespace {
// A global because the break key's signal handler must reach it; the terminal's restore state
// (terminal_session.cpp), which the end signals reach, is the only other.
volatile std::sig_atomic_t break_flag = 0;
}  // namespace

void request_break() noexcept {
  break_flag = 1;
}

bool break_requested() noexcept {
  return break_flag != 0;
}

void clear_break() noexcept {
  break_flag = 0;
}

bool take_break_request() noexcept {
  if (break_flag == 0)
    return false;
  break_flag = 0;
  return true;
}

}  // namespace velinterp
