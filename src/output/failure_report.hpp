// The one console line that shows a failure: "Error", the number, " at pgm-ctr:" and the
// location, each number after its sign position (a blank for zero or more), as in
// "Error 53 at pgm-ctr: 719". The number is all the user is told.
#pragma once

#include <string>

#include "channels/run_error.hpp"
#include "output/console.hpp"

namespace velinterp {

// The message text; nothing follows the location.
std::string failure_message(const RunError& error);

// Shows the failure: failure colours, a line end even at the start of a row (so an empty line
// stands above the message after a typed answer), then the message with no line end after it.
// No break check: once a failure is being reported, the break key changes nothing. Takes no
// memory: the failure may be that memory ran out.
void report_run_error(Console& console, const RunError& error);

}  // namespace velinterp
