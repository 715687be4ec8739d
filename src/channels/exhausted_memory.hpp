// Memory that runs out while an operation is in progress is failure 7 at the place that called
// the operation: the one conversion of std::bad_alloc into a RunError, made where that place
// is known. Operations that can do without the memory they asked for catch it themselves.
#pragma once

#include <new>
#include <utility>

#include "channels/run_error.hpp"

namespace velinterp {

// Runs the operation called at the place and returns what it returns.
template <typename Operation>
decltype(auto) fail_at_on_exhausted_memory(FailureLocation at, Operation&& operation) {
  try {
    return std::forward<Operation>(operation)();
  } catch (const std::bad_alloc&) {
    raise_run_error(FAILURE_NO_MEMORY, at);
  }
}

}  // namespace velinterp
