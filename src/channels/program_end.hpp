// The two ways a run ends without a failure: the normal end and the break key.
//
// Both unwind to the top of the program as a ProgramEnd, which closes every channel, puts the
// display back and leaves with status 0. The break flag itself lives with the signal handler
// that sets it (platform/break_flag.hpp); only check_break acts on it, at the check points
// (console text output and key waits).
#pragma once

#include "platform/break_flag.hpp"

namespace velinterp {

enum class EndReason { normal, break_key, input_ended };

struct ProgramEnd {
  EndReason reason = EndReason::normal;
};

// The normal end; never returns.
[[noreturn]] void end_program();

// If the break flag is set: clears it and ends the run by the break path.
void check_break();

}  // namespace velinterp
