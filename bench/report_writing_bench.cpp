// Writing the station lines of a report to a disk file: each line gathered into one write at
// its line end, against its nine pieces and the line end written through one by one.
//
// One iteration opens (and so empties) a report in the temporary folder and writes
// REPORT_LINE_COUNT lines to it; the time per line is the iteration time divided by that.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "channels/channel_table.hpp"
#include "channels/failure_locations.hpp"
#include "output/output_template.hpp"
#include "platform/posix_file_system.hpp"

namespace {

using velinterp::ChannelTable;
using LinePiece = ChannelTable::LinePiece;

constexpr std::int64_t REPORT_LINE_COUNT = 10'000;
constexpr std::string_view REPORT_TEMPLATE =
    "\\      \\  ###.###  ####.###   ##.####  ##.####  ##.####  ##.####  ##.####  #";
constexpr velinterp::FailureLocation AT_OPEN = 1;

// The nine pieces of one station line, rendered once.
struct StationLine {
  std::array<std::string, 9> rendered;
  std::array<LinePiece, 9> pieces;

  StationLine() {
    velinterp::TemplateCursor cursor;
    cursor.begin_template(velinterp::OutputTemplate{REPORT_TEMPLATE});
    rendered[0] = cursor.render_text_field("WTZR");
    const double values[] = {49.144, 12.879, 0.0153, 0.0201, -0.0167, 0.0172, 0.0101, 4};
    for (std::size_t i = 0; i < 8; ++i) {
      rendered[i + 1] = cursor.render_number_field(values[i]);
    }
    for (std::size_t i = 0; i < 9; ++i) {
      pieces[i] = {rendered[i], velinterp::AT_STATION_LINE_PIECES[i]};
    }
  }
};

std::string report_path() {
  return (std::filesystem::temp_directory_path() /
          ("velinterp-report-bench-" + std::to_string(getpid()) + ".txt"))
      .string();
}

template <bool gathered>
void report_lines(benchmark::State& state) {
  const StationLine line;
  const std::string path = report_path();
  velinterp::PosixFileSystem disk;
  ChannelTable channels(disk);
  for (auto _ : state) {
    channels.open_channel(path, velinterp::REPORT_CHANNEL, velinterp::ChannelDirection::output,
                          AT_OPEN);
    for (std::int64_t i = 0; i < REPORT_LINE_COUNT; ++i) {
      if constexpr (gathered) {
        channels.write_gathered_line(velinterp::REPORT_CHANNEL, line.pieces,
                                     velinterp::AT_STATION_LINE_END);
      } else {
        for (const LinePiece& piece : line.pieces) {
          channels.write_channel_bytes(velinterp::REPORT_CHANNEL, piece.bytes, piece.at);
        }
        channels.end_channel_line(velinterp::REPORT_CHANNEL, velinterp::AT_STATION_LINE_END);
      }
    }
    channels.close_channel(velinterp::REPORT_CHANNEL, AT_OPEN);
  }
  state.SetItemsProcessed(state.iterations() * REPORT_LINE_COUNT);
  std::filesystem::remove(path);
}
BENCHMARK(report_lines<true>)->Name("report_lines_gathered")->Unit(benchmark::kMillisecond);
BENCHMARK(report_lines<false>)->Name("report_lines_written_through")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
