/*
 * Runs the built program as a child process and collects its output, exit status and peak memory.
 * Arguments and environment are laid out before the fork; the child then rewires its standard
 * streams and executes the program, while the parent feeds input and drains both outputs in a
 * single poll loop. A descriptor of -1 marks a stream as finished, and the loop ends once both
 * outputs are, or on a kill or the deadline. The child is then reaped with wait4.
 */
#include "support/program_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace velinterp::test_support {

namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

Pipe make_pipe() {
  int ends[2];
  // Close-on-exec leaves the program only the dup2 copies, which do not carry the flag. If it
  // inherited the write end of its own input, it would never see that input end.
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  return {ends[0], ends[1]};
}

// Resetting the caller's variable to -1 makes a second call do nothing and takes the stream out of
// the poll loop.
void close_if_open(int& descriptor) {
  if (descriptor >= 0)
    close(descriptor);
  descriptor = -1;
}

// The map keeps one entry per name, so a setting replaces the inherited value. Splitting at the
// first '=' turns "A=b=c" into the name A and the value "b=c".
std::vector<std::string> environment_for(const ProgramRunSettings& settings) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos)
      variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : settings.environment)
    variables[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables)
    entries.push_back(name + "=" + value);
  return entries;
}

// The pointers borrow the strings' own buffers, so texts must outlive them and stay unchanged
// until execve.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the child between fork and exec: only calls that are safe there.
[[noreturn]] void become_program(const char* directory, char* const* argv, char* const* envp,
                                 const Pipe& input, const Pipe& output, const Pipe& error,
                                 const ProgramRunSettings& settings) {
  // An ignored signal stays ignored across execve, so the parent's SIG_IGN would otherwise reach
  // the program.
  signal(SIGPIPE, SIG_DFL);
  if (chdir(directory) != 0)
    _exit(126);
  if (dup2(input.read_end, STDIN_FILENO) < 0 || dup2(output.write_end, STDOUT_FILENO) < 0 ||
      dup2(error.write_end, STDERR_FILENO) < 0) {
    _exit(126);
  }
  // Done after the dup2 calls, so that the list can also name standard descriptors 0 to 2.
  for (const int descriptor : settings.closed_descriptors)
    close(descriptor);
  if (settings.file_size_limit) {
    const rlimit limit{*settings.file_size_limit, *settings.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(126);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

int remaining_milliseconds(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // A negative timeout would make poll wait without end, so a passed deadline gives 0.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::filesystem::path program_path() {
  return VELINTERP_PROGRAM_PATH;
}

ProgramRun run_built_program(const ProgramRunSettings& settings) {
  // A program that ends before taking all its input must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argument_texts = {program_path().string()};
  argument_texts.insert(argument_texts.end(), settings.arguments.begin(), settings.arguments.end());
  std::vector<std::string> environment_texts = environment_for(settings);
  std::vector<char*> argv = pointers_to(argument_texts);
  std::vector<char*> envp = pointers_to(environment_texts);
  const std::string directory = settings.directory.string();

  Pipe input = make_pipe();
  if (!settings.input_file.empty()) {
    close_if_open(input.read_end);
    close_if_open(input.write_end);
    input.read_end = open(settings.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.read_end < 0)
      throw std::runtime_error("the input file cannot be opened");
  }
  Pipe output = make_pipe();
  if (!settings.output_file.empty()) {
    close_if_open(output.read_end);
    close_if_open(output.write_end);
    output.write_end =
        open(settings.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output.write_end < 0)
      throw std::runtime_error("the output file cannot be created");
  }
  Pipe error = make_pipe();
  const pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0)
    become_program(directory.c_str(), argv.data(), envp.data(), input, output, error, settings);

  // The parent has to drop its copies of the child's ends: while it held a write end, reading the
  // outputs would never reach end of file.
  close_if_open(input.read_end);
  close_if_open(output.write_end);
  close_if_open(error.write_end);
  // A blocking write of input larger than the pipe holds could stall the parent while the child
  // waits for its output to be drained.
  fcntl(input.write_end, F_SETFL, O_NONBLOCK);

  ProgramRun run;
  std::size_t written = 0;
  if (settings.input.empty())
    close_if_open(input.write_end);
  const auto deadline = std::chrono::steady_clock::now() + settings.time_limit;
  while (output.read_end >= 0 || error.read_end >= 0) {
    std::vector<pollfd> watched;
    if (input.write_end >= 0)
      watched.push_back({input.write_end, POLLOUT, 0});
    if (output.read_end >= 0)
      watched.push_back({output.read_end, POLLIN, 0});
    if (error.read_end >= 0)
      watched.push_back({error.read_end, POLLIN, 0});
    // With kill_when set, poll wakes at least this often, so the condition is asked even while the
    // program is silent.
    constexpr int KILL_CHECK_MILLISECONDS = 5;
    const int wait = settings.kill_when
                         ? std::min(remaining_milliseconds(deadline), KILL_CHECK_MILLISECONDS)
                         : remaining_milliseconds(deadline);
    const int ready = poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno == EINTR)
      continue;
    if (settings.kill_when && settings.kill_when()) {
      kill(child, SIGKILL);
      run.killed = true;
      break;
    }
    // Only the short slice ran out: with 3000 ms left, a wait of 5 goes round again. With 2 ms
    // left the wait is 2, nothing remains afterwards, and the run counts as timed out.
    if (ready == 0 && wait < remaining_milliseconds(deadline))
      continue;
    if (ready <= 0) {
      run.timed_out = true;
      break;
    }
    for (const pollfd& entry : watched) {
      if (entry.revents == 0)
        continue;
      if (entry.fd == input.write_end) {
        const ssize_t count = write(input.write_end, settings.input.data() + written,
                                    settings.input.size() - written);
        if (count > 0)
          written += static_cast<std::size_t>(count);
        // An error such as EPIPE means the program takes no more input; counting the rest as
        // written closes the pipe below.
        if (count < 0 && errno != EAGAIN && errno != EINTR)
          written = settings.input.size();
        if (written == settings.input.size())
          close_if_open(input.write_end);
        continue;
      }
      char buffer[4096];
      const ssize_t count = read(entry.fd, buffer, sizeof buffer);
      if (count < 0 && (errno == EAGAIN || errno == EINTR))
        continue;
      std::string& target = entry.fd == output.read_end ? run.out : run.err;
      if (count > 0) {
        target.append(buffer, static_cast<std::size_t>(count));
        // The whole chunk is kept, so run.out may pass the limit: 8 bytes held, a limit of 10 and
        // a read of 4096 give 4104. Standard error is still drained afterwards.
        if (entry.fd == output.read_end && settings.output_read_limit &&
            run.out.size() >= *settings.output_read_limit)
          close_if_open(output.read_end);
      } else {
        close_if_open(entry.fd == output.read_end ? output.read_end : error.read_end);
      }
    }
  }
  if (run.timed_out)
    kill(child, SIGKILL);
  // Closed before the wait, so a program that has ended its outputs but still reads input sees end
  // of file.
  close_if_open(input.write_end);
  close_if_open(output.read_end);
  close_if_open(error.read_end);

  int wait_status = 0;
  rusage usage{};
  while (wait4(child, &wait_status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.peak_memory_kib = usage.ru_maxrss;
  if (!run.timed_out && WIFEXITED(wait_status))
    run.exit_status = WEXITSTATUS(wait_status);
  if (run.timed_out) {
    ADD_FAILURE() << "velinterp did not finish within " << settings.time_limit.count()
                  << " s and was killed; its output so far:\n"
                  << run.out;
  } else if (!WIFEXITED(wait_status) && !run.killed) {
    ADD_FAILURE() << "velinterp ended by signal " << WTERMSIG(wait_status);
  }
  return run;
}

std::string last_line(const std::string& transcript) {
  // Without a newline, npos + 1 wraps to 0 and the whole text is returned; a transcript ending in
  // a newline gives an empty string.
  return transcript.substr(transcript.find_last_of('\n') + 1);
}

}  // namespace velinterp::test_support
