// Fuzz target: the check of the input files on arbitrary coordinates and grid files held in
// memory.
//
// The first byte chooses where the bytes divide into the two files; the rest are the files.
// Checked: every line of the diagnostics is a finding of one of the two files or the summary,
// which comes last; no byte below 0x20 but the line ends reaches the diagnostics (a file's
// control bytes show as their characters); the exit status is 1 exactly when a finding was
// told.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/input_check.hpp"
#include "fuzz/memory_file_system.hpp"

namespace {

using namespace velinterp;

constexpr std::string_view STATIONS = "stations.txt";
constexpr std::string_view GRID = "velogrid.txt";
constexpr std::string_view SUMMARY = "velinterp: checked stations.txt and velogrid.txt: ";

void check_diagnostics(const InputCheckResult& result) {
  const std::string_view text = result.diagnostics;
  if (text.empty() || text.back() != '\n')
    std::abort();
  std::size_t findings = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    for (const char byte : line) {
      if (static_cast<std::uint8_t>(byte) < 0x20)
        std::abort();
    }
    const bool last = end + 1 == text.size();
    if (last != line.starts_with(SUMMARY))
      std::abort();
    if (!last && !line.starts_with(std::string(STATIONS) + ":") &&
        !line.starts_with(std::string(GRID) + ":"))
      std::abort();
    findings += last ? 0 : 1;
    start = end + 1;
  }
  if ((findings > 0) != (result.exit_status == EXIT_STATUS_FINDINGS))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = bytes.size() * data[0] / 256;
  fuzz::MemoryFileSystem files;
  files.put_file(std::string(STATIONS), bytes.substr(0, split));
  files.put_file(std::string(GRID), bytes.substr(split));
  check_diagnostics(check_input_files(files, STATIONS, GRID));
  return 0;
}
