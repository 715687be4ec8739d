// What the signals do to a run.
//
// - SIGINT, the terminal's break key (Ctrl+C), only sets the break flag, which the run acts on
//   at its check points (console output, key waits, the wait in the open of a FIFO).
// - SIGPIPE and SIGXFSZ are ignored: a write to a pipe whose reader has gone, or beyond the
//   file size limit, then fails like a write to a full disk, with its number and place, and
//   what was written before it stays.
// - Every other signal that ends the process puts the terminal back first (terminal_session.hpp)
//   and then ends the process as it would have: SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
//   SIGXCPU, a fault, and the rest.
// - A stop (SIGTSTP, and SIGTTIN or SIGTTOU for a run in the background) gives the terminal
//   back, and going on (SIGCONT) takes it again, so that the run goes on as it was.
//
// A signal that was ignored when the program started stays ignored (nohup, a background job
// without job control), and one whose handling was set up before the program started (by a
// sanitizer's runtime, say) keeps that handling.
#pragma once

namespace velinterp {

void install_run_signals();

}  // namespace velinterp
