/*
 * Turns each key into one or two bytes, handed over through the one-byte input buffer that open
 * must make before fetch can hold anything in it.
 */
#include "channels/keyboard_channel.hpp"

#include "channels/key_wait.hpp"

namespace velinterp {

void KeyboardChannel::open(const DeviceOpening&, FailureLocation at) {
  if (access_.keys == nullptr) {
    raise_run_error(FAILURE_DEVICE_UNAVAILABLE, at);
  }
  input_.make(1);
}

std::optional<std::uint8_t> KeyboardChannel::fetch(FailureLocation) {
  // Comes before any wait: a key with code 0 and scan code 59 reads as 0, then as 59 without
  // waiting.
  if (pending_scan_code_) {
    const std::uint8_t scan_code = *pending_scan_code_;
    pending_scan_code_.reset();
    return input_.hold(scan_code);
  }
  ScreenWriter* const screen = access_.screen;
  const std::optional<Key> key = wait_for_key(*access_.keys, [screen] {
    if (screen != nullptr)
      screen->flush();
  });
  if (!key) {
    return std::nullopt;
  }
  if (key->code == 0) {
    pending_scan_code_ = key->scan_code;
  }
  return input_.hold(key->code);
}

}  // namespace velinterp
