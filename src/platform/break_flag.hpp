// The break flag, which the break key's signal handler sets at any moment. Key waits look at it
// to stop waiting; the run's break check (channels/program_end.hpp) takes it at the check
// points.
#pragma once

namespace velinterp {

// Sets the break flag. Safe to call from a signal handler.
void request_break() noexcept;

// Whether the break flag is set, without acting on it.
bool break_requested() noexcept;

// Clears the break flag without acting on it (tests, and the start of a run).
void clear_break() noexcept;

// Clears the break flag and tells whether it was set.
bool take_break_request() noexcept;

}  // namespace velinterp
