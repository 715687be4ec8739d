#include "support/pty_runner.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velinterp::test_support {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void run_child(const std::filesystem::path& directory, const PtyOptions& options,
                            std::vector<char*> arguments) {
  if (::chdir(directory.c_str()) != 0) {
    ::_exit(126);
  }
  ::unsetenv("NO_COLOR");
  ::setenv("TERM", "xterm", 1);
  for (const auto& [name, value] : options.environment) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  for (const int signal_number : options.ignored_signals) {
    ::signal(signal_number, SIG_IGN);
  }
  // A signal that dumps core does so quickly, and leaves nothing behind.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::execv(VELINTERP_PROGRAM_PATH, arguments.data());
  ::_exit(127);
}

// The stand-in for a job-control shell, in the session of the terminal: the program runs in a
// process group of its own in the foreground. When it stops, the stand-in takes the terminal;
// a SIGCONT sent to the stand-in gives it back and continues the program, as "fg" does. The
// stand-in ends as the program ends: with its exit status, or by the same signal.
[[noreturn]] void run_as_job(const std::filesystem::path& directory, const PtyOptions& options,
                             int report_pid_to, std::vector<char*> arguments) {
  const pid_t job = ::fork();
  if (job < 0) {
    ::_exit(125);
  }
  if (job == 0) {
    ::setpgid(0, 0);
    // A process group in the background may take the foreground only with SIGTTOU ignored.
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::close(report_pid_to);
    run_child(directory, options, std::move(arguments));
  }
  ::setpgid(job, job);
  if (::write(report_pid_to, &job, sizeof job) != sizeof job) {
    ::_exit(125);
  }
  ::close(report_pid_to);
  ::signal(SIGTTOU, SIG_IGN);
  sigset_t resume;
  sigemptyset(&resume);
  sigaddset(&resume, SIGCONT);
  ::sigprocmask(SIG_BLOCK, &resume, nullptr);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) {
        continue;
      }
      ::_exit(124);
    }
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
      int received = 0;
      ::sigwait(&resume, &received);
      ::tcsetpgrp(STDIN_FILENO, job);
      ::kill(-job, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) {
      ::_exit(WEXITSTATUS(status));
    }
    ::signal(WTERMSIG(status), SIG_DFL);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, WTERMSIG(status));
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    ::raise(WTERMSIG(status));
    ::_exit(123);
  }
}

// The third field of /proc/PID/stat: T while stopped.
bool is_stopped(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    return false;
  }
  char text[512] = {};
  const std::size_t count = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const char* after_name = std::strrchr(text, ')');
  return count > 0 && after_name != nullptr && after_name[1] == ' ' && after_name[2] == 'T';
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& directory, PtyOptions options,
                       std::vector<std::string> arguments) {
  // Made before the fork: the child only calls what is safe after it.
  std::vector<char*> argument_pointers = {const_cast<char*>(VELINTERP_PROGRAM_PATH)};
  for (std::string& argument : arguments) {
    argument_pointers.push_back(argument.data());
  }
  argument_pointers.push_back(nullptr);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::tcgetattr(slave_, &modes_before_);
  int job_pid[2] = {-1, -1};
  if (options.as_job && ::pipe(job_pid) != 0) {
    throw std::runtime_error("pipe failed");
  }
  child_ = ::fork();
  if (child_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child_ == 0) {
    ::close(master_);
    // A session of its own with the terminal as its controlling terminal, so that Ctrl+C
    // raises SIGINT in the program.
    if (::login_tty(slave_) != 0) {
      ::_exit(125);
    }
    if (options.as_job) {
      ::close(job_pid[0]);
      run_as_job(directory, options, job_pid[1], std::move(argument_pointers));
    }
    run_child(directory, options, std::move(argument_pointers));
  }
  program_ = child_;
  if (options.as_job) {
    ::close(job_pid[1]);
    if (::read(job_pid[0], &program_, sizeof program_) != sizeof program_) {
      ::close(job_pid[0]);
      throw std::runtime_error("the job did not start");
    }
    ::close(job_pid[0]);
  }
}

PtyProgram::~PtyProgram() {
  if (!exited_ && child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  ::close(master_);
  ::close(slave_);
}

void PtyProgram::type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t written = ::write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw std::runtime_error("typing into the terminal failed");
    }
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyProgram::send_signal(int signal_number) {
  ::kill(program_, signal_number);
}

bool PtyProgram::wait_until_stopped(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!is_stopped(program_)) {
    if (Clock::now() > deadline || reap()) {
      return false;
    }
    read_available(std::chrono::milliseconds(10));
  }
  // What it wrote before it stopped may still be in the terminal.
  while (read_available(std::chrono::milliseconds(20))) {
  }
  return true;
}

void PtyProgram::resume_in_foreground() {
  ::kill(child_, SIGCONT);
}

bool PtyProgram::read_available(std::chrono::milliseconds wait) {
  pollfd readable{master_, POLLIN, 0};
  if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0) {
    return false;
  }
  char buffer[4096];
  const ssize_t count = ::read(master_, buffer, sizeof buffer);
  if (count <= 0) {
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

bool PtyProgram::reap() {
  if (!exited_ && ::waitpid(child_, &status_, WNOHANG) == child_) {
    exited_ = true;
  }
  return exited_;
}

bool PtyProgram::wait_for_output(std::string_view text, std::size_t from,
                                 std::chrono::milliseconds limit) {
  return wait_until(
      [&](const std::string& output) {
        return output.size() >= from && output.find(text, from) != std::string::npos;
      },
      limit);
}

bool PtyProgram::wait_until(const std::function<bool(const std::string& output)>& done,
                            std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (done(output_)) {
      return true;
    }
    if (Clock::now() > deadline) {
      return false;
    }
    if (!read_available(std::chrono::milliseconds(20)) && reap()) {
      // What the program wrote before it ended may still be in the terminal.
      while (read_available(std::chrono::milliseconds(0))) {
      }
      return done(output_);
    }
  }
}

int PtyProgram::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!reap()) {
    if (Clock::now() > deadline) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
      exited_ = true;
      return -1;
    }
    read_available(std::chrono::milliseconds(20));
  }
  while (read_available(std::chrono::milliseconds(0))) {
  }
  return status_;
}

std::optional<int> PtyProgram::exit_status_within(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!reap()) {
    if (Clock::now() > deadline)
      return std::nullopt;
    read_available(std::chrono::milliseconds(20));
  }
  while (read_available(std::chrono::milliseconds(0))) {
  }
  return status_;
}

termios PtyProgram::modes_now() const {
  termios modes{};
  ::tcgetattr(slave_, &modes);
  return modes;
}

bool same_terminal_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace velinterp::test_support
