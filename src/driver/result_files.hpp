// The result files a run writes besides the report, as the command line names them: the
// stations as CSV (--csv), as GeoJSON (--geojson), in the columns of a velo plot (--velo) and
// as a map (--map, velocity_map_file.hpp).
//
// Each file is opened right after the report, under the same name rules, and refused with 70
// when it is an input, the report or another result file, before anything is cut. Each
// station's lines are written through after its report line, so a run that fails or is
// broken off leaves every file as far as the report got; at the normal end of the stations the
// GeoJSON collection is closed and every file is closed, each failure with its own location.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "channels/channel_table.hpp"
#include "channels/failure_locations.hpp"
#include "driver/command_line.hpp"
#include "driver/velocity_map_file.hpp"
#include "input/field_reader.hpp"
#include "output/station_outcome.hpp"

namespace velinterp {

inline constexpr ChannelNumber CSV_CHANNEL = 4;
inline constexpr ChannelNumber GEOJSON_CHANNEL = 5;
inline constexpr ChannelNumber VELO_CHANNEL = 6;

// Whether the options ask for any result file.
bool asks_for_result_files(const RunOptions& options);

class ResultFiles final : public StationOutcomeSink {
 public:
  // grid_name: the grid file the run reads, which the map reads once more.
  ResultFiles(ChannelTable& channels, FieldReader& reader, const RunOptions& options,
              std::string_view grid_name);

  void report_opened() override;
  void headings_written(std::string_view heading, std::string_view grid_header) override;
  void station_written(const StationOutcome& outcome) override;
  void stations_ended() override;

 private:
  enum class Format { csv, geojson, velo };
  struct ResultFile {
    Format format;
    ChannelNumber channel;
    FailureLocation open_at;
    FailureLocation first_lines_at;
    FailureLocation station_at;
    FailureLocation close_at;
    std::optional<std::string> name;  // none when not asked for
  };

  void open_and_begin(const ResultFile& file);

  ChannelTable& channels_;
  std::array<ResultFile, 3> files_;
  std::optional<VelocityMapFile> map_;
  bool first_station_ = true;
  std::string text_;  // the lines being written, its memory kept from station to station
};

}  // namespace velinterp
