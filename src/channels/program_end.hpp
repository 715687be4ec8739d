// The ways a run ends without a failure report: the normal end, the break key, and the end of
// the answers at a question that needs one.
//
// Each unwinds to the top of the program as a ProgramEnd, which closes every channel, puts the
// display back and leaves with status 0, or 1 when the answers ended: a script that gives too
// few answers is at fault, and must be able to tell. The break flag itself lives with the signal
// handler that sets it (platform/break_flag.hpp); only check_break acts on it, at the check points
// (console text output and key waits).
#pragma once

#include <string_view>

#include "platform/break_flag.hpp"

namespace velinterp {

enum class EndReason { normal, break_key, input_ended };

struct ProgramEnd {
  EndReason reason = EndReason::normal;
  // input_ended: the question that met the end of the answers (text of static storage).
  std::string_view question = {};
};

// The normal end; never returns.
[[noreturn]] void end_program();

// If the break flag is set: clears it and ends the run by the break path.
void check_break();

}  // namespace velinterp
