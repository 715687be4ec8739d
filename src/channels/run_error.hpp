// A failure of the run: what failed (its number) and where the failing operation was called.
//
// Any operation that cannot do its work raises a RunError; nothing catches it but the top of
// the program, which shows "Error <number> at pgm-ctr: <location>" and ends the run.
#pragma once

#include <cstdint>

namespace velinterp {

using FailureNumber = std::uint8_t;    // 1 to 255
using FailureLocation = std::int32_t;  // a fixed positive number per calling place

struct RunError {
  FailureNumber number = 0;
  FailureLocation location = 0;
};

// Failure numbers the program can meet.
inline constexpr FailureNumber FAILURE_NO_MEMORY = 7;
inline constexpr FailureNumber FAILURE_TEXT_TOO_LONG = 15;
inline constexpr FailureNumber FAILURE_DEVICE_TIMEOUT = 24;
inline constexpr FailureNumber FAILURE_OUT_OF_PAPER = 27;
inline constexpr FailureNumber FAILURE_UNEXPECTED_SYSTEM_CODE = 51;
inline constexpr FailureNumber FAILURE_CHANNEL_NOT_OPEN = 52;
inline constexpr FailureNumber FAILURE_FILE_NOT_FOUND = 53;
inline constexpr FailureNumber FAILURE_WRONG_CHANNEL_USE = 54;
inline constexpr FailureNumber FAILURE_CHANNEL_ALREADY_OPEN = 55;
inline constexpr FailureNumber FAILURE_DEVICE_FAULT = 57;
inline constexpr FailureNumber FAILURE_DISK_FULL = 61;
inline constexpr FailureNumber FAILURE_READ_PAST_END = 62;
inline constexpr FailureNumber FAILURE_BAD_FILE_NAME = 64;
inline constexpr FailureNumber FAILURE_TOO_MANY_FILES = 67;
inline constexpr FailureNumber FAILURE_DEVICE_UNAVAILABLE = 68;
inline constexpr FailureNumber FAILURE_RECEIVE_OVERFLOW = 69;
inline constexpr FailureNumber FAILURE_PERMISSION_DENIED = 70;
inline constexpr FailureNumber FAILURE_ACCESS_REFUSED = 75;
inline constexpr FailureNumber FAILURE_PATH_NOT_FOUND = 76;

// Ends the operation in progress by throwing the RunError; never returns.
[[noreturn]] void raise_run_error(FailureNumber number, FailureLocation location);

}  // namespace velinterp
