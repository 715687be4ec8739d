/*
 * Throws the failure's number and location together as one RunError value.
 */
#include "channels/run_error.hpp"

namespace velinterp {

void raise_run_error(FailureNumber number, FailureLocation location) {
  throw RunError{number, location};
}

}  // namespace velinterp
