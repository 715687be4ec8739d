// A coordinates file or a grid file read as a run reads it: the same channel, the same name
// resolution, the same items through the FieldReader, in the same order and with the same
// calling places, and where each item stood in the file.
//
// The run stops reading where it would stop: at the end of the data, at a station named END
// or end, or at the failure a run would report there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/channel_table.hpp"
#include "check/recording_file_system.hpp"
#include "input/field_reader.hpp"

namespace velinterp {

enum class InputLayout { coordinates, grid };

// What an item is to the run: the header, or a field of a record.
enum class ItemRole { header, name, latitude, longitude, north_velocity, east_velocity };

// The fields of one record: a station's three or a grid point's four.
std::size_t record_field_count(InputLayout layout);
ItemRole record_field_role(InputLayout layout, std::size_t field);

struct ReadItem {
  ItemRole role = ItemRole::header;
  std::uint64_t begin = 0;  // file offset where the reader started it (blanks before it too)
  std::uint64_t end = 0;    // file offset past what it consumed, its separator included
  std::string text;         // as stored: the text item, or the number item's text
  double value = 0.0;       // number items: the value a run stores
  bool is_number() const { return role != ItemRole::header && role != ItemRole::name; }
};

enum class ReadingStop {
  not_opened,   // the open failed (failure holds why)
  device,       // the name is a device, not a file: nothing was read
  end_of_data,  // the end-of-file test said so before a record
  end_station,  // a station named END or end
  failure,      // a read failed (failure holds the error a run reports)
};

struct InputReading {
  InputLayout layout = InputLayout::coordinates;
  std::string bytes;            // the bytes the readers were given, from the file's start
  std::vector<ReadItem> items;  // the header first, then the records' fields in order
  ReadingStop stop = ReadingStop::end_of_data;
  std::optional<RunError> failure;
  std::uint64_t stop_offset = 0;  // where the reading stopped
};

// Reads the file of this name as the run reads the coordinates file (on its channel) or the
// grid file (at the header of the report and at the first station's scan).
InputReading read_input_file(RecordingFileSystem& file_system, std::string_view name,
                             InputLayout layout);

}  // namespace velinterp
