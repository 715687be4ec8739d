/*
 * Runs Chromium as a child process to turn a page into a PNG, and reports whether that worked
 * together with what the child printed. take_screenshot builds the argument list, spawns the child
 * with its output going to a log file, polls until it exits or the time limit passes, and reads
 * the log back into the result. A child that cannot be started, fails or runs too long is reported
 * through the result's taken flag, not by an exception.
 */
#include "browser/browser_screenshot.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

extern char** environ;

namespace velinterp::test_support {

namespace {

constexpr const char* DEFAULT_CHROMIUM = "/usr/bin/chromium";

// A file that cannot be opened gives an empty string, so a missing log does not hide the outcome
// of the run.
std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> chromium_arguments(const std::filesystem::path& chromium,
                                            const std::filesystem::path& page,
                                            const std::filesystem::path& png, int width, int height,
                                            const std::filesystem::path& profile) {
  std::vector<std::string> arguments = {
      chromium.string(),
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + profile.string(),
      "--hide-scrollbars",
      "--force-device-scale-factor=1",
      "--window-size=" + std::to_string(width) + "," + std::to_string(height),
      "--screenshot=" + png.string(),
  };
  // Chromium refuses to start its sandbox as root.
  if (geteuid() == 0)
    arguments.push_back("--no-sandbox");
  arguments.push_back("file://" + std::filesystem::absolute(page).string());
  return arguments;
}

}  // namespace

std::optional<std::filesystem::path> find_chromium() {
  const char* chosen = std::getenv("VELINTERP_CHROMIUM");
  // An empty variable counts as unset and selects the default.
  const std::filesystem::path path =
      chosen != nullptr && *chosen != '\0' ? chosen : DEFAULT_CHROMIUM;
  if (access(path.c_str(), X_OK) != 0)
    return std::nullopt;
  return path;
}

Screenshot take_screenshot(const std::filesystem::path& chromium, const std::filesystem::path& page,
                           const std::filesystem::path& png, int width, int height,
                           const std::filesystem::path& work_directory,
                           std::chrono::seconds time_limit) {
  const std::filesystem::path profile = work_directory / "chromium-profile";
  const std::filesystem::path log_file = work_directory / "chromium.log";
  std::filesystem::create_directories(profile);
  std::vector<std::string> arguments =
      chromium_arguments(chromium, page, png, width, height, profile);
  // These pointers refer to the strings in arguments, which must stay alive and unchanged until
  // the spawn; the list ends with a null pointer.
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order, so stdout is already the log here; sharing its descriptor keeps both
  // streams from overwriting each other.
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  // A process group of its own, so that a Chromium past its time is ended with its helpers.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid the group id, which is what kill(-child) below relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  Screenshot shot;
  if (spawned != 0) {
    shot.log = "cannot start " + chromium.string();
    return shot;
  }

  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  int status = 0;
  bool finished = false;
  while (!finished) {
    // With WNOHANG the result is 0 while the child still runs, so the loop goes on to check the
    // deadline.
    const pid_t waited = waitpid(child, &status, WNOHANG);
    finished = waited == child;
    if (finished)
      break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      // Reaps the killed child; finished stays false, so the picture does not count even if a PNG
      // was written.
      waitpid(child, &status, 0);
      shot.log = "Chromium did not finish in time\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Appended, so that a timeout message stays ahead of Chromium's own output.
  shot.log += read_whole(log_file);
  shot.taken =
      finished && WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(png);
  return shot;
}

}  // namespace velinterp::test_support
