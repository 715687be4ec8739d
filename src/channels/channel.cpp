/*
 * The default bodies behind the channel interface: each raises the wrong-use failure at the
 * caller's place, so a kind overrides just the operations it supports.
 */
#include "channels/channel.hpp"

namespace velinterp {

bool Channel::has_input(FailureLocation at) {
  raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
}

void Channel::write(std::string_view, FailureLocation at) {
  raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
}

void Channel::end_line(FailureLocation at) {
  raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
}

std::optional<std::uint8_t> Channel::fetch(FailureLocation at) {
  raise_run_error(FAILURE_WRONG_CHANNEL_USE, at);
}

}  // namespace velinterp
