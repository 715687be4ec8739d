/*
 * Reads the coordinates file, if one is named, and then the grid file through one recording file
 * system, and gathers the findings of each. Station coverage needs both readings, so it comes
 * after them, and its findings join those of the coordinates file. The findings are then written
 * out file by file, with the summary as the last line.
 */
#include "check/input_check.hpp"

#include <algorithm>
#include <vector>

#include "check/file_checks.hpp"
#include "check/input_reading.hpp"
#include "check/recording_file_system.hpp"
#include "check/station_coverage.hpp"
#include "platform/diagnostic_line.hpp"

namespace velinterp {

namespace {

constexpr std::string_view SUMMARY_START = "checked ";

struct CheckedFile {
  std::string shown_name;  // UTF-8
  std::vector<Finding> findings;
};

void tell_findings(const CheckedFile& file, std::string& out) {
  for (const Finding& finding : file.findings) {
    out += file.shown_name;
    if (finding.line != 0) {
      out += ':';
      out += std::to_string(finding.line);
    }
    out += ": ";
    out += finding.message;
    out += '\n';
  }
}

// "velinterp: checked stations.txt and velogrid.txt: 2 findings", with its line end.
std::string summary(const std::vector<CheckedFile>& files) {
  std::string line(SUMMARY_START);
  std::size_t count = 0;
  for (std::size_t file = 0; file < files.size(); ++file) {
    // No separator stands before the first name, and the last of several gets " and ".
    if (file > 0)
      line += file + 1 == files.size() ? " and " : ", ";
    line += files[file].shown_name;
    count += files[file].findings.size();
  }
  line += count == 0 ? std::string(": no findings")
                     : ": " + std::to_string(count) + (count == 1 ? " finding" : " findings");
  return diagnostic_text(line) + "\n";
}

}  // namespace

InputCheckResult check_input_files(FileSystem& file_system,
                                   std::optional<std::string_view> coordinates_name,
                                   std::string_view grid_name) {
  RecordingFileSystem recording(file_system);
  std::vector<CheckedFile> files;
  std::optional<InputReading> stations;
  if (coordinates_name) {
    stations = read_input_file(recording, *coordinates_name, InputLayout::coordinates);
    files.push_back({shown_text(*coordinates_name), check_input_reading(*stations)});
  }
  const InputReading grid = read_input_file(recording, grid_name, InputLayout::grid);
  files.push_back({shown_text(grid_name), check_input_reading(grid)});

  // The stations are computed only when the grid reads to its end, as in a run.
  if (stations && grid.stop == ReadingStop::end_of_data) {
    // The coordinates file, when there is one, was added first, so front() is its entry. The
    // reference holds because nothing is added to files after this.
    std::vector<Finding>& station_findings = files.front().findings;
    const std::vector<Finding> uncovered = find_uncovered_stations(*stations, grid);
    station_findings.insert(station_findings.end(), uncovered.begin(), uncovered.end());
    // Brings the appended findings into line order. The sort is stable, so on one line the
    // findings of the file check stay ahead of the coverage finding.
    std::stable_sort(station_findings.begin(), station_findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
  }

  InputCheckResult result;
  for (const CheckedFile& file : files) {
    tell_findings(file, result.diagnostics);
    // One finding in either file is enough, and a later file without findings does not reset the
    // status.
    if (!file.findings.empty())
      result.exit_status = EXIT_STATUS_FINDINGS;
  }
  result.diagnostics += summary(files);
  return result;
}

}  // namespace velinterp
