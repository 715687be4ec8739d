// The two ways a run ends without a failure: the normal end and the break key.
//
// Both unwind to the top of the program as a ProgramEnd, which closes every channel, puts the
// display back and leaves with status 0. The break flag is the one piece of state shared with
// the outside: a signal handler sets it at any moment, and only check_break acts on it, at the
// check points (console text output and key waits).
#pragma once

namespace velinterp {

enum class EndReason { normal, break_key, input_ended };

struct ProgramEnd {
  EndReason reason = EndReason::normal;
};

// The normal end; never returns.
[[noreturn]] void end_program();

// Sets the break flag. Safe to call from a signal handler.
void request_break() noexcept;

// Whether the break flag is set, without acting on it.
bool break_requested() noexcept;

// Clears the break flag without acting on it (tests, and the start of a run).
void clear_break() noexcept;

// If the break flag is set: clears it and ends the run by the break path.
void check_break();

}  // namespace velinterp
