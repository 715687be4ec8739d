/*
 * Translates the conditions a file system call reports into the program's failure numbers and
 * raises them as run errors at the caller's location.
 */
#include "channels/file_failure.hpp"

namespace velinterp {

FailureNumber file_system_failure_number(FileCondition condition) {
  switch (condition) {
    case FileCondition::access_denied:
      return FAILURE_ACCESS_REFUSED;
    case FileCondition::file_not_found:
      return FAILURE_FILE_NOT_FOUND;
    case FileCondition::path_not_found:
      return FAILURE_PATH_NOT_FOUND;
    case FileCondition::too_many_open_files:
      return FAILURE_TOO_MANY_FILES;
    // The same number that fail_at_on_exhausted_memory raises for std::bad_alloc.
    case FileCondition::insufficient_memory:
      return FAILURE_NO_MEMORY;
    case FileCondition::invalid_drive:
      return FAILURE_DEVICE_UNAVAILABLE;
    case FileCondition::write_protected:
    case FileCondition::sharing_violation:
      return FAILURE_PERMISSION_DENIED;
    case FileCondition::general_failure:
      return FAILURE_DEVICE_FAULT;
    case FileCondition::disk_full:
      return FAILURE_DISK_FULL;
    case FileCondition::bad_name:
      return FAILURE_BAD_FILE_NAME;
    case FileCondition::none:         // a refusal without a code
    case FileCondition::interrupted:  // waits end only by the break key
      return FAILURE_UNEXPECTED_SYSTEM_CODE;
  }
  // Reached only by a value that has no case above, so the function still returns a number.
  return FAILURE_UNEXPECTED_SYSTEM_CODE;
}

// Must not return: callers such as FileSystemChannel::refill go on to use the result's value
// without another check.
void raise_file_failure(FileCondition condition, FailureLocation at) {
  raise_run_error(file_system_failure_number(condition), at);
}

}  // namespace velinterp
