#include "driver/result_files.hpp"

#include "channels/exhausted_memory.hpp"
#include "output/csv_results.hpp"
#include "output/geojson_results.hpp"
#include "output/velo_results.hpp"

namespace velinterp {

bool asks_for_result_files(const RunOptions& options) {
  return options.csv || options.geojson || options.velo || options.map;
}

ResultFiles::ResultFiles(ChannelTable& channels, FieldReader& reader, const RunOptions& options,
                         std::string_view grid_name)
    : channels_(channels),
      files_{{
          {Format::csv, CSV_CHANNEL, AT_OPEN_CSV, AT_WRITE_CSV_HEADER, AT_WRITE_CSV_ROW,
           AT_CLOSE_CSV, options.csv},
          {Format::geojson, GEOJSON_CHANNEL, AT_OPEN_GEOJSON, AT_WRITE_GEOJSON_START,
           AT_WRITE_GEOJSON_FEATURE, AT_CLOSE_GEOJSON, options.geojson},
          {Format::velo, VELO_CHANNEL, AT_OPEN_VELO, AT_WRITE_VELO_HEADER, AT_WRITE_VELO_LINE,
           AT_CLOSE_VELO, options.velo},
      }} {
  if (options.map)
    map_.emplace(channels, reader, *options.map, std::string(grid_name));
}

void ResultFiles::report_opened(std::string_view report_name) {
  // From here on an output open of the report, or of a result file opened before, fails
  // with 70 as an open of an input does. The report's protection is part of the first open.
  FailureLocation first_open_at = AT_OPEN_MAP;
  for (const ResultFile& file : files_) {
    if (file.name) {
      first_open_at = file.open_at;
      break;
    }
  }
  fail_at_on_exhausted_memory(first_open_at, [&] { channels_.protect_from_output(report_name); });
  for (const ResultFile& file : files_) {
    if (file.name)
      open_and_begin(file);
  }
  if (map_) {
    map_->open();
    fail_at_on_exhausted_memory(AT_OPEN_MAP, [&] { channels_.protect_from_output(map_->name()); });
  }
}

void ResultFiles::open_and_begin(const ResultFile& file) {
  channels_.open_channel(*file.name, file.channel, ChannelDirection::output, file.open_at);
  fail_at_on_exhausted_memory(file.open_at, [&] { channels_.protect_from_output(*file.name); });
  switch (file.format) {
    case Format::csv:
      write(file, fail_at_on_exhausted_memory(file.first_lines_at, [] { return csv_header_row(); }),
            file.first_lines_at);
      break;
    case Format::geojson:
      write(file, GEOJSON_START, file.first_lines_at);
      break;
    case Format::velo:
      write(file, VELO_HEADER, file.first_lines_at);
      break;
  }
}

void ResultFiles::headings_written(std::string_view heading, std::string_view grid_header) {
  if (map_)
    map_->set_headings(heading, grid_header);
}

void ResultFiles::station_written(const StationOutcome& outcome) {
  for (const ResultFile& file : files_) {
    if (!file.name)
      continue;
    text_.clear();
    fail_at_on_exhausted_memory(file.station_at, [&] {
      switch (file.format) {
        case Format::csv:
          append_csv_row(text_, outcome);
          break;
        case Format::geojson:
          append_geojson_feature(text_, outcome, first_station_);
          break;
        case Format::velo:
          append_velo_line(text_, outcome);
          break;
      }
    });
    write(file, text_, file.station_at);
  }
  first_station_ = false;
  if (map_)
    map_->add_station(outcome);
}

void ResultFiles::stations_ended() {
  for (const ResultFile& file : files_) {
    if (!file.name)
      continue;
    if (file.format == Format::geojson)
      write(file, GEOJSON_END, AT_WRITE_GEOJSON_END);
    channels_.close_channel(file.channel, file.close_at);
  }
  if (map_)
    map_->write_and_close();
}

void ResultFiles::write(const ResultFile& file, std::string_view text, FailureLocation at) {
  channels_.write_channel_bytes(file.channel, text, at);
}

}  // namespace velinterp
