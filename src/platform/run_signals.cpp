#include "platform/run_signals.hpp"

#include <signal.h>

#include <cerrno>
#include <csignal>

#include "platform/break_flag.hpp"
#include "platform/terminal_session.hpp"

namespace velinterp {

namespace {

// The signals whose default action ends the process, besides SIGINT, SIGPIPE, SIGXFSZ and the
// real-time signals.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int STOPPING_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// A fault that the processor raised: once its handler returns, the instruction runs again and
// faults again, now with the default action, which then tells where it happened.
constexpr int FAULT_SIGNALS[] = {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV};

bool is_fault(int signal_number, const siginfo_t* info) {
  for (const int fault : FAULT_SIGNALS) {
    if (fault == signal_number)
      return info != nullptr && info->si_code > 0 && info->si_code != SI_KERNEL;
  }
  return false;
}

void set_default_action(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

// The signal is blocked while its handler runs; unblocking delivers the raised one at once.
void take_default_action(int signal_number) {
  set_default_action(signal_number);
  ::raise(signal_number);
  sigset_t this_signal;
  sigemptyset(&this_signal);
  sigaddset(&this_signal, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &this_signal, nullptr);
}

void on_break_signal(int) {
  request_break();
}

void on_ending_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  restore_terminal_for_end();
  if (is_fault(signal_number, info))
    set_default_action(signal_number);
  else
    take_default_action(signal_number);
  errno = saved_errno;
}

void install_handler(int signal_number, void (*handler)(int), int flags);

void on_stopping_signal(int signal_number) {
  const int saved_errno = errno;
  give_back_terminal();
  take_default_action(signal_number);
  // Going on. SIGCONT has taken the terminal back already, unless the stop did not happen (a
  // process group without a shell to continue it is not stopped).
  take_back_terminal(true);
  install_handler(signal_number, on_stopping_signal, SA_RESTART);
  errno = saved_errno;
}

void on_continue_signal(int) {
  const int saved_errno = errno;
  take_back_terminal(false);
  errno = saved_errno;
}

// Only over the default action: an ignored signal stays ignored, a handler stays.
bool has_default_action(int signal_number) {
  struct sigaction present {};
  return ::sigaction(signal_number, nullptr, &present) == 0 &&
         (present.sa_flags & SA_SIGINFO) == 0 && present.sa_handler == SIG_DFL;
}

// Other signals wait while a handler runs, so that two of them never write to the terminal
// at once; SIGCONT excepted, whose handler must run when a stop ends.
sigset_t signals_held_in_handlers() {
  sigset_t held;
  sigfillset(&held);
  sigdelset(&held, SIGCONT);
  return held;
}

void install_handler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = signals_held_in_handlers();
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

void install_ending_handler(int signal_number) {
  struct sigaction action {};
  action.sa_sigaction = on_ending_signal;
  action.sa_mask = signals_held_in_handlers();
  action.sa_flags = SA_SIGINFO;
  ::sigaction(signal_number, &action, nullptr);
}

void ignore(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_run_signals() {
  // Without SA_RESTART, so that a key wait blocked in read returns and sees the request.
  if (has_default_action(SIGINT))
    install_handler(SIGINT, on_break_signal, 0);
  ignore(SIGPIPE);
  ignore(SIGXFSZ);
  for (const int signal_number : ENDING_SIGNALS) {
    if (has_default_action(signal_number))
      install_ending_handler(signal_number);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    if (has_default_action(signal_number))
      install_ending_handler(signal_number);
  }
  // SA_RESTART: a stop and its end change nothing for the call they interrupt.
  for (const int signal_number : STOPPING_SIGNALS) {
    if (has_default_action(signal_number))
      install_handler(signal_number, on_stopping_signal, SA_RESTART);
  }
  if (has_default_action(SIGCONT))
    install_handler(SIGCONT, on_continue_signal, SA_RESTART);
}

}  // namespace velinterp
