/*
 * Hands each station's outcome to up to three text files as it arrives, and to a map that can only
 * be drawn once all stations are known. A table fixed at construction pairs each format with its
 * channel, its failure locations and the name asked for; every later step walks it and skips
 * entries without a name. The files must be opened before a station is written, since writing goes
 * straight to the entry's channel. A failure leaves these methods as an exception, so the entries
 * after it, and the map, are not reached.
 */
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

// The channel table refuses a result file that is an input, the report or another one.
void ResultFiles::report_opened() {
  for (const ResultFile& file : files_) {
    if (file.name)
      open_and_begin(file);
  }
  if (map_)
    map_->open();
}

void ResultFiles::open_and_begin(const ResultFile& file) {
  channels_.open_channel(*file.name, file.channel, ChannelDirection::output, file.open_at);
  switch (file.format) {
    case Format::csv:
      // The CSV heading is built by a call that may need memory, so running out there fails at the
      // same location as writing it. The other two formats pass ready constants.
      channels_.write_channel_bytes(
          file.channel,
          fail_at_on_exhausted_memory(file.first_lines_at, [] { return csv_header_row(); }),
          file.first_lines_at);
      break;
    case Format::geojson:
      channels_.write_channel_bytes(file.channel, GEOJSON_START, file.first_lines_at);
      break;
    case Format::velo:
      channels_.write_channel_bytes(file.channel, VELO_HEADER, file.first_lines_at);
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
    // Only the building of the text is guarded here; the write below names its own location. The
    // buffer was cleared first, or this file would repeat the lines of the one before it.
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
    channels_.write_channel_bytes(file.channel, text_, file.station_at);
  }
  // Lowered only after the loop, so the flag still holds for the whole first station, whichever
  // entry uses it.
  first_station_ = false;
  if (map_)
    map_->add_station(outcome);
}

void ResultFiles::stations_ended() {
  for (const ResultFile& file : files_) {
    if (!file.name)
      continue;
    if (file.format == Format::geojson)
      channels_.write_channel_bytes(file.channel, GEOJSON_END, AT_WRITE_GEOJSON_END);
    channels_.close_channel(file.channel, file.close_at);
  }
  if (map_)
    map_->write_and_close();
}

}  // namespace velinterp
