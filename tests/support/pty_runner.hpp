// Runs the built program on a pseudo-terminal, as a user at a terminal would: keys typed into
// the master side, the screen read back from it.
//
// The test keeps the slave side open as well, so the terminal outlives the program and its
// modes can be compared with those it had before the program started. Every wait has a limit,
// so a program that hangs fails the test instead of stopping the suite.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velinterp::test_support {

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // Set in the program's environment on top of TERM=xterm; NO_COLOR is removed unless given.
  std::vector<std::pair<std::string, std::string>> environment;
  // Ignored when the program starts, as "nohup" ignores SIGHUP.
  std::vector<int> ignored_signals = {};
  // The program as a job of a job-control shell: in a process group of its own in the
  // terminal's foreground, under a stand-in for the shell that takes the terminal while the
  // program is stopped and gives it back at resume_in_foreground().
  bool as_job = false;
};

inline constexpr std::chrono::milliseconds PTY_WAIT_LIMIT{20000};

class PtyProgram {
 public:
  // Starts VELINTERP_PROGRAM_PATH in the directory, with the arguments after its name.
  explicit PtyProgram(const std::filesystem::path& directory, PtyOptions options = {},
                      std::vector<std::string> arguments = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void type(std::string_view keys);
  // To the program itself.
  void send_signal(int signal_number);
  // Waits until the program is stopped, reading what it writes meanwhile; false at the limit.
  bool wait_until_stopped(std::chrono::milliseconds limit = PTY_WAIT_LIMIT);
  // As a shell's "fg" (as_job only): the terminal to the program's job, then SIGCONT.
  void resume_in_foreground();

  // Reads the output until it holds the text (after the given offset); false at the limit or
  // when the program has ended without showing it.
  bool wait_for_output(std::string_view text, std::size_t from = 0,
                       std::chrono::milliseconds limit = PTY_WAIT_LIMIT);
  // Reads the output until the condition holds of it; false at the limit or when the program
  // has ended without it.
  bool wait_until(const std::function<bool(const std::string& output)>& done,
                  std::chrono::milliseconds limit = PTY_WAIT_LIMIT);
  // Waits for the program's end, reading everything it wrote; the wait status, or -1 at the
  // limit (the program is then killed).
  int wait_for_exit(std::chrono::milliseconds limit = PTY_WAIT_LIMIT);
  // The wait status when the program ends within the limit; none, and the program left
  // running, when it does not.
  std::optional<int> exit_status_within(std::chrono::milliseconds limit);

  const std::string& output() const { return output_; }
  // The terminal's modes before the program started, and now.
  const termios& modes_before() const { return modes_before_; }
  termios modes_now() const;

 private:
  bool read_available(std::chrono::milliseconds wait);
  bool reap();

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;    // the program, or the stand-in for the shell
  pid_t program_ = -1;  // the program
  int status_ = -1;
  bool exited_ = false;
  termios modes_before_{};
  std::string output_;
};

// Whether two sets of terminal modes agree in everything a program could change.
bool same_terminal_modes(const termios& a, const termios& b);

}  // namespace velinterp::test_support
