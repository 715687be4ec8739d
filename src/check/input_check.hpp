// The check of a run's input files: the coordinates file and the grid file are read as a run
// reads them, no report is written, and every finding is told as "FILE:LINE: message" (the
// form compilers use), followed by a one-line summary.
//
// A finding says what the program will read, not what the user may have meant: the tab that
// joins two fields, the header that ends at a comma, the "NaN" that reads as 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.hpp"

namespace velinterp {

inline constexpr int EXIT_STATUS_NOTHING_FOUND = 0;
inline constexpr int EXIT_STATUS_FINDINGS = 1;

struct InputCheckResult {
  // One line per finding, then the summary line; each line ends with "\n". UTF-8.
  std::string diagnostics;
  int exit_status = EXIT_STATUS_NOTHING_FOUND;
};

// coordinates_name: the coordinates file's name as typed (code page 437 bytes), or none when
// the stations are typed at the keyboard; grid_name: the name under which a run opens the
// grid file.
InputCheckResult check_input_files(FileSystem& file_system,
                                   std::optional<std::string_view> coordinates_name,
                                   std::string_view grid_name);

}  // namespace velinterp
