// A picture of a page as a real browser shows it: headless Chromium opens the file and saves
// a screenshot of the given size as PNG.
//
// Chromium runs with a fresh, empty profile in the test's own directory, with everything
// that would reach the network turned off, and is killed if it takes longer than a limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace velinterp::test_support {

// VELINTERP_CHROMIUM when set, else /usr/bin/chromium; none when that is not there.
std::optional<std::filesystem::path> find_chromium();

struct Screenshot {
  bool taken = false;
  std::string log;  // what Chromium said, for a failure message
};

Screenshot take_screenshot(const std::filesystem::path& chromium, const std::filesystem::path& page,
                           const std::filesystem::path& png, int width, int height,
                           const std::filesystem::path& work_directory,
                           std::chrono::seconds time_limit = std::chrono::seconds(120));

}  // namespace velinterp::test_support
