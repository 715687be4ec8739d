/*
 * Reads one input file item by item and records the role, text, value and byte range of each item.
 * read_input_file chooses the calling places by layout, opens the channel and lets read_records
 * drive an ItemRecorder: the header first, then an end test before each record's fields. They all
 * write into the same InputReading, so the items read before a failure stay in it. A RunError ends
 * the reading and is stored there instead of reaching the caller.
 */
#include "check/input_reading.hpp"

#include "channels/device_names.hpp"
#include "channels/failure_locations.hpp"
#include "interpolation/velocity_records.hpp"
#include "numeric/number_text.hpp"

namespace velinterp {

namespace {

// These tables set both the order in which a record's fields are read and, by their size, how many
// there are.
constexpr ItemRole STATION_FIELDS[] = {ItemRole::name, ItemRole::latitude, ItemRole::longitude};
constexpr ItemRole GRID_FIELDS[] = {ItemRole::latitude, ItemRole::longitude,
                                    ItemRole::north_velocity, ItemRole::east_velocity};

// The calling places of a run that reads the file: a failure there is reported with them.
struct ReadingPlaces {
  ChannelNumber channel;
  FailureLocation open;
  FailureLocation header;
  FailureLocation end_test;
  FailureLocation fields[4];
};

// A station has three fields, so the fourth place is only a filler: read_records stops at the
// field count and does not reach it.
constexpr ReadingPlaces COORDINATES_PLACES = {
    COORDINATES_CHANNEL,
    AT_OPEN_COORDINATES,
    AT_READ_COORDINATES_HEADER,
    AT_COORDINATES_END_TEST,
    {AT_READ_STATION_NAME, AT_READ_STATION_LATITUDE, AT_READ_STATION_LONGITUDE, 0}};
constexpr ReadingPlaces GRID_PLACES = {GRID_CHANNEL,
                                       AT_OPEN_GRID_FOR_HEADER,
                                       AT_READ_GRID_HEADER_FOR_REPORT,
                                       AT_GRID_END_TEST,
                                       {AT_READ_GRID_LATITUDE, AT_READ_GRID_LONGITUDE,
                                        AT_READ_GRID_NORTH_VELOCITY, AT_READ_GRID_EAST_VELOCITY}};

// Reads the items of one open channel and notes where each stood.
class ItemRecorder {
 public:
  ItemRecorder(ChannelTable& channels, const ReadingPlaces& places, InputReading& reading)
      : channels_(channels), reader_(channels), places_(places), reading_(reading) {}

  void read_header() {
    ReadItem& item = begin_item(ItemRole::header);
    item.text = reader_.read_text_item(places_.channel, places_.header);
    finish_item(item);
  }

  bool at_end() { return reader_.at_end_of_file(places_.channel, places_.end_test); }

  void read_field(std::size_t field) {
    ReadItem& item = begin_item(record_field_role(reading_.layout, field));
    const FailureLocation at = places_.fields[field];
    if (item.is_number()) {
      item.text = reader_.read_number_text(places_.channel, at);
      item.value = store_as_double(number_from_text(item.text).value);
    } else {
      item.text = reader_.read_text_item(places_.channel, at);
    }
    finish_item(item);
  }

  // The file offset of the next byte the reader takes.
  std::uint64_t position() {
    const InputView input = channels_.input_view(places_.channel, places_.end_test);
    // The channel reads ahead, so the bytes still buffered are taken off: with 512 bytes read and
    // 500 of them buffered, the position is 12.
    return input.end_of_bytes_read() - input.buffered().size();
  }

 private:
  // The item is kept only once it has been read whole; a failed read leaves nothing.
  ReadItem& begin_item(ItemRole role) {
    // Starts from a fresh item, since the previous one was moved from or may be left half filled
    // by a failed read.
    pending_ = ReadItem{};
    pending_.role = role;
    pending_.begin = position();
    return pending_;
  }
  // The item is pending_ itself and is moved into the reading here, so the caller must not use it
  // afterwards.
  void finish_item(ReadItem& item) {
    item.end = position();
    reading_.items.push_back(std::move(item));
  }

  // The recorder only refers to the table, the places and the reading, so they must outlive it.
  ChannelTable& channels_;
  FieldReader reader_;
  const ReadingPlaces& places_;
  InputReading& reading_;
  ReadItem pending_;
};

// Sets stop for the two regular endings; an error from a read leaves before that, and
// read_input_file sets stop instead. The END test comes after the whole record, whose name is then
// three items from the end: with the header and one station there are 4 items, and 4 - 3 gives
// index 1.
void read_records(ItemRecorder& items, InputReading& reading) {
  items.read_header();
  const std::size_t fields = record_field_count(reading.layout);
  while (!items.at_end()) {
    for (std::size_t field = 0; field < fields; ++field)
      items.read_field(field);
    // The numbers of an END station are read too, but not used.
    if (reading.layout == InputLayout::coordinates &&
        is_end_station_name(reading.items[reading.items.size() - fields].text)) {
      reading.stop = ReadingStop::end_station;
      return;
    }
  }
  reading.stop = ReadingStop::end_of_data;
}

// Called inside the try of read_input_file, so a RunError from preparing the name counts as a
// failed open.
bool names_a_device(std::string_view name, FailureLocation at) {
  return match_device_name(prepare_file_name(name, at)).has_value();
}

}  // namespace

std::size_t record_field_count(InputLayout layout) {
  return layout == InputLayout::coordinates ? std::size(STATION_FIELDS) : std::size(GRID_FIELDS);
}

// The index is not checked: field must be below record_field_count for the same layout.
ItemRole record_field_role(InputLayout layout, std::size_t field) {
  return layout == InputLayout::coordinates ? STATION_FIELDS[field] : GRID_FIELDS[field];
}

InputReading read_input_file(RecordingFileSystem& file_system, std::string_view name,
                             InputLayout layout) {
  const ReadingPlaces& places =
      layout == InputLayout::coordinates ? COORDINATES_PLACES : GRID_PLACES;
  InputReading reading;
  reading.layout = layout;
  ChannelTable channels(file_system);
  try {
    // The name is tested before the open, so that a device known by its name is not opened at all.
    if (names_a_device(name, places.open)) {
      reading.stop = ReadingStop::device;
      return reading;
    }
    channels.open_channel(name, places.channel, ChannelDirection::input, places.open);
  } catch (const RunError& error) {
    reading.stop = ReadingStop::not_opened;
    reading.failure = error;
    return reading;
  }
  // The second device test catches a name that looked like a file's but opened something that is
  // not on disk.
  if (!channels.input_view(places.channel, places.open).on_disk_file()) {
    reading.stop = ReadingStop::device;
    channels.close_all_channels(places.open);
    return reading;
  }
  ItemRecorder items(channels, places, reading);
  try {
    read_records(items, reading);
  } catch (const RunError& error) {
    reading.stop = ReadingStop::failure;
    reading.failure = error;
  }
  // Taken before the channel is closed, because position() asks the open channel for its buffer.
  reading.stop_offset = items.position();
  // Copied now, because the recorder drops these bytes when it opens the next file.
  reading.bytes = file_system.bytes_read();
  try {
    channels.close_all_channels(places.open);
  } catch (const RunError&) {
    // A file that was read cannot fail to close in a way that changes what was read.
  }
  return reading;
}

}  // namespace velinterp
