// The failure numbers of the file system's refusals.
#pragma once

#include "channels/run_error.hpp"
#include "platform/file_system.hpp"

namespace velinterp {

// The failure number for a condition the file system reported.
FailureNumber file_system_failure_number(FileCondition condition);

[[noreturn]] void raise_file_failure(FileCondition condition, FailureLocation at);

}  // namespace velinterp
