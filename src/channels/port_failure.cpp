/*
 * Turns the conditions that port calls report into run errors, and hands out the character devices
 * or fails when there are none.
 */
#include "channels/port_failure.hpp"

#include "channels/file_failure.hpp"

namespace velinterp {

namespace {

FailureNumber port_failure_number(PortCondition condition) {
  switch (condition) {
    case PortCondition::unavailable:
      return FAILURE_DEVICE_UNAVAILABLE;
    case PortCondition::out_of_paper:
      return FAILURE_OUT_OF_PAPER;
    case PortCondition::device_fault:
      return FAILURE_DEVICE_FAULT;
    case PortCondition::timed_out:
      return FAILURE_DEVICE_TIMEOUT;
    case PortCondition::receive_overflow:
      return FAILURE_RECEIVE_OVERFLOW;
    // These have no number of their own here; refused arrives only through the overload that takes
    // a bare condition, since the other one looks at the result's refusal first.
    case PortCondition::none:
    case PortCondition::interrupted:
    case PortCondition::refused:
      break;
  }
  return FAILURE_UNEXPECTED_SYSTEM_CODE;
}

}  // namespace

void raise_port_failure(PortCondition condition, FailureLocation at) {
  raise_run_error(port_failure_number(condition), at);
}

void raise_port_failure(const PortResult<Done>& result, FailureLocation at) {
  if (result.failure == PortCondition::refused) {
    raise_file_failure(result.refusal, at);
  }
  raise_port_failure(result.failure, at);
}

CharacterDevices& character_devices(const DeviceAccess& access, FailureLocation at) {
  // Checked on each call, so callers use the returned reference without a null test.
  if (access.devices == nullptr) {
    raise_run_error(FAILURE_DEVICE_UNAVAILABLE, at);
  }
  return *access.devices;
}

}  // namespace velinterp
