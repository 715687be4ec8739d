#include "support/pty_runner.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velinterp::test_support {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void run_child(const std::filesystem::path& directory, const PtyOptions& options) {
  if (::chdir(directory.c_str()) != 0) {
    ::_exit(126);
  }
  ::unsetenv("NO_COLOR");
  ::setenv("TERM", "xterm", 1);
  for (const auto& [name, value] : options.environment) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  const char* program = VELINTERP_PROGRAM_PATH;
  char* const arguments[] = {const_cast<char*>(program), nullptr};
  ::execv(program, arguments);
  ::_exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& directory, PtyOptions options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::tcgetattr(slave_, &modes_before_);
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
    run_child(directory, options);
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
  ::kill(child_, signal_number);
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
